// The Bullet world behind PhysicsWorld: records for bodies and colliders, the sync of transforms into
// the simulation, the step's stages, and contact bookkeeping. Queries are in PhysicsQueries.cpp.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory_resource>
#include <mutex>
#include <new>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/bullet/PhysicsWorldImpl.h"

namespace zemba {
namespace {

using physics_detail::TAG_BODY;
using physics_detail::TAG_COLLIDER;
using physics_detail::ToBt;
using physics_detail::ToGlm;

// ---------------------------------------------------------------------------------------------------
// [SECTION] process-wide hooks Bullet calls

// Every block Bullet takes from the heap is counted. Small blocks are recycled: Bullet frees and takes
// back the same few (broadphase proxies, tree nodes) whenever an object leaves and re-enters its world,
// so a pooled body coming back costs no heap memory. Each recycled block carries its size in front.
// Under AddressSanitizer nothing is recycled: every block is a heap block of its own, so a stale Bullet
// pointer is caught instead of landing in pooled memory.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool RECYCLE_BLOCKS = false;
#else
constexpr bool RECYCLE_BLOCKS = true;
#endif
std::atomic<std::uint64_t> g_bulletAllocations{0};
constexpr std::size_t BLOCK_HEADER = alignof(std::max_align_t);
constexpr std::size_t LARGEST_RECYCLED = 1024;  // header included; larger blocks are Bullet's big arrays

void* HeapBlock(std::size_t bytes, std::size_t alignment = alignof(std::max_align_t)) {
    g_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
    if (alignment <= alignof(std::max_align_t)) return std::malloc(bytes);
    return std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
}

class HeapResource final : public std::pmr::memory_resource {
    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        void* block = HeapBlock(bytes, alignment);
        if (!block) throw std::bad_alloc();
        return block;
    }
    void do_deallocate(void* block, std::size_t, std::size_t) override { std::free(block); }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

// Bullet runs on the main thread; the lock only keeps a stray call from elsewhere safe.
struct RecycledBlocks {
    std::mutex lock;
    HeapResource heap;
    std::pmr::unsynchronized_pool_resource pool{std::pmr::pool_options{0, LARGEST_RECYCLED}, &heap};
};

RecycledBlocks& Recycled() {
    // Never destroyed: Bullet objects may still be freed while the process exits.
    static auto* blocks = new RecycledBlocks();
    return *blocks;
}

void* CountingAlloc(std::size_t size) {
    if (!RECYCLE_BLOCKS) return HeapBlock(size);
    const std::size_t total = size + BLOCK_HEADER;
    void* block = nullptr;
    if (total <= LARGEST_RECYCLED) {
        RecycledBlocks& r = Recycled();
        std::lock_guard guard(r.lock);
        block = r.pool.allocate(total, BLOCK_HEADER);
    } else {
        block = HeapBlock(total);
        if (!block) return nullptr;
    }
    *static_cast<std::size_t*>(block) = total;
    return static_cast<char*>(block) + BLOCK_HEADER;
}

void CountingFree(void* memory) {
    if (!RECYCLE_BLOCKS || !memory) {
        std::free(memory);
        return;
    }
    void* block = static_cast<char*>(memory) - BLOCK_HEADER;
    const std::size_t total = *static_cast<std::size_t*>(block);
    if (total > LARGEST_RECYCLED) {
        std::free(block);
        return;
    }
    RecycledBlocks& r = Recycled();
    std::lock_guard guard(r.lock);
    r.pool.deallocate(block, total, BLOCK_HEADER);
}

// The world being stepped: Bullet's global callbacks have no user data.
const PhysicsWorld::Impl* g_stepping = nullptr;

struct Cache {
    World* world = nullptr;
    PhysicsWorld* physics = nullptr;
} g_cache;

ColliderRecord* RecordOf(const btCollisionShape* shape) {
    return shape ? static_cast<ColliderRecord*>(shape->getUserPointer()) : nullptr;
}

// Part against part inside compounds: the collision matrix, read live so a layer set after the
// collider joined still counts.
bool PartsMeet(const btCollisionShape* a, const btCollisionShape* b) {
    const ColliderRecord* ra = RecordOf(a);
    const ColliderRecord* rb = RecordOf(b);
    if (!ra || !rb || !g_stepping) return true;
    return g_stepping->matrix.Collides(ra->layer, rb->layer);
}

bool CombineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
    const ColliderRecord* a = RecordOf(w0->getCollisionShape());
    const ColliderRecord* b = RecordOf(w1->getCollisionShape());
    if (!a || !b) return false;
    const PhysicsMaterial& ma = a->collider->material();
    const PhysicsMaterial& mb = b->collider->material();
    point.m_combinedFriction =
        PhysicsMaterial::CombineValues(ma.dynamicFriction, ma.frictionCombine, mb.dynamicFriction, mb.frictionCombine);
    point.m_combinedRestitution =
        PhysicsMaterial::CombineValues(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
    return false;
}

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (g_stepping && !g_stepping->PairWanted(a, b)) {
        // A pair that stops counting (a body turned kinematic, a layer changed) must not keep stale
        // contacts for the solver.
        if (pair.m_algorithm) {
            pair.m_algorithm->~btCollisionAlgorithm();
            dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
            pair.m_algorithm = nullptr;
        }
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

void InstallBulletHooks() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    btAlignedAllocSetCustom(&CountingAlloc, &CountingFree);
    gContactAddedCallback = &CombineMaterials;
    gCompoundChildShapePairCallback = &PartsMeet;
    gCompoundCompoundChildShapePairCallback = &PartsMeet;
}

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] PhysicsWorld

PhysicsWorld& PhysicsWorld::Get() {
    World& w = World::Current();
    if (g_cache.world == &w && g_cache.physics) return *g_cache.physics;
    PhysicsWorld* p = w.FindSystem<PhysicsWorld>();
    if (!p) p = static_cast<PhysicsWorld*>(w.AdoptSystem(std::make_unique<PhysicsWorld>(w)));
    g_cache = {&w, p};
    return *p;
}

PhysicsWorld* PhysicsWorld::TryGet() {
    World* w = World::TryCurrent();
    if (!w) return nullptr;
    if (g_cache.world == w && g_cache.physics) return g_cache.physics;
    return w->FindSystem<PhysicsWorld>();
}

PhysicsWorld::PhysicsWorld(World& owner) {
    InstallBulletHooks();
    impl = std::make_unique<Impl>(owner);
}

PhysicsWorld::~PhysicsWorld() {
    if (g_cache.physics == this) g_cache = {};
}

std::uint64_t PhysicsWorld::BulletAllocationCount() { return g_bulletAllocations.load(std::memory_order_relaxed); }

glm::vec3 PhysicsWorld::gravity() const { return impl->gravity; }
void PhysicsWorld::SetGravity(glm::vec3 value) {
    impl->gravity = value;
    impl->world.setGravity(ToBt(value));
}
const CollisionMatrix& PhysicsWorld::collisionMatrix() const { return impl->matrix; }
void PhysicsWorld::SetCollisionMatrix(const CollisionMatrix& matrix) {
    impl->matrix = matrix;
    impl->matrixChanged = true;
    impl->dirty = true;
}
void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    impl->matrix.SetCollides(a, b, !ignore);
    impl->matrixChanged = true;
    impl->dirty = true;
}

