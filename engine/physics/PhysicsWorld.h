// The physics of one world: a frame system that the world owns, made on first use by any body,
// collider, wheel or query (see Physics.h for the step order and the decisions). Everything runs on
// the main thread. The engine-only section below is the seam the components use; game code talks to
// the components and to Physics.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"

namespace zemba {

class Collider;
class CollisionMatrix;
class Rigidbody;
class WheelCollider;

class PhysicsWorld final : public FrameSystem {
public:
    // The current world's physics, made and handed to the world on first use.
    static PhysicsWorld& Get();
    // The current world's physics if it has one yet.
    static PhysicsWorld* TryGet();

    explicit PhysicsWorld(World& owner);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void FixedStep(float dt) override;

    glm::vec3 gravity() const;
    void SetGravity(glm::vec3 value);
    const CollisionMatrix& collisionMatrix() const;
    void SetCollisionMatrix(const CollisionMatrix& matrix);
    void IgnoreLayerCollision(int a, int b, bool ignore);

    struct Stats {
        int bodies = 0;
        int colliders = 0;
        int wheels = 0;
        int parked = 0;  // bodies and colliders switched off, their records kept for their return
        int touchingPairs = 0;  // collider pairs in contact after the last step
        int broadphasePairs = 0;  // object pairs the broadphase holds now (bounds overlap, layers collide)
        std::uint64_t steps = 0;
        std::uint64_t syncs = 0;
    };
    Stats stats() const;
    // Heap blocks Bullet itself has taken since the process started (its allocator is counted).
    static std::uint64_t BulletAllocationCount();

    // ---- queries (Physics forwards here) ----
    bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, const QueryFilter& filter, RaycastHit* hit);
    bool BoxCast(glm::vec3 center, glm::vec3 halfExtents, glm::vec3 direction, glm::quat orientation,
                 float maxDistance, const QueryFilter& filter, RaycastHit* hit);
    int OverlapSphere(glm::vec3 center, float radius, std::span<Collider*> results, const QueryFilter& filter);

    // ---- used by the physics components ----
    // Disabled bodies and colliders keep their records, parked, until they are destroyed.
    void BodyEnabled(Rigidbody& body);
    void BodyDisabled(Rigidbody& body);
    void BodyDestroyed(Rigidbody& body);
    void ColliderEnabled(Collider& collider);
    void ColliderDisabled(Collider& collider);
    void ColliderDestroyed(Collider& collider);
    void WheelEnabled(WheelCollider& wheel);
    void WheelDisabled(WheelCollider& wheel);
    void BodyKinematicChanged(Rigidbody& body);
    void BodyMassChanged(Rigidbody& body);
    void ColliderChanged(Collider& collider);  // trigger flag: re-register
    void ColliderShapeTouched();               // dimensions changed: the next sync must look
    // Computed centre of mass and inertia from the colliders below the body as they are now, whether
    // or not they have joined the world yet (creation steps of children run after their parent's).
    void ComputeMassProperties(const Rigidbody& body, glm::vec3& centerOfMass, glm::vec3& inertia) const;
    int WheelCountOf(const Rigidbody& body) const;
    // Brings the simulation up to date with the transforms and colliders (skipped when unchanged).
    void Sync();

    struct Impl;  // the Bullet side, private to engine/physics

private:
    std::unique_ptr<Impl> impl;
};

}  // namespace zemba
