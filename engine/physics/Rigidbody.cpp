/*
 * Keeps a body's settings and velocities and passes them to its Bullet body while a record exists.
 * Without a record, velocities live in the stored fields, which OnDisable fills and OnEnable plays
 * back. Setting a velocity acts on the Bullet body at once, while forces and torques only add to
 * sums in the record that wait for the next step. Changes of mass or centre of mass go through
 * PhysicsWorld, and while the record is marked massDirty the mass getters compute fresh values
 * instead of reading it.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/bullet/PhysicsRecords.h"

namespace zemba {

using physics_detail::ToBt;
using physics_detail::ToGlm;

namespace {
bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

// Copies the settings only. The records belong to the other body and must not be shared, and the
// stored velocities are not carried over either.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Clonable<Rigidbody>(other),
      drag(other.drag),
      angularDrag(other.angularDrag),
      useGravity(other.useGravity),
      interpolation(other.interpolation),
      massValue(other.massValue),
      kinematic(other.kinematic),
      comPinned(other.comPinned),
      comValue(other.comValue) {}

// Uses TryGet because Get would create a physics world just to remove a body from it. The parked
// record counts too, since a disabled body still has one.
Rigidbody::~Rigidbody() {
    if (bodyRecord || parked)
        if (PhysicsWorld* p = PhysicsWorld::TryGet()) p->BodyDestroyed(*this);
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Get().BodyEnabled(*this);
    // Must follow BodyEnabled, because the velocities reach Bullet only once there is a record.
    SetVelocity(storedVelocity);
    SetAngularVelocity(storedAngularVelocity);
}

void Rigidbody::OnDisable() {
    if (!bodyRecord) return;
    // Read before BodyDisabled, while the velocities still come from the live body.
    storedVelocity = velocity();
    storedAngularVelocity = angularVelocity();
    PhysicsWorld::Get().BodyDisabled(*this);
}

void Rigidbody::OnDestroy() {
    if (bodyRecord || parked) PhysicsWorld::Get().BodyDestroyed(*this);
}

void Rigidbody::SetMass(float kilograms) {
    // Written as a negated comparison so that NaN is refused too, along with zero and negative
    // values.
    if (!(kilograms > 0.0f) || !std::isfinite(kilograms)) {
        Debug::LogWarning("Rigidbody on '" + gameObject().name() + "': mass " + std::to_string(kilograms) +
                          " is not a positive number; keeping " + std::to_string(massValue) + ".");
        return;
    }
    massValue = kilograms;
    if (bodyRecord) PhysicsWorld::Get().BodyMassChanged(*this);
}

void Rigidbody::SetKinematic(bool value) {
    if (kinematic == value) return;
    kinematic = value;
    if (bodyRecord) PhysicsWorld::Get().BodyKinematicChanged(*this);
}

glm::vec3 Rigidbody::velocity() const {
    return bodyRecord ? ToGlm(bodyRecord->body->getLinearVelocity()) : storedVelocity;
}

void Rigidbody::SetVelocity(glm::vec3 value) {
    if (!Finite(value)) return;
    storedVelocity = value;
    if (!bodyRecord) return;
    bodyRecord->body->setLinearVelocity(ToBt(value));
    // Setting a velocity does not wake a Bullet body by itself. Zero is left out so that Stop does
    // not wake a sleeping body.
    if (value != glm::vec3(0.0f)) bodyRecord->body->activate(true);
}

glm::vec3 Rigidbody::angularVelocity() const {
    return bodyRecord ? ToGlm(bodyRecord->body->getAngularVelocity()) : storedAngularVelocity;
}

void Rigidbody::SetAngularVelocity(glm::vec3 value) {
    if (!Finite(value)) return;
    storedAngularVelocity = value;
    if (!bodyRecord) return;
    bodyRecord->body->setAngularVelocity(ToBt(value));
    if (value != glm::vec3(0.0f)) bodyRecord->body->activate(true);
}

void Rigidbody::Stop() {
    SetVelocity(glm::vec3(0.0f));
    SetAngularVelocity(glm::vec3(0.0f));
}

// Linear velocity plus spin times lever arm: turning at (0, 2, 0) rad/s, a point 1 m along x from
// the centre of mass gains (0, 0, -2) m/s.
glm::vec3 Rigidbody::GetPointVelocity(glm::vec3 worldPoint) const {
    return velocity() + glm::cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

glm::vec3 Rigidbody::centerOfMass() const {
    if (comPinned) return comValue;
    // A pinned centre wins over this; the record is used only while its mass data is current.
    if (bodyRecord && !bodyRecord->massDirty) return bodyRecord->com;
    glm::vec3 com, inertia;
    PhysicsWorld::Get().ComputeMassProperties(*this, com, inertia);
    return com;
}

void Rigidbody::SetCenterOfMass(glm::vec3 local) {
    if (!Finite(local)) return;
    comPinned = true;
    comValue = local;
    if (bodyRecord) PhysicsWorld::Get().BodyMassChanged(*this);
}

void Rigidbody::ResetCenterOfMass() {
    comPinned = false;
    if (bodyRecord) PhysicsWorld::Get().BodyMassChanged(*this);
}

glm::vec3 Rigidbody::worldCenterOfMass() const {
    // Bullet places a body's origin at its centre of mass, so no offset is needed. While massDirty
    // is set that origin may be out of date, and the point is worked out from the transform, whose
    // scale is not applied to the local centre.
    if (bodyRecord && !bodyRecord->massDirty) return ToGlm(bodyRecord->body->getWorldTransform().getOrigin());
    return transform().position() + transform().rotation() * centerOfMass();
}

glm::vec3 Rigidbody::inertiaTensor() const {
    if (bodyRecord && !bodyRecord->massDirty) return bodyRecord->inertia;
    glm::vec3 com, inertia;
    PhysicsWorld::Get().ComputeMassProperties(*this, com, inertia);
    return inertia;
}

glm::vec3 Rigidbody::position() const { return transform().position(); }
glm::quat Rigidbody::rotation() const { return transform().rotation(); }

// The four modes reduce to two sums, a force and a velocity change, using the mass at the time of
// the call. At 2 kg, an acceleration of 3 adds 6 N and an impulse of 10 adds 5 m/s. Calls on a
// body without a record or a kinematic one are dropped, not kept for later.
void Rigidbody::AddForce(glm::vec3 force, ForceMode mode) {
    if (!bodyRecord || kinematic || !Finite(force)) return;
    switch (mode) {
        case ForceMode::Force: bodyRecord->force += force; break;
        case ForceMode::Acceleration: bodyRecord->force += force * massValue; break;
        case ForceMode::Impulse: bodyRecord->deltaVelocity += force / massValue; break;
        case ForceMode::VelocityChange: bodyRecord->deltaVelocity += force; break;
    }
}

void Rigidbody::AddTorque(glm::vec3 torque, ForceMode mode) {
    if (!bodyRecord || kinematic || !Finite(torque)) return;
    const float dt = Time::fixedDeltaTime();
    switch (mode) {
        case ForceMode::Force: bodyRecord->torque += torque; break;
        // Independent of inertia, so it is stored as the change over one step: 10 rad/s² at a step
        // of 0.02 s adds 0.2 rad/s.
        case ForceMode::Acceleration: bodyRecord->deltaAngular += torque * dt; break;
        case ForceMode::Impulse: bodyRecord->angularImpulse += torque; break;
        case ForceMode::VelocityChange: bodyRecord->deltaAngular += torque; break;
    }
}

void Rigidbody::AddForceAtPosition(glm::vec3 force, glm::vec3 worldPosition, ForceMode mode) {
    if (!bodyRecord || kinematic || !Finite(force) || !Finite(worldPosition)) return;
    AddForce(force, mode);
    // AddForce has queued the linear part; what remains is the turning about the centre of mass.
    // The mass-independent modes are multiplied by mass first, so that the cross product is a true
    // torque or angular impulse.
    const glm::vec3 arm = worldPosition - worldCenterOfMass();
    switch (mode) {
        case ForceMode::Force: bodyRecord->torque += glm::cross(arm, force); break;
        case ForceMode::Acceleration: bodyRecord->torque += glm::cross(arm, force * massValue); break;
        case ForceMode::Impulse: bodyRecord->angularImpulse += glm::cross(arm, force); break;
        case ForceMode::VelocityChange: bodyRecord->angularImpulse += glm::cross(arm, force * massValue); break;
    }
}

void Rigidbody::AddExplosionForce(float strength, glm::vec3 center, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!bodyRecord || kinematic) return;
    const glm::vec3 com = worldCenterOfMass();
    const float distance = glm::length(com - center);
    if (radius > 0.0f && distance > radius) return;
    // Falls linearly to zero at the edge: 4 m away with a radius of 10 leaves 0.6 of the strength.
    // A radius of zero or less means no limit and no falloff.
    const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    // Lowering the source tilts the push upwards; the falloff above still uses the real centre.
    const glm::vec3 source = center - glm::vec3(0.0f, upwardsModifier, 0.0f);
    glm::vec3 dir = com - source;
    const float len = glm::length(dir);
    // With the source practically at the centre of mass there is no direction to normalise, so the
    // push goes straight up.
    dir = len > 1e-5f ? dir / len : glm::vec3(0.0f, 1.0f, 0.0f);
    AddForce(dir * (strength * falloff), mode);
}

// A body without a record counts as not sleeping.
bool Rigidbody::IsSleeping() const { return bodyRecord && !bodyRecord->body->isActive(); }

void Rigidbody::WakeUp() {
    if (bodyRecord) bodyRecord->body->activate(true);
}

}  // namespace zemba