PhysicsWorld::Stats PhysicsWorld::stats() const {
    Stats s = impl->stats;
    s.bodies = static_cast<int>(impl->bodies.size());
    s.colliders = static_cast<int>(impl->colliders.size());
    s.wheels = static_cast<int>(impl->wheels.size());
    s.parked = static_cast<int>(impl->parkedBodies.size() + impl->parkedColliders.size());
    s.touchingPairs = static_cast<int>(impl->previous.size());
    s.broadphasePairs = impl->world.getPairCache()->getNumOverlappingPairs();
    return s;
}

int PhysicsWorld::BodyCount() const { return static_cast<int>(impl->bodies.size()); }

PhysicsWorld::BodyPose PhysicsWorld::BodyPoseAt(int index) const {
    const btTransform& t = impl->bodies[static_cast<std::size_t>(index)]->body->getWorldTransform();
    return {ToGlm(t.getOrigin()), ToGlm(t.getRotation())};
}

void PhysicsWorld::FixedStep(float dt) {
    Impl& m = *impl;
    g_stepping = &m;
    // Every step looks at everything (a layer set without moving anything is seen here).
    m.Sync(true);
    m.RunWheels(dt);
    m.ApplyQueuedForces(dt);
    // New bodies are paired up at the step's bounds update, one search each; after a burst that made
    // most of the bodies new, one pass over the whole tree finds the same pairs for less.
    m.broadphase.m_deferedcollide = 2 * m.joinedSinceStep >= m.bodies.size() && m.joinedSinceStep > 0;
    m.world.stepSimulation(dt, 0, dt);
    m.broadphase.m_deferedcollide = false;
    m.joinedSinceStep = 0;
    m.WriteBack();
    m.syncedChangeCount = Transform::ChangeCount();
    m.GatherContacts();
    g_stepping = nullptr;
    ++m.stats.steps;
    m.DeliverContacts();
}

void PhysicsWorld::Sync() { impl->Sync(false); }

void PhysicsWorld::BodyEnabled(Rigidbody& body) { impl->EnsureBody(body); }
void PhysicsWorld::BodyDisabled(Rigidbody& body) {
    if (BodyRecord* r = body.record()) impl->RemoveBody(r, true);
}
void PhysicsWorld::BodyDestroyed(Rigidbody& body) { impl->DestroyBody(body); }
void PhysicsWorld::ColliderEnabled(Collider& collider) { impl->AddCollider(collider); }
void PhysicsWorld::ColliderDisabled(Collider& collider) {
    if (ColliderRecord* r = collider.record()) impl->ParkCollider(r);
}
void PhysicsWorld::ColliderDestroyed(Collider& collider) { impl->DestroyCollider(collider); }
void PhysicsWorld::ColliderChanged(Collider& collider) {
    if (ColliderRecord* r = collider.record()) impl->Reattach(r);
}
void PhysicsWorld::ColliderShapeTouched() { impl->dirty = true; }
void PhysicsWorld::WheelEnabled(WheelCollider& wheel) {
    if (std::find(impl->wheels.begin(), impl->wheels.end(), &wheel) == impl->wheels.end()) impl->wheels.push_back(&wheel);
}
void PhysicsWorld::WheelDisabled(WheelCollider& wheel) { std::erase(impl->wheels, &wheel); }

