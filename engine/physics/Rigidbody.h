// A rigid body: its object and every collider below it (down to the next body) move as one. The
// body's pose is its transform's world position and rotation; the centre of mass is an offset in the
// body's local (unscaled) space.
//
// Decisions kept here:
// - Mass properties come from the solid colliders attached at the moment, uniform density over their
//   volumes (a convex mesh counts as its local bounding box); only the diagonal of the inertia tensor
//   is kept. They are recomputed whenever a collider comes, goes or changes size. SetCenterOfMass
//   pins the centre: later collider changes recompute the inertia about it but never move it.
// - A kinematic body follows its transform: whatever moved it (a tween, a moving parent), the body is
//   carried there at the next step with the velocity that move implies, pushing dynamic bodies.
//   Writing a dynamic body's transform teleports it and keeps its velocities.
// - SetVelocity changes the linear velocity only; Stop() zeroes both velocities (a returned object
//   must not keep spinning).
// - Forces are queued for the coming step. Force mode: newtons (Δv = F/m·dt); Acceleration: m/s², mass
//   ignored (Δv = a·dt); Impulse: N·s (Δv = J/m); VelocityChange: m/s (Δv). Torques likewise, with the
//   inertia in place of the mass. At a position, the torque arm is the position minus the world
//   centre of mass and, in the mass-ignoring modes, the torque is that of the force times the mass.
// - Drag: each step v /= (1 + drag·dt), the same for angular velocity with angularDrag.
// - `interpolation` is for render smoothing only and never changes the simulation.
// - Switching a body off (its component or its object) keeps its simulation records out of the world,
//   so a pooled object coming back builds nothing and takes no heap memory. It comes back exactly as a
//   new body would (awake, at its transform, with its size, layer and mass as they are then), with the
//   velocities it left with.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace zemba {

namespace physics_detail {
struct BodyRecord;
}

enum class ForceMode : std::uint8_t { Force, Acceleration, Impulse, VelocityChange };
enum class RigidbodyInterpolation : std::uint8_t { None, Interpolate };

class Rigidbody final : public Clonable<Rigidbody> {
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    // ---- authored ----
    float drag = 0.0f;          // per second
    float angularDrag = 0.05f;  // per second
    bool useGravity = true;
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;

    float mass() const { return massValue; }
    void SetMass(float kilograms);  // not above 0 (or not finite): logged, ignored
    bool isKinematic() const { return kinematic; }
    void SetKinematic(bool value);

    // ---- state ----
    glm::vec3 velocity() const;         // world, m/s, of the centre of mass
    void SetVelocity(glm::vec3 value);
    glm::vec3 angularVelocity() const;  // world, rad/s
    void SetAngularVelocity(glm::vec3 value);
    void Stop();
    glm::vec3 GetPointVelocity(glm::vec3 worldPoint) const;

    glm::vec3 centerOfMass() const;  // local space of the body
    void SetCenterOfMass(glm::vec3 local);
    void ResetCenterOfMass();        // back to the computed centre
    bool centerOfMassPinned() const { return comPinned; }
    glm::vec3 worldCenterOfMass() const;
    glm::vec3 inertiaTensor() const;  // diagonal, kg·m², in the body's local axes

    glm::vec3 position() const;  // the transform's, as the simulation last saw it or now
    glm::quat rotation() const;

    // ---- forces for the coming step ----
    void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(glm::vec3 force, glm::vec3 worldPosition, ForceMode mode = ForceMode::Force);
    // A push away from `center`, applied at the centre of mass: strength × (1 − distance / radius) with
    // the distance from centre to the centre of mass (radius 0: full strength at any distance; beyond
    // the radius, nothing). upwardsModifier lowers the point the push comes from by that many units,
    // so the push lifts.
    void AddExplosionForce(float strength, glm::vec3 center, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void WakeUp();

    // ---- lifecycle ----
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // ---- used by the physics world ----
    physics_detail::BodyRecord* record() const { return bodyRecord; }  // null while out of the world
    void SetRecord(physics_detail::BodyRecord* r) { bodyRecord = r; }
    physics_detail::BodyRecord* parkedRecord() const { return parked; }  // kept while switched off
    void SetParkedRecord(physics_detail::BodyRecord* r) { parked = r; }
    glm::vec3 pinnedCenterOfMass() const { return comValue; }

private:
    float massValue = 1.0f;
    bool kinematic = false;
    bool comPinned = false;
    glm::vec3 comValue{0.0f};
    // Kept while the body is out of the world, so a disabled body comes back as it left.
    glm::vec3 storedVelocity{0.0f};
    glm::vec3 storedAngularVelocity{0.0f};
    physics_detail::BodyRecord* bodyRecord = nullptr;
    physics_detail::BodyRecord* parked = nullptr;
};

}  // namespace zemba
