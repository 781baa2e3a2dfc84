/*
 * Forwards settings and queries to the physics of the current world, fetched anew through
 * PhysicsWorld::Get on each call. Nothing is cached here, so calls follow a change of world, and
 * even reading a setting creates the physics if the world has none yet.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/PhysicsWorld.h"

namespace zemba {

// Looked up when asked, not stored with the hit, so it gives the collider's body at the time of
// the call.
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

glm::vec3 Physics::gravity() { return PhysicsWorld::Get().gravity(); }
void Physics::SetGravity(glm::vec3 value) { PhysicsWorld::Get().SetGravity(value); }
void Physics::SetCollisionMatrix(const CollisionMatrix& matrix) { PhysicsWorld::Get().SetCollisionMatrix(matrix); }
const CollisionMatrix& Physics::collisionMatrix() { return PhysicsWorld::Get().collisionMatrix(); }
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { PhysicsWorld::Get().IgnoreLayerCollision(a, b, ignore); }
// Collides is false outside 0..31, so such layers are reported as ignored.
bool Physics::GetIgnoreLayerCollision(int a, int b) { return !PhysicsWorld::Get().collisionMatrix().Collides(a, b); }

// Layer 0 and layer 9 give 0x201. If no name is known the mask is 0, which selects no layer. Names
// are resolved now, so a mask kept by the caller does not follow later renaming.
std::uint32_t Physics::GetMask(std::initializer_list<std::string_view> layerNames) {
    const CollisionMatrix& m = collisionMatrix();
    std::uint32_t mask = 0;
    for (std::string_view name : layerNames) {
        int layer = m.NameToLayer(name);
        if (layer >= 0) mask |= 1u << layer;
    }
    return mask;
}

bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance,
                      const QueryFilter& filter) {
    return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, filter, &hit);
}

bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, const QueryFilter& filter) {
    return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, filter, nullptr);
}

// The direction is the whole segment, not a unit vector; its length is passed separately as the
// reach. If start equals end, the direction is zero and nothing is hit.
bool Physics::Linecast(glm::vec3 start, glm::vec3 end, const QueryFilter& filter) {
    return PhysicsWorld::Get().Raycast(start, end - start, glm::length(end - start), filter, nullptr);
}

bool Physics::Linecast(glm::vec3 start, glm::vec3 end, RaycastHit& hit, const QueryFilter& filter) {
    return PhysicsWorld::Get().Raycast(start, end - start, glm::length(end - start), filter, &hit);
}

bool Physics::BoxCast(glm::vec3 center, glm::vec3 halfExtents, glm::vec3 direction, glm::quat orientation,
                      float maxDistance, const QueryFilter& filter, RaycastHit* hit) {
    return PhysicsWorld::Get().BoxCast(center, halfExtents, direction, orientation, maxDistance, filter, hit);
}

int Physics::OverlapSphereNonAlloc(glm::vec3 center, float radius, std::span<Collider*> results,
                                   const QueryFilter& filter) {
    return PhysicsWorld::Get().OverlapSphere(center, radius, results, filter);
}

}  // namespace zemba