void PhysicsWorld::BodyKinematicChanged(Rigidbody& rb) {
    BodyRecord* r = rb.record();
    if (!r) return;
    Impl& m = *impl;
    btRigidBody& body = *r->body;
    r->kinematic = rb.isKinematic();
    if (r->kinematic) {
        body.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
        // setMassProps(0) marks the body static; a kinematic body is not, or Bullet would stop
        // carrying it.
        body.setCollisionFlags((body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                               ~btCollisionObject::CF_STATIC_OBJECT);
        body.setInterpolationWorldTransform(body.getWorldTransform());
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(rb.mass(), ToBt(r->inertia));
        body.updateInertiaTensor();
        body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
        // The transform drives a kinematic body: from now on the simulation does, from where it is.
        r->seen = false;
    }
    r->massDirty = true;
    m.CleanPairs(&body);
    m.dirty = true;
}

void PhysicsWorld::BodyMassChanged(Rigidbody& rb) {
    if (BodyRecord* r = rb.record()) {
        r->massDirty = true;
        impl->dirty = true;
    }
}

int PhysicsWorld::WheelCountOf(const Rigidbody& body) const {
    const BodyRecord* r = body.record();
    return r ? r->wheels : 0;
}

void PhysicsWorld::ComputeMassProperties(const Rigidbody& body, glm::vec3& centerOfMass, glm::vec3& inertia) const {
    std::vector<Collider*> below;
    body.gameObject().GetComponentsInChildren(below, false);
    const glm::vec3 scale = body.transform().lossyScale();
    float volume = 0.0f;
    glm::vec3 weighted{0.0f};
    std::vector<physics_detail::MassPart> parts;
    for (Collider* c : below) {
        if (c->isTrigger() || !c->isActiveAndEnabled() || Impl::FindBody(*c) != &body) continue;
        if (c->kind() == Collider::Kind::ConvexMesh && static_cast<MeshCollider*>(c)->vertices().size() < 4) continue;
        Trs pose;
        if (!Impl::PoseUnderBody(c->transform(), body.transform(), scale, pose)) continue;
        physics_detail::MassPart part = physics_detail::MassOf(*c, pose);
        parts.push_back(part);
        volume += part.volume;
        weighted += part.centre * part.volume;
    }
    glm::vec3 com = volume > 0.0f ? weighted / volume : glm::vec3(0.0f);
    centerOfMass = body.centerOfMassPinned() ? body.pinnedCenterOfMass() : com;
    const float mass = body.mass();
    if (volume <= 0.0f) {
        inertia = glm::vec3(mass / 6.0f);
        return;
    }
    glm::vec3 sum{0.0f};
    for (const auto& p : parts) {
        float m = mass * p.volume / volume;
        glm::vec3 d = p.centre - centerOfMass;
        sum += m * (p.inertiaPerKg + glm::vec3(d.y * d.y + d.z * d.z, d.x * d.x + d.z * d.z, d.x * d.x + d.y * d.y));
    }
    inertia = glm::max(sum, glm::vec3(1e-6f * mass));
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Impl: construction

PhysicsWorld::Impl::Impl(World& w)
    : owner(&w),
      dispatcher(&configuration),
      world(&dispatcher, &broadphase, &solver, &configuration) {
    pairFilter.impl = this;
    world.getPairCache()->setOverlapFilterCallback(&pairFilter);
    dispatcher.setNearCallback(&NearCallback);
    world.setGravity(ToBt(gravity));
    // Bodiless colliders keep their bounds up to date themselves (they only move when their
    // transform does), so Bullet need not refresh every static box each step.
    world.setForceUpdateAllAabbs(false);
    bodies.reserve(64);
    colliders.reserve(256);
    belowScratch.reserve(64);
    leavingScratch.reserve(64);
    wheels.reserve(64);
    current.reserve(256);
    touching.reserve(256 * MANIFOLD_CACHE_SIZE);  // the pairs' full manifolds
    previous.reserve(256);
    events.reserve(256);
    reattachScratch.reserve(64);
    queryStack.reserve(256);
}

PhysicsWorld::Impl::~Impl() {
    // The world destroys its systems after every component (each takes itself out as it goes), so
    // normally nothing is left; whatever is goes out of the Bullet world before its record.
    for (auto& c : colliders)
        if (c->objectInWorld) world.removeCollisionObject(c->object.get());
    for (auto& b : bodies)
        if (b->body->getBroadphaseHandle()) world.removeRigidBody(b->body.get());
    colliders.clear();
    bodies.clear();
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Impl: records

Rigidbody* PhysicsWorld::Impl::FindBody(const Collider& collider) {
    for (const Transform* t = &collider.transform(); t; t = t->parent()) {
        Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
        if (rb && rb->isActiveAndEnabled()) return rb;
    }
    return nullptr;
}

bool PhysicsWorld::Impl::PoseUnderBody(const Transform& from, const Transform& bodyTransform, glm::vec3 bodyScale,
                                       Trs& out) {
    // Walk up to the body, remembering the way, then compose the local poses back down. Local values
    // only: the result does not move by a rounding when the body itself moves.
    constexpr int MAX_DEPTH = 32;
    const Transform* chain[MAX_DEPTH];
    int depth = 0;
    const Transform* t = &from;
    while (t != &bodyTransform) {
        if (!t || depth == MAX_DEPTH) return false;
        chain[depth++] = t;
        t = t->parent();
    }
    Trs pose;
    pose.scale = bodyScale;
    for (int i = depth - 1; i >= 0; --i) {
        const Transform* c = chain[i];
        pose.position = pose.position + pose.rotation * (pose.scale * c->localPosition());
        pose.rotation = pose.rotation * c->localRotation();
        pose.scale = pose.scale * c->localScale();
    }
    out = pose;
    return true;
}

btTransform PhysicsWorld::Impl::PartTransform(const ColliderRecord& record) const {
    btTransform shift(btQuaternion::getIdentity(), ToBt(-record.body->com));
    return shift * physics_detail::ShapePose(*record.collider, record.pose);
}

namespace {

// Swap-and-pop lists of records, each record knowing its slot.
template <class R>
std::unique_ptr<R> TakeFrom(std::vector<std::unique_ptr<R>>& list, R* r) {
    const std::size_t slot = r->slot;
    std::unique_ptr<R> owned = std::move(list[slot]);
    if (slot + 1 != list.size()) {
        list[slot] = std::move(list.back());
        list[slot]->slot = slot;
    }
    list.pop_back();
    return owned;
}

template <class R>
R* PutInto(std::vector<std::unique_ptr<R>>& list, std::unique_ptr<R> owned) {
    owned->slot = list.size();
    list.push_back(std::move(owned));
    return list.back().get();
}

// A parked record made new again, keeping its Bullet objects and the capacity of its lists.
void ResetParked(BodyRecord& r) {
    ZEMBA_ASSERT(r.parts.empty() && r.triggers.empty(), "a parked body keeps no colliders");
    auto compound = std::move(r.compound);
    auto body = std::move(r.body);
    auto parts = std::move(r.parts);
    auto triggers = std::move(r.triggers);
    r = BodyRecord{};
    r.compound = std::move(compound);
    r.body = std::move(body);
    r.parts = std::move(parts);
    r.triggers = std::move(triggers);
}

void ResetParked(ColliderRecord& r) {
    auto shape = std::move(r.shape);
    auto object = std::move(r.object);
    const std::uint32_t version = r.builtVersion;
    r = ColliderRecord{};
    r.shape = std::move(shape);
    r.object = std::move(object);
    r.builtVersion = version;
}

}  // namespace

BodyRecord* PhysicsWorld::Impl::EnsureBody(Rigidbody& rb) {
    if (BodyRecord* existing = rb.record()) return existing;
    std::unique_ptr<BodyRecord> owned;
    if (BodyRecord* parked = rb.parkedRecord()) {
        rb.SetParkedRecord(nullptr);
        owned = TakeFrom(parkedBodies, parked);
        ResetParked(*owned);
    } else {
        owned = std::make_unique<BodyRecord>();
        owned->compound = std::make_unique<btCompoundShape>(true, 0);
    }
    BodyRecord* r = PutInto(bodies, std::move(owned));
    r->rb = &rb;
    r->serial = nextSerial++;
    r->kinematic = rb.isKinematic();
    r->inertia = glm::vec3(rb.mass() / 6.0f);
    btRigidBody::btRigidBodyConstructionInfo info(r->kinematic ? 0.0f : rb.mass(), nullptr, r->compound.get(),
                                                  r->kinematic ? btVector3(0, 0, 0) : ToBt(r->inertia));
    info.m_linearDamping = 0.0f;
    info.m_angularDamping = 0.0f;
    if (r->body) physics_detail::Renew(*r->body, info);
    else r->body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *r->body;
    body.setUserPointer(r);
    body.setUserIndex(TAG_BODY);
    int flags = body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (r->kinematic)
        flags = (flags | btCollisionObject::CF_KINEMATIC_OBJECT) & ~btCollisionObject::CF_STATIC_OBJECT;
    body.setCollisionFlags(flags);
    const Transform& t = rb.transform();
    r->scale = t.lossyScale();
    r->seenPosition = t.position();
    r->seenRotation = t.rotation();
    r->seen = true;
    body.setWorldTransform(ToBt(r->seenPosition, r->seenRotation));
    body.setInterpolationWorldTransform(body.getWorldTransform());
    r->lastStepTransform = body.getWorldTransform();
    if (r->kinematic) body.forceActivationState(DISABLE_DEACTIVATION);
    // The body enters Bullet's world at the next sync (AddBodyToWorld), once its parts, pose and
    // layers are known: the broadphase then pairs it up once, with the right bounds.
    rb.SetRecord(r);
    dirty = true;

    // Colliders already in the world below this body now belong to it. (Re-attaching one finds this
    // body again, which now has its record, so the scratch list is not reused meanwhile.)
    belowScratch.clear();
    rb.gameObject().GetComponentsInChildren(belowScratch, false);
    for (Collider* c : belowScratch) {
        ColliderRecord* cr = c->record();
        if (cr && cr->body != r && FindBody(*c) == &rb) Reattach(cr);
    }
    return r;
}

void PhysicsWorld::Impl::AddBodyToWorld(BodyRecord& b) {
    btRigidBody& body = *b.body;
    // Bullet would look for the new body's pairs twice: now, around its bare shape, and again at the
    // next step's bounds update, which always finds the bounds grown by the contact threshold and the
    // motion (only the step uses pairs). The first search is skipped.
    broadphase.m_deferedcollide = true;
    world.addRigidBody(&body, static_cast<int>(b.layerBits), static_cast<int>(b.collideBits));
    broadphase.m_deferedcollide = false;
    ++joinedSinceStep;
    if (b.kinematic) body.forceActivationState(DISABLE_DEACTIVATION);
    body.setGravity(b.rb->useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::RemoveBody(BodyRecord* r, bool park) {
    // The colliders go on without this body: bodiless, or part of the next body up. (Adding them
    // again makes or finds another body, never removes one, so the scratch list stays ours.)
    leavingScratch.clear();
    for (ColliderRecord* c : r->parts) leavingScratch.push_back(c->collider);
    for (ColliderRecord* c : r->triggers) leavingScratch.push_back(c->collider);
    for (Collider* c : leavingScratch) ParkCollider(c->record());
    if (r->body->getBroadphaseHandle()) world.removeRigidBody(r->body.get());
    Rigidbody* rb = r->rb;
    rb->SetRecord(nullptr);
    std::unique_ptr<BodyRecord> owned = TakeFrom(bodies, r);
    if (park) {
        rb->SetParkedRecord(r);
        PutInto(parkedBodies, std::move(owned));
    }
    dirty = true;
    for (Collider* c : leavingScratch)
        if (c->isActiveAndEnabled()) AddCollider(*c);
}

void PhysicsWorld::Impl::DestroyBody(Rigidbody& rb) {
    if (BodyRecord* r = rb.record()) RemoveBody(r, false);
    if (BodyRecord* parked = rb.parkedRecord()) {
        rb.SetParkedRecord(nullptr);
        TakeFrom(parkedBodies, parked);
    }
}

void PhysicsWorld::Impl::AddCollider(Collider& c) {
    if (c.record() || !c.isActiveAndEnabled()) return;
    Rigidbody* rb = FindBody(c);
    BodyRecord* body = rb ? EnsureBody(*rb) : nullptr;
    if (c.record()) return;  // the body's creation adopted it already
    std::unique_ptr<ColliderRecord> owned;
    if (ColliderRecord* parked = c.parkedRecord()) {
        c.SetParkedRecord(nullptr);
        owned = TakeFrom(parkedColliders, parked);
        ResetParked(*owned);
    } else {
        owned = std::make_unique<ColliderRecord>();
    }
    ColliderRecord* r = PutInto(colliders, std::move(owned));
    r->collider = &c;
    r->serial = nextSerial++;
    r->body = body;
    r->layer = c.gameObject().layer();
    r->trigger = c.isTrigger();
    Transform& t = c.transform();
    if (body) {
        body->scale = rb->transform().lossyScale();
        PoseUnderBody(t, rb->transform(), body->scale, r->pose);
    } else {
        r->pose = Trs{t.position(), t.rotation(), t.lossyScale()};
        r->anchor = t.root();
    }
    // A kept shape is made over to whatever the collider is now, in place.
    const bool newVertices = c.kind() == Collider::Kind::ConvexMesh && c.shapeVersion() != r->builtVersion;
    if (!r->shape || !physics_detail::ResizeShape(*r->shape, c, r->pose.scale, newVertices)) {
        r->shape = physics_detail::BuildShape(c, r->pose.scale);
        if (r->shape) r->shape->setUserPointer(r);
    }
    r->builtVersion = c.shapeVersion();
    c.SetRecord(r);
    if (r->shape) InsertIntoWorld(r);
    dirty = true;
}

void PhysicsWorld::Impl::ParkCollider(ColliderRecord* r) {
    TakeOutOfWorld(r);
    ForgetPairsOf(r);
    Collider* c = r->collider;
    c->SetRecord(nullptr);
    c->SetParkedRecord(r);
    r->body = nullptr;
    r->anchor = nullptr;
    PutInto(parkedColliders, TakeFrom(colliders, r));
    dirty = true;
}

void PhysicsWorld::Impl::DestroyCollider(Collider& c) {
    if (ColliderRecord* r = c.record()) ParkCollider(r);
    if (ColliderRecord* parked = c.parkedRecord()) {
        c.SetParkedRecord(nullptr);
        TakeFrom(parkedColliders, parked);
    }
}

void PhysicsWorld::Impl::Reattach(ColliderRecord* r) {
    Collider* c = r->collider;
    ParkCollider(r);
    AddCollider(*c);
}

void PhysicsWorld::Impl::InsertIntoWorld(ColliderRecord* r) {
    if (!r->shape) return;
    if (r->body && !r->trigger) {
        BodyRecord& b = *r->body;
        b.compound->addChildShape(PartTransform(*r), r->shape.get());
        r->childIndex = b.compound->getNumChildShapes() - 1;
        b.parts.push_back(r);
        b.massDirty = true;
        return;
    }
    if (r->object) physics_detail::Renew(*r->object);
    else r->object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *r->object;
    o.setCollisionShape(r->shape.get());
    o.setUserPointer(r);
    o.setUserIndex(TAG_COLLIDER);
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (r->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= r->body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    o.setCollisionFlags(flags);
    if (r->body) {
        o.setWorldTransform(r->body->body->getWorldTransform() * PartTransform(*r));
        r->body->triggers.push_back(r);
    } else {
        o.setWorldTransform(physics_detail::ShapePose(*r->collider, r->pose));
    }
    world.addCollisionObject(&o, static_cast<int>(1u << r->layer), static_cast<int>(matrix.Row(r->layer)));
    r->objectInWorld = true;
    // Bodiless colliders sleep: Bullet then leaves their bounds alone and skips them against other
    // sleepers; a body-borne trigger moves with its body every step.
    o.forceActivationState(r->body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

void PhysicsWorld::Impl::TakeOutOfWorld(ColliderRecord* r) {
    if (r->childIndex >= 0 && r->body) {
        BodyRecord& b = *r->body;
        int index = r->childIndex;
        b.compound->removeChildShapeByIndex(index);  // moves the last part into index
        b.parts[static_cast<std::size_t>(index)] = b.parts.back();
        b.parts[static_cast<std::size_t>(index)]->childIndex = index;
        b.parts.pop_back();
        b.massDirty = true;
        r->childIndex = -1;
    }
    if (r->objectInWorld) {
        world.removeCollisionObject(r->object.get());
        r->objectInWorld = false;
        if (r->body) std::erase(r->body->triggers, r);
    }
}

void PhysicsWorld::Impl::CleanPairs(btCollisionObject* object) {
    if (btBroadphaseProxy* proxy = object->getBroadphaseHandle())
        world.getPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
}

bool PhysicsWorld::Impl::UpdateFilterBits(BodyRecord& b) {
    std::uint32_t layers = 0, collides = 0;
    for (const ColliderRecord* p : b.parts) {
        layers |= 1u << p->layer;
        collides |= matrix.Row(p->layer);
    }
    const bool widened = (layers & ~b.layerBits) != 0 || (collides & ~b.collideBits) != 0;
    b.layerBits = layers;
    b.collideBits = collides;
    if (btBroadphaseProxy* proxy = b.body->getBroadphaseHandle()) SetFilter(*proxy, layers, collides);
    return widened;
}

void PhysicsWorld::Impl::SetFilter(btBroadphaseProxy& proxy, std::uint32_t layers, std::uint32_t collides) {
    proxy.m_collisionFilterGroup = static_cast<int>(layers);
    proxy.m_collisionFilterMask = static_cast<int>(collides);
}

namespace {

// Offers the broadphase every object whose bounds meet one proxy's, as its own tree walk would.
struct PairOffer final : btDbvt::ICollide {
    btOverlappingPairCache* cache = nullptr;
    btBroadphaseProxy* proxy = nullptr;
    void Process(const btDbvtNode* leaf) override {
        auto* other = static_cast<btBroadphaseProxy*>(leaf->data);
        if (other != proxy) cache->addOverlappingPair(proxy, other);
    }
};

}  // namespace

void PhysicsWorld::Impl::RefreshPairs(btCollisionObject& object) {
    // Bullet's broadphase looks for pairs only where bounds change, so a pair its filter refused
    // would stay missing for objects at rest after their layers started to collide.
    auto* proxy = static_cast<btDbvtProxy*>(object.getBroadphaseHandle());
    if (!proxy) return;
    PairOffer offer;
    offer.cache = broadphase.getOverlappingPairCache();
    offer.proxy = proxy;
    for (btDbvt& set : broadphase.m_sets) set.collideTVNoStackAlloc(set.m_root, proxy->leaf->volume, queryStack, offer);
}

void PhysicsWorld::Impl::RecomputeMass(BodyRecord& b) {
    Rigidbody& rb = *b.rb;
    const glm::vec3 oldCom = b.com;
    float volume = 0.0f;
    glm::vec3 weighted{0.0f};
    for (const ColliderRecord* p : b.parts) {
        physics_detail::MassPart part = physics_detail::MassOf(*p->collider, p->pose);
        volume += part.volume;
        weighted += part.centre * part.volume;
    }
    b.com = rb.centerOfMassPinned() ? rb.pinnedCenterOfMass() : (volume > 0.0f ? weighted / volume : glm::vec3(0.0f));
    const float mass = rb.mass();
    if (volume > 0.0f) {
        glm::vec3 sum{0.0f};
        for (const ColliderRecord* p : b.parts) {
            physics_detail::MassPart part = physics_detail::MassOf(*p->collider, p->pose);
            float m = mass * part.volume / volume;
            glm::vec3 d = part.centre - b.com;
            sum += m * (part.inertiaPerKg +
                        glm::vec3(d.y * d.y + d.z * d.z, d.x * d.x + d.z * d.z, d.x * d.x + d.y * d.y));
        }
        b.inertia = glm::max(sum, glm::vec3(1e-6f * mass));
    } else {
        b.inertia = glm::vec3(mass / 6.0f);
    }
    btRigidBody& body = *b.body;
    if (b.kinematic) {
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    } else {
        body.setMassProps(mass, ToBt(b.inertia));
    }
    body.updateInertiaTensor();
    if (b.com != oldCom) {
        for (std::size_t i = 0; i < b.parts.size(); ++i)
            b.compound->updateChildTransform(static_cast<int>(i), PartTransform(*b.parts[i]), false);
        // Same object pose, new centre: the simulated frame moves by the difference.
        const btTransform toNew(btQuaternion::getIdentity(), ToBt(b.com));
        const btTransform fromOld(btQuaternion::getIdentity(), ToBt(-oldCom));
        body.setWorldTransform(body.getWorldTransform() * fromOld * toNew);
        body.setInterpolationWorldTransform(body.getInterpolationWorldTransform() * fromOld * toNew);
        b.lastStepTransform = b.lastStepTransform * fromOld * toNew;
    }
    b.compound->recalculateLocalAabb();
    b.massDirty = false;
    if (body.getBroadphaseHandle()) world.updateSingleAabb(&body);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Impl: sync

void PhysicsWorld::Impl::Sync(bool force) {
    // Between steps only moved transforms are looked at: a query after a few objects moved must not
    // pay for every resting debris cube. Anything else (records made or parked, shapes, masses,
    // layers, the matrix) looks at everything.
    const bool everything = force || dirty || GameObject::LayerChangeCount() != syncedLayerCount;
    if (!everything && Transform::ChangeCount() == syncedChangeCount) return;
    ++stats.syncs;
    const std::uint64_t seenUpTo = posesSyncedAt;
    posesSyncedAt = Transform::ChangeCount();
    auto moved = [&](const Component& c) { return everything || c.transform().LastChange() > seenUpTo; };
    for (auto& b : bodies)
        if (moved(*b->rb)) SyncBody(*b);
    reattachScratch.clear();
    for (auto& c : colliders)
        if (moved(*c->collider) && !SyncCollider(*c)) reattachScratch.push_back(c.get());
    // Without a layer, part or matrix change the filter bits stay what they were.
    const bool refilter = everything || !reattachScratch.empty();
    for (ColliderRecord* r : reattachScratch) Reattach(r);
    const bool newMatrix = std::exchange(matrixChanged, false);
    if (newMatrix)
        for (auto& c : colliders)
            if (c->objectInWorld) SetFilter(*c->object->getBroadphaseHandle(), 1u << c->layer, matrix.Row(c->layer));
    for (auto& b : bodies) {
        const bool widened = refilter && UpdateFilterBits(*b);
        if (b->massDirty) RecomputeMass(*b);
        btRigidBody& body = *b->body;
        if (!body.getBroadphaseHandle()) AddBodyToWorld(*b);
        else if (widened || newMatrix) RefreshPairs(body);
        // Body-borne triggers follow the body wherever the sync put it.
        for (ColliderRecord* t : b->triggers) {
            t->object->setWorldTransform(body.getWorldTransform() * PartTransform(*t));
            world.updateSingleAabb(t->object.get());
        }
    }
    if (newMatrix)
        for (auto& c : colliders)
            if (c->objectInWorld) RefreshPairs(*c->object);
    dirty = false;
    syncedChangeCount = Transform::ChangeCount();
    syncedLayerCount = GameObject::LayerChangeCount();
}

void PhysicsWorld::Impl::SyncBody(BodyRecord& b) {
    Rigidbody& rb = *b.rb;
    const Transform& t = rb.transform();
    b.scale = t.lossyScale();
    const glm::vec3 p = t.position();
    const glm::quat q = t.rotation();
    if (b.seen && p == b.seenPosition && q == b.seenRotation) return;
    if (!Finite(p)) return;  // a broken transform must not poison the simulation
    b.seenPosition = p;
    b.seenRotation = q;
    b.seen = true;
    btRigidBody& body = *b.body;
    const btTransform target = ToBt(p, q) * btTransform(btQuaternion::getIdentity(), ToBt(b.com));
    body.setWorldTransform(target);
    // Kinematic: Bullet derives the velocity from the last step's pose to this one. Dynamic: a teleport.
    if (!b.kinematic) {
        body.setInterpolationWorldTransform(target);
        body.activate(true);
    }
    if (body.getBroadphaseHandle()) world.updateSingleAabb(&body);
}

bool PhysicsWorld::Impl::SyncCollider(ColliderRecord& r) {
    Collider& c = *r.collider;
    if (c.isTrigger() != r.trigger) return false;
    Trs pose;
    if (r.body) {
        if (!PoseUnderBody(c.transform(), r.body->rb->transform(), r.body->scale, pose)) return false;
    } else {
        Transform& t = c.transform();
        if (t.root() != r.anchor) return false;
        pose = Trs{t.position(), t.rotation(), t.lossyScale()};
    }
    const int layer = c.gameObject().layer();
    if (layer != r.layer) {
        r.layer = layer;
        if (r.childIndex >= 0) {
            // A new part index bumps the compound's revision, so Bullet drops the old part pairs.
            TakeOutOfWorld(&r);
            InsertIntoWorld(&r);
        } else if (r.objectInWorld) {
            CleanPairs(r.object.get());
            SetFilter(*r.object->getBroadphaseHandle(), 1u << layer, matrix.Row(layer));
            RefreshPairs(*r.object);
        }
    }
    const bool versionChanged = c.shapeVersion() != r.builtVersion;
    const bool scaleChanged = pose.scale != r.pose.scale;
    const bool moved = pose.position != r.pose.position || pose.rotation != r.pose.rotation;
    if (!versionChanged && !scaleChanged && !moved) return true;
    r.pose = pose;
    if (versionChanged || scaleChanged) {
        const bool verticesChanged = versionChanged && c.kind() == Collider::Kind::ConvexMesh;
        if (!r.shape || !physics_detail::ResizeShape(*r.shape, c, pose.scale, verticesChanged)) {
            TakeOutOfWorld(&r);
            r.shape = physics_detail::BuildShape(c, pose.scale);
            if (r.shape) r.shape->setUserPointer(&r);
            r.builtVersion = c.shapeVersion();
            InsertIntoWorld(&r);
            return true;
        }
        r.builtVersion = c.shapeVersion();
    }
    if (r.childIndex >= 0) {
        r.body->compound->updateChildTransform(r.childIndex, PartTransform(r), false);
        r.body->massDirty = true;
    } else if (r.objectInWorld && !r.body) {
        r.object->setWorldTransform(physics_detail::ShapePose(c, pose));
        world.updateSingleAabb(r.object.get());
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Impl: the step

void PhysicsWorld::Impl::RunWheels(float dt) {
    for (auto& b : bodies) b->wheels = 0;
    for (WheelCollider* w : wheels)
        if (Rigidbody* rb = w->attachedRigidbody())
            if (BodyRecord* r = rb->record()) ++r->wheels;
    for (auto& b : bodies)
        if (b->wheels > 0 && !b->kinematic && b->body->getActivationState() != DISABLE_DEACTIVATION)
            b->body->forceActivationState(DISABLE_DEACTIVATION);  // a car on wheels never sleeps
    for (std::size_t i = 0; i < wheels.size(); ++i) wheels[i]->Simulate(dt);
}

void PhysicsWorld::Impl::ApplyQueuedForces(float dt) {
    for (auto& bp : bodies) {
        BodyRecord& b = *bp;
        btRigidBody& body = *b.body;
        Rigidbody& rb = *b.rb;
        if (!b.kinematic) {
            const bool pushed = b.force != glm::vec3(0.0f) || b.torque != glm::vec3(0.0f) ||
                                b.deltaVelocity != glm::vec3(0.0f) || b.deltaAngular != glm::vec3(0.0f) ||
                                b.angularImpulse != glm::vec3(0.0f);
            if (pushed) body.activate(true);
            btVector3 v = body.getLinearVelocity() + ToBt(b.deltaVelocity);
            btVector3 w = body.getAngularVelocity() + ToBt(b.deltaAngular) +
                          body.getInvInertiaTensorWorld() * ToBt(b.angularImpulse);
            if (rb.drag > 0.0f) v /= 1.0f + rb.drag * dt;
            if (rb.angularDrag > 0.0f) w /= 1.0f + rb.angularDrag * dt;
            body.setLinearVelocity(v);
            body.setAngularVelocity(w);
            body.applyCentralForce(ToBt(b.force));
            body.applyTorque(ToBt(b.torque));
            body.setGravity(rb.useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
        }
        b.preVelocity = ToGlm(body.getLinearVelocity());
        b.preAngular = ToGlm(body.getAngularVelocity());
        b.preCom = ToGlm(body.getWorldTransform().getOrigin());
        b.force = b.deltaVelocity = b.torque = b.angularImpulse = b.deltaAngular = glm::vec3(0.0f);
    }
}

void PhysicsWorld::Impl::WriteBack() {
    for (auto& bp : bodies) {
        BodyRecord& b = *bp;
        btRigidBody& body = *b.body;
        b.lastStepTransform = body.getWorldTransform();
        if (!b.kinematic && body.isActive()) {
            const btTransform objectPose =
                body.getWorldTransform() * btTransform(btQuaternion::getIdentity(), ToBt(-b.com));
            Transform& t = b.rb->transform();
            t.SetPositionAndRotation(ToGlm(objectPose.getOrigin()), ToGlm(objectPose.getRotation()));
            b.seenPosition = t.position();
            b.seenRotation = t.rotation();
            b.seen = true;
        }
        for (ColliderRecord* tr : b.triggers) {
            tr->object->setWorldTransform(body.getWorldTransform() * PartTransform(*tr));
            world.updateSingleAabb(tr->object.get());
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Impl: filters

BodyRecord* PhysicsWorld::Impl::OwnerBody(const btCollisionObject* o) {
    if (o->getUserIndex() == TAG_BODY) return static_cast<BodyRecord*>(o->getUserPointer());
    if (o->getUserIndex() == TAG_COLLIDER) return static_cast<ColliderRecord*>(o->getUserPointer())->body;
    return nullptr;
}

ColliderRecord* PhysicsWorld::Impl::PartAt(const btCollisionObject* o, int index) const {
    if (o->getUserIndex() == TAG_COLLIDER) return static_cast<ColliderRecord*>(o->getUserPointer());
    if (o->getUserIndex() != TAG_BODY) return nullptr;
    const auto* b = static_cast<const BodyRecord*>(o->getUserPointer());
    if (index < 0 || index >= b->compound->getNumChildShapes()) return nullptr;
    return RecordOf(b->compound->getChildShape(index));
}

bool PhysicsWorld::Impl::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    // Layers first: the common refusal (debris against debris) reads nothing but the two proxies.
    if (!LayersMeet(*p0, *p1)) return false;
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const BodyRecord* ba = OwnerBody(a);
    const BodyRecord* bb = OwnerBody(b);
    if (!ba && !bb) return false;  // two bodiless colliders never report nor push
    return ba != bb;               // a body against its own triggers: never
}

bool PhysicsWorld::Impl::LayersMeet(const btBroadphaseProxy& a, const btBroadphaseProxy& b) {
    return (a.m_collisionFilterGroup & b.m_collisionFilterMask) != 0 &&
           (b.m_collisionFilterGroup & a.m_collisionFilterMask) != 0;
}

bool PhysicsWorld::Impl::PairWanted(const btCollisionObject* a, const btCollisionObject* b) const {
    auto isTrigger = [](const btCollisionObject* o) {
        return o->getUserIndex() == TAG_COLLIDER && static_cast<const ColliderRecord*>(o->getUserPointer())->trigger;
    };
    auto isDynamic = [](const btCollisionObject* o) {
        return o->getUserIndex() == TAG_BODY && !static_cast<const BodyRecord*>(o->getUserPointer())->kinematic;
    };
    if (isTrigger(a) || isTrigger(b)) {
        if (!OwnerBody(a) && !OwnerBody(b)) return false;
    } else if (!isDynamic(a) && !isDynamic(b)) {
        return false;
    }
    return LayersMeet(*a->getBroadphaseHandle(), *b->getBroadphaseHandle());
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Impl: contacts

void PhysicsWorld::Impl::GatherContacts() {
    // The touching points in Bullet's order, then sorted by pair with that order kept within a pair:
    // each pair's points and impulse sum come out as they would point by point, without looking up
    // every pair among all the others (a thousand resting debris cubes made that the step's top cost).
    touching.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > CONTACT_OFFSET) continue;
            ColliderRecord* c0 = PartAt(o0, pt.m_index0);
            ColliderRecord* c1 = PartAt(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const bool swap = c0->serial > c1->serial;
            touching.push_back({swap ? c1 : c0, swap ? c0 : c1, &pt, swap, touching.size()});
        }
    }
    std::sort(touching.begin(), touching.end(), [](const TouchingPoint& x, const TouchingPoint& y) {
        if (x.a->serial != y.a->serial) return x.a->serial < y.a->serial;
        if (x.b->serial != y.b->serial) return x.b->serial < y.b->serial;
        return x.order < y.order;
    });
    current.clear();
    for (const TouchingPoint& t : touching) {
        if (current.empty() || current.back().a != t.a || current.back().b != t.b) {
            PairContact& entry = current.emplace_back();
            entry.a = t.a;
            entry.b = t.b;
            entry.keyA = t.a->serial;
            entry.keyB = t.b->serial;
            entry.trigger = t.a->trigger || t.b->trigger;
        }
        PairContact& entry = current.back();
        const btManifoldPoint& pt = *t.point;
        // Bullet's normal points from body 1 toward body 0.
        glm::vec3 normal = ToGlm(pt.m_normalWorldOnB);
        if (t.swapped) normal = -normal;
        if (entry.count < Collision::MAX_CONTACTS) {
            ContactPoint& cp = entry.points[entry.count++];
            cp.point = ToGlm((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            cp.normal = normal;
            cp.separation = pt.getDistance();
            cp.thisCollider = t.a->collider;
            cp.otherCollider = t.b->collider;
        }
        entry.impulseOnA += normal * pt.getAppliedImpulse();
    }
}

namespace {

glm::vec3 PointVelocity(const BodyRecord* b, glm::vec3 point) {
    if (!b) return glm::vec3(0.0f);
    return b->preVelocity + glm::cross(b->preAngular, point - b->preCom);
}

GameObject* Receiver(const ColliderRecord* r) {
    return r->body ? &r->body->rb->gameObject() : &r->collider->gameObject();
}

bool Heard(ColliderRecord* r, bool trigger) {
    const auto& components = Receiver(r)->AllComponents();
    if (components.size() != r->heardAtCount) {
        r->heardAtCount = components.size();
        r->hearsCollisions = r->hearsTriggers = false;
        for (const auto& c : components) {
            r->hearsCollisions = r->hearsCollisions || dynamic_cast<ICollisionHandler*>(c.get());
            r->hearsTriggers = r->hearsTriggers || dynamic_cast<ITriggerHandler*>(c.get());
        }
    }
    return trigger ? r->hearsTriggers : r->hearsCollisions;
}

}  // namespace

void PhysicsWorld::Impl::DeliverContacts() {
    events.clear();
    auto fill = [](const PairContact& e, bool sideA, Collision& out) {
        const ColliderRecord* self = sideA ? e.a : e.b;
        const ColliderRecord* other = sideA ? e.b : e.a;
        out = Collision{};
        out.collider = other->collider;
        out.rigidbody = other->body ? other->body->rb : nullptr;
        out.thisCollider = self->collider;
        out.thisRigidbody = self->body ? self->body->rb : nullptr;
        out.contactCount = e.count;
        for (int i = 0; i < e.count; ++i) {
            ContactPoint cp = e.points[i];
            if (!sideA) {
                cp.normal = -cp.normal;
                std::swap(cp.thisCollider, cp.otherCollider);
            }
            out.contacts[static_cast<std::size_t>(i)] = cp;
        }
        out.impulse = sideA ? e.impulseOnA : -e.impulseOnA;
        if (e.count > 0) {
            glm::vec3 p = e.points[0].point;
            out.relativeVelocity = PointVelocity(other->body, p) - PointVelocity(self->body, p);
        }
    };
    auto push = [&](const PairContact& e, Phase phase) {
        // Most pairs are debris on the ground, which nothing on either side listens to.
        if (!Heard(e.a, e.trigger) && !Heard(e.b, e.trigger)) return;
        PendingEvent& ev = events.emplace_back();
        ev.phase = phase;
        ev.trigger = e.trigger;
        fill(e, true, ev.onA);
        fill(e, false, ev.onB);
        ev.targetA = Receiver(e.a);
        ev.targetB = Receiver(e.b);
    };
    auto less = [](const PairContact& x, const PairContact& y) {
        return x.keyA != y.keyA ? x.keyA < y.keyA : x.keyB < y.keyB;
    };
    std::size_t i = 0, j = 0;
    while (i < current.size() || j < previous.size()) {
        if (j == previous.size() || (i < current.size() && less(current[i], previous[j]))) {
            push(current[i++], Phase::Enter);
        } else if (i == current.size() || less(previous[j], current[i])) {
            PairContact gone = previous[j++];
            gone.count = 0;
            push(gone, Phase::Exit);
        } else {
            push(current[i++], Phase::Stay);
            ++j;
        }
    }
    previous.swap(current);

    // Handlers may switch colliders off (which edits the pair lists) but the events are copies.
    for (std::size_t k = 0; k < events.size(); ++k) {
        const PendingEvent& ev = events[k];
        for (int side = 0; side < 2; ++side) {
            GameObject* target = side == 0 ? ev.targetA : ev.targetB;
            const Collision& c = side == 0 ? ev.onA : ev.onB;
            if (!target->activeInHierarchy()) continue;
            const auto& components = target->AllComponents();
            for (std::size_t n = 0; n < components.size(); ++n) {
                Component* comp = components[n].get();
                if (ev.trigger) {
                    if (auto* h = dynamic_cast<ITriggerHandler*>(comp)) {
                        if (ev.phase == Phase::Enter) h->OnTriggerEnter(*c.collider);
                        else if (ev.phase == Phase::Exit) h->OnTriggerExit(*c.collider);
                    }
                } else if (auto* h = dynamic_cast<ICollisionHandler*>(comp)) {
                    if (ev.phase == Phase::Enter) h->OnCollisionEnter(c);
                    else if (ev.phase == Phase::Stay) h->OnCollisionStay(c);
                    else h->OnCollisionExit(c);
                }
            }
        }
    }
}

void PhysicsWorld::Impl::ForgetPairsOf(const ColliderRecord* r) {
    auto involves = [r](const PairContact& e) { return e.a == r || e.b == r; };
    std::erase_if(previous, involves);
    std::erase_if(current, involves);
}

}  // namespace zemba
