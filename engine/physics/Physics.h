// The physics layer: rigid bodies, colliders, layers, queries, contacts and wheels over Bullet. This
// header is the query and settings facade; the components live in Rigidbody.h, Collider.h and
// WheelCollider.h, contacts in Collision.h. No Bullet type appears in any public header.
//
// How it joins the frame. The current world's physics (`PhysicsWorld`) is made on first use: the
// first rigid body, collider, wheel or query creates it and the world owns it. Each fixed step of
// 0.02 s, after every FixedUpdate: transforms are read into the simulation, the wheels run and every
// queued force is applied, Bullet steps exactly once by exactly the fixed step (no sub-steps, no
// interpolation), poses are written back, and then collision and trigger callbacks are delivered.
// Forces added inside callbacks act in the next step.
//
// Decisions this layer makes (and the game relies on):
// - Queries ignore trigger colliders unless the filter asks for them (`QueryTriggers::Collide`), so
//   projectile, pickup and pad triggers never stop a ray or fill an overlap buffer.
// - Every query first brings the simulation up to date with the transforms and colliders as they are
//   now (a box resized or switched off in LateUpdate is seen by a query in the same frame). The sync
//   is skipped when no transform and no collider changed since the last one.
// - A box sweep does not report colliders that the box already overlaps where it starts (so a sweep
//   starting inside the ground or inside another car's bumper is not blocked by them); the sweeping
//   car's own colliders are excluded outright with `QueryFilter::ignoreBody`, because initial
//   overlaps are where convex sweeps are least reliable.
// - Results are deterministic: objects are visited in a fixed order and Bullet runs single-threaded.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace zemba {

class Collider;
class Rigidbody;
class CollisionMatrix;

enum class QueryTriggers : std::uint8_t {
    Ignore,   // the default: trigger colliders are invisible to the query
    Collide,  // triggers count like solid colliders
};

struct QueryFilter {
    std::uint32_t layerMask = 0xffffffffu;     // bit n: colliders on layer n count
    QueryTriggers triggers = QueryTriggers::Ignore;
    const Rigidbody* ignoreBody = nullptr;      // this body's colliders (its triggers too) never count
};

struct RaycastHit {
    glm::vec3 point{0.0f};   // world space
    glm::vec3 normal{0.0f};  // world space, unit length, facing the query
    float distance = 0.0f;   // from the query's origin along its direction
    Collider* collider = nullptr;
    Rigidbody* rigidbody() const;  // the collider's body, or null for a bodiless collider
};

class Physics final {
public:
    Physics() = delete;

    static constexpr std::uint32_t ALL_LAYERS = 0xffffffffu;
    static constexpr int LAYER_COUNT = 32;
    static constexpr float INFINITE_DISTANCE = std::numeric_limits<float>::infinity();
    // Longest query actually traced; an infinite distance is clamped to it.
    static constexpr float MAX_QUERY_DISTANCE = 100000.0f;

    // ---- settings of the current world's physics ----
    static glm::vec3 gravity();  // (0, -9.81, 0) unless set
    static void SetGravity(glm::vec3 value);
    static void SetCollisionMatrix(const CollisionMatrix& matrix);
    static const CollisionMatrix& collisionMatrix();
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    // Bit mask of the named layers (names come from the collision matrix); unknown names are skipped.
    static std::uint32_t GetMask(std::initializer_list<std::string_view> layerNames);

    // ---- queries ----
    // The first collider the ray meets within maxDistance. A zero direction hits nothing; a ray that
    // starts inside a collider does not report that collider.
    static bool Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance = INFINITE_DISTANCE,
                        const QueryFilter& filter = {});
    static bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance = INFINITE_DISTANCE,
                        const QueryFilter& filter = {});
    // Anything between start and end.
    static bool Linecast(glm::vec3 start, glm::vec3 end, const QueryFilter& filter = {});
    static bool Linecast(glm::vec3 start, glm::vec3 end, RaycastHit& hit, const QueryFilter& filter = {});
    // Sweeps a box (centre, half extents, orientation) along direction; see the banner for colliders
    // the box overlaps at its start. `hit`, when given, receives the first contact.
    static bool BoxCast(glm::vec3 center, glm::vec3 halfExtents, glm::vec3 direction, glm::quat orientation,
                        float maxDistance, const QueryFilter& filter = {}, RaycastHit* hit = nullptr);
    // Colliders touching or inside the sphere, written into the caller's buffer in the order the
    // world visits them; returns how many (at most results.size(), the rest silently dropped). A
    // collider appears once. Allocates nothing.
    static int OverlapSphereNonAlloc(glm::vec3 center, float radius, std::span<Collider*> results,
                                     const QueryFilter& filter = {});
};

}  // namespace zemba
