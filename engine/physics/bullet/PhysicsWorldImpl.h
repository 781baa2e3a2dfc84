// Private to engine/physics: the Bullet world behind PhysicsWorld, its records, the step's stages and
// the contact bookkeeping. Queries live in PhysicsQueries.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/Collision.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/bullet/PhysicsRecords.h"
#include "engine/physics/bullet/ShapeBuilder.h"

namespace zemba {

using physics_detail::BodyRecord;
using physics_detail::ColliderRecord;
using physics_detail::Trs;

// Touching collider pairs are counted when their closest points are within this distance.
inline constexpr float CONTACT_OFFSET = 0.01f;

struct PhysicsWorld::Impl {
    explicit Impl(World& w);
    ~Impl();

    // ---- records ----
    // A switched-off body or collider is parked: out of Bullet's world, its record and Bullet objects
    // kept for when it comes back. A body joins Bullet's world at the sync after it is made.
    BodyRecord* EnsureBody(Rigidbody& rb);
    void AddBodyToWorld(BodyRecord& record);
    void RemoveBody(BodyRecord* record, bool park);
    void DestroyBody(Rigidbody& rb);
    void AddCollider(Collider& collider);
    void ParkCollider(ColliderRecord* record);
    void DestroyCollider(Collider& collider);
    void Reattach(ColliderRecord* record);
    void InsertIntoWorld(ColliderRecord* record);
    void TakeOutOfWorld(ColliderRecord* record);
    static Rigidbody* FindBody(const Collider& collider);
    // The collider's object pose relative to its body, walking local transforms up to the body; false
    // when the body is no longer above it.
    static bool PoseUnderBody(const Transform& from, const Transform& bodyTransform, glm::vec3 bodyScale, Trs& out);
    btTransform PartTransform(const ColliderRecord& record) const;
    bool UpdateFilterBits(BodyRecord& body);  // true when the body now meets more layers than before
    void RecomputeMass(BodyRecord& body);
    void CleanPairs(btCollisionObject* object);
    void RefreshPairs(btCollisionObject& object);

    // ---- the step ----
    void Sync(bool force);
    void SyncBody(BodyRecord& body);
    bool SyncCollider(ColliderRecord& record);  // false: it must be re-attached
    void RunWheels(float dt);
    void ApplyQueuedForces(float dt);
    void WriteBack();
    void GatherContacts();
    void DeliverContacts();
    void ForgetPairsOf(const ColliderRecord* record);

    // ---- filters Bullet calls back into ----
    // Every proxy carries its layers as its filter group and the layers they collide with as its mask
    // (a body: the union over its parts, which is exact: two objects meet when some part of one
    // collides with some part of the other). The broadphase pairs only objects whose layers meet.
    static void SetFilter(btBroadphaseProxy& proxy, std::uint32_t layers, std::uint32_t collides);
    static bool LayersMeet(const btBroadphaseProxy& a, const btBroadphaseProxy& b);
    bool PairWanted(const btCollisionObject* a, const btCollisionObject* b) const;
    static BodyRecord* OwnerBody(const btCollisionObject* object);
    ColliderRecord* PartAt(const btCollisionObject* object, int index) const;

    World* owner;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    struct PairFilter : btOverlapFilterCallback {
        const Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
    } pairFilter;

    CollisionMatrix matrix;
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};

    std::vector<std::unique_ptr<BodyRecord>> bodies;        // swap-and-pop; slot = index
    std::vector<std::unique_ptr<ColliderRecord>> colliders; // swap-and-pop; slot = index
    std::vector<std::unique_ptr<BodyRecord>> parkedBodies;  // the same, switched off
    std::vector<std::unique_ptr<ColliderRecord>> parkedColliders;
    std::vector<WheelCollider*> wheels;                     // in the order they joined
    std::uint64_t nextSerial = 1;
    std::uint64_t syncedChangeCount = ~0ull;
    std::uint64_t posesSyncedAt = 0;       // every transform that changed up to this count is synced
    std::uint64_t syncedLayerCount = ~0ull;
    bool dirty = true;
    bool matrixChanged = false;       // every filter is rewritten and every pair looked for again
    std::size_t joinedSinceStep = 0;  // bodies that entered Bullet's world since the last step
    std::vector<ColliderRecord*> reattachScratch;
    std::vector<Collider*> belowScratch;    // EnsureBody
    std::vector<Collider*> leavingScratch;  // RemoveBody

    // ---- contacts ----
    struct PairContact {
        ColliderRecord* a = nullptr;  // the lower serial
        ColliderRecord* b = nullptr;
        std::uint64_t keyA = 0, keyB = 0;
        bool trigger = false;
        int count = 0;
        ContactPoint points[Collision::MAX_CONTACTS];  // from a's side: normals toward a
        glm::vec3 impulseOnA{0.0f};
    };
    enum class Phase : std::uint8_t { Enter, Stay, Exit };
    struct PendingEvent {
        Phase phase;
        bool trigger;
        Collision onA;  // as delivered to a's side
        Collision onB;
        GameObject* targetA;
        GameObject* targetB;
    };
    struct TouchingPoint {
        ColliderRecord* a;  // the lower serial
        ColliderRecord* b;
        const btManifoldPoint* point;
        bool swapped;       // a is Bullet's body 1
        std::size_t order;  // in Bullet's manifolds
    };
    std::vector<TouchingPoint> touching;  // GatherContacts' working list
    std::vector<PairContact> current;
    std::vector<PairContact> previous;  // sorted by key
    std::vector<PendingEvent> events;

    // ---- queries ----
    physics_detail::ResizableBoxShape queryBox;
    btAlignedObjectArray<const btDbvtNode*> queryStack;

    Stats stats;
};

}  // namespace zemba
