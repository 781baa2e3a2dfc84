// Private to engine/physics: the simulation's record of each body and collider, the Bullet objects
// behind them, and the glm <-> Bullet conversions. Components hold a pointer to their record while
// they are in the world, and to their parked record while they are switched off: a parked record
// keeps its Bullet objects (shape, compound, body) out of the world, so switching back on (a pooled
// object coming out of its pool) builds nothing. The physics world owns the records.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace zemba {
class Collider;
class Rigidbody;
class Transform;
}  // namespace zemba

namespace zemba::physics_detail {

inline btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(glm::vec3 p, glm::quat q) { return btTransform(ToBt(q), ToBt(p)); }

// A pose with scale: relative to a body (a compound part) or to the world (an object of its own).
struct Trs {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    bool operator==(const Trs&) const = default;
};

// What a Bullet collision object's user index says it is.
enum ObjectTag : int { TAG_BODY = 1, TAG_COLLIDER = 2 };

struct BodyRecord;

struct ColliderRecord {
    Collider* collider = nullptr;
    std::uint64_t serial = 0;  // creation order: the stable key of contact pairs
    BodyRecord* body = nullptr;  // the body it is part of (solid) or reports to (trigger); null: bodiless
    std::unique_ptr<btCollisionShape> shape;  // sized to the collider's scale; null: no shape
    std::unique_ptr<btCollisionObject> object;  // for triggers and bodiless colliders, kept once made
    bool objectInWorld = false;
    int childIndex = -1;  // part index in the body's compound; -1 when not a part
    Trs pose;             // of the collider's object (before its centre offset), see Trs
    std::uint32_t builtVersion = 0;
    int layer = 0;
    bool trigger = false;
    Transform* anchor = nullptr;  // the root the bodiless collider hung under when it joined
    std::size_t slot = 0;         // index in the world's collider list (or in its parked list)
    // Whether a component of the object that hears its contacts handles collisions or triggers, as of
    // that object's component count (components only ever join an object while it lives).
    std::size_t heardAtCount = 0;
    bool hearsCollisions = false;
    bool hearsTriggers = false;
};

struct BodyRecord {
    Rigidbody* rb = nullptr;
    std::uint64_t serial = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderRecord*> parts;     // parts[i] is compound child i
    std::vector<ColliderRecord*> triggers;  // triggers reporting to this body
    glm::vec3 com{0.0f};      // centre of mass in the body's local space
    glm::vec3 inertia{1.0f};  // diagonal, local axes
    glm::vec3 scale{1.0f};    // the body object's lossy scale at the last sync
    bool massDirty = true;
    bool kinematic = false;
    // The transform pose as we last wrote or read it: a different pose means someone moved it.
    glm::vec3 seenPosition{0.0f};
    glm::quat seenRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool seen = false;
    btTransform lastStepTransform;  // a kinematic body's pose at the previous step
    // Queued for the coming step (world space).
    glm::vec3 force{0.0f};          // N
    glm::vec3 deltaVelocity{0.0f};  // m/s
    glm::vec3 torque{0.0f};         // N·m
    glm::vec3 angularImpulse{0.0f}; // N·m·s
    glm::vec3 deltaAngular{0.0f};   // rad/s
    // Velocities and centre of mass just before the step (relative velocities of contacts).
    glm::vec3 preVelocity{0.0f};
    glm::vec3 preAngular{0.0f};
    glm::vec3 preCom{0.0f};
    // Its broadphase filter (see PhysicsWorld::Impl::LayersMeet).
    std::uint32_t layerBits = 0;    // the layers of its parts
    std::uint32_t collideBits = 0;  // the layers any of its parts collides with
    int wheels = 0;                 // wheel colliders that pushed it this step
    std::size_t slot = 0;           // index in the world's body list (or in its parked list)
};

// Destroys `object` and makes a new one in the same memory: a body or collision object coming back
// from its pool starts exactly as a new one would (sleep timers, cached velocities, island tags)
// without a heap block.
template <class T, class... Args>
void Renew(T& object, Args&&... args) {
    object.~T();
    ::new (static_cast<void*>(&object)) T(std::forward<Args>(args)...);
}

}  // namespace zemba::physics_detail
