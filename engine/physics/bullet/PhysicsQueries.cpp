// Ray casts, box sweeps and sphere overlaps. Each walks Bullet's broadphase tree (with stacks that
// persist between calls) and tests every admitted shape itself: compound parts one by one, so the
// layer mask applies per collider and nothing is allocated per query.
#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <LinearMath/btAabbUtil2.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/bullet/PhysicsWorldImpl.h"

namespace zemba {
namespace {

using physics_detail::TAG_BODY;
using physics_detail::TAG_COLLIDER;
using physics_detail::ToBt;
using physics_detail::ToGlm;

// Calls fn(record, shape, worldTransform, object) for each shape of `o` the filter admits whose
// bounds meet [qMin, qMax].
template <class F>
void ForEachShape(const btCollisionObject* o, const QueryFilter& filter, const btVector3& qMin, const btVector3& qMax,
                  F&& fn) {
    // A body is one Bullet object whose compound holds its colliders; a collider tagged on its own
    // is an object by itself. Objects with neither tag are passed over.
    if (o->getUserIndex() == TAG_BODY) {
        const auto* b = static_cast<const BodyRecord*>(o->getUserPointer());
        if (filter.ignoreBody && b->rb == filter.ignoreBody) return;
        const btTransform& bodyTransform = o->getWorldTransform();
        const int n = b->compound->getNumChildShapes();
        for (int i = 0; i < n; ++i) {
            // Part i of the record belongs to child i of the compound, so whatever adds or removes
            // parts has to keep both lists in the same order.
            const ColliderRecord* r = b->parts[static_cast<std::size_t>(i)];
            // The layer is a bit index into the mask, so it must lie between 0 and 31.
            if (!(filter.layerMask & (1u << r->layer))) continue;
            const btTransform wt = bodyTransform * b->compound->getChildTransform(i);
            btVector3 mn, mx;
            // The broadphase compared the query with the bounds of the whole compound; a long body
            // can be admitted while most of its parts are far away, so each part's own bounds are
            // tested before the costly shape test.
            r->shape->getAabb(wt, mn, mx);
            if (!TestAabbAgainstAabb2(mn, mx, qMin, qMax)) continue;
            fn(r, r->shape.get(), wt, o);
        }
    } else if (o->getUserIndex() == TAG_COLLIDER) {
        const auto* r = static_cast<const ColliderRecord*>(o->getUserPointer());
        if (r->trigger && filter.triggers == QueryTriggers::Ignore) return;
        // A collider with an object of its own may still belong to a body, so ignoreBody has to be
        // checked here as well as in the compound branch.
        if (filter.ignoreBody && r->body && r->body->rb == filter.ignoreBody) return;
        if (!(filter.layerMask & (1u << r->layer))) return;
        fn(r, r->shape.get(), o->getWorldTransform(), o);
    }
}

// Fills the fields Bullet's tree walk reads from the callback, so it must run before rayTest. from
// and to must differ, because their difference is normalized.
void PrepareRay(btBroadphaseRayCallback& cb, const btVector3& from, const btVector3& to) {
    btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
        // An axis the ray does not move along gets a huge finite inverse instead of a division by
        // zero.
        cb.m_rayDirectionInverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
        cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0.0f;
    }
    // The direction has unit length, so this is the ray's length in world units, where the walk
    // stops.
    cb.m_lambda_max = dir.dot(to - from);
}

// The nearest hit so far, as a fraction of the way from start to end. A null record means no hit.
// Since candidates must be strictly below the fraction, the first of two equal hits stays and one
// exactly at the end of the ray is not reported.
struct Best {
    float fraction = 1.0f;
    const ColliderRecord* record = nullptr;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
};

// Exact ray tests for boxes and spheres (GJK's tolerance on a 200-unit ground box is millimetres, which a
// wheel's spring turns into jitter). A ray starting inside reports nothing. Returns the fraction of
// from -> to, or a negative number for no hit.
float RayBox(const btBoxShape& box, const btTransform& wt, const btVector3& from, const btVector3& to, btVector3& normal) {
    // Slab test: the ray is taken into the box's axes and cut against the three pairs of faces; it
    // hits if the last entry comes before the first exit. d is not normalized, so the times stay
    // fractions of from -> to. With half extent 1, a start at x = -5 and d = 10 along x, entry is
    // 0.4, exit 0.6 and the normal -x.
    const btVector3 h = box.getHalfExtentsWithMargin();
    const btVector3 o = wt.invXform(from);
    const btVector3 d = wt.getBasis().transpose() * (to - from);
    float enter = -1e30f, exit = 1e30f;
    int axis = -1;
    float sign = 1.0f;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: outside them the ray can never enter, between them the
        // axis sets no limit.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -h[i] || o[i] > h[i]) return -1.0f;
            continue;
        }
        float t0 = (-h[i] - o[i]) / d[i];
        float t1 = (h[i] - o[i]) / d[i];
        float s = -1.0f;  // entering through the -h face
        // Travelling towards negative, the ray meets the +h face first, so the times and the
        // normal's sign are switched.
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1.0f;
        }
        if (t0 > enter) {
            enter = t0;
            axis = i;
            sign = s;
        }
        exit = std::min(exit, t1);
        if (enter > exit) return -1.0f;
    }
    // A negative entry means the ray starts inside the box or the box lies behind it. axis stays
    // -1 if the ray has no length along any axis.
    if (axis < 0 || enter < 0.0f || enter > 1.0f) return -1.0f;
    btVector3 local(0, 0, 0);
    local[axis] = sign;
    normal = wt.getBasis() * local;
    return enter;
}

// Solves |m + d·t|² = r² for the smaller root, where the ray goes in. With m = (-5, 0, 0), d =
// (10, 0, 0) and r = 1: a = 100, b = -50, c = 24, disc = 100, so t = (50 - 10) / 100 = 0.4.
float RaySphere(const btSphereShape& sphere, const btTransform& wt, const btVector3& from, const btVector3& to,
                btVector3& normal) {
    const btVector3 d = to - from;
    const btVector3 m = from - wt.getOrigin();
    const float r = sphere.getRadius();
    const float c = m.dot(m) - r * r;
    if (c <= 0.0f) return -1.0f;  // inside
    const float a = d.dot(d);
    const float b = m.dot(d);
    const float disc = b * b - a * c;
    // A ray of zero length would divide by zero below, and a negative discriminant means the line
    // passes the sphere by.
    if (a <= 0.0f || disc < 0.0f) return -1.0f;
    const float t = (-b - std::sqrt(disc)) / a;
    if (t < 0.0f || t > 1.0f) return -1.0f;
    // m + d·t runs from the centre to the surface and has length r, so the division makes it a
    // unit vector.
    normal = (m + d * t) / r;
    return t;
}

// Receives each broadphase candidate along the ray and keeps the nearest hit in best. Its ray
// fields are not set by the constructor: PrepareRay must follow. The filter is held by reference
// and has to outlive the collector.
struct RayCollector final : btBroadphaseRayCallback {
    RayCollector(const QueryFilter& f, const btVector3& a, const btVector3& b)
        : filter(f), from(btQuaternion::getIdentity(), a), to(btQuaternion::getIdentity(), b) {
        qMin = a;
        qMin.setMin(b);
        qMax = a;
        qMax.setMax(b);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        ForEachShape(o, filter, qMin, qMax,
                     [&](const ColliderRecord* r, const btCollisionShape* shape, const btTransform& wt,
                         const btCollisionObject* object) {
                         const int type = shape->getShapeType();
                         // Boxes and spheres take the exact tests; other shapes go through
                         // Bullet's own ray test below.
                         if (type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE) {
                             btVector3 normal;
                             const float t = type == BOX_SHAPE_PROXYTYPE
                                                 ? RayBox(*static_cast<const btBoxShape*>(shape), wt, from.getOrigin(),
                                                          to.getOrigin(), normal)
                                                 : RaySphere(*static_cast<const btSphereShape*>(shape), wt,
                                                             from.getOrigin(), to.getOrigin(), normal);
                             if (t >= 0.0f && t < best.fraction) {
                                 best.fraction = t;
                                 best.record = r;
                                 best.normal = normal;
                                 best.point = from.getOrigin().lerp(to.getOrigin(), t);
                             }
                             return;
                         }
                         // Wraps the single part with its own world transform, so Bullet tests
                         // that part and not the object's whole compound.
                         btCollisionObjectWrapper wrap(nullptr, shape, object, wt, -1, -1);
                         btCollisionWorld::ClosestRayResultCallback cb(from.getOrigin(), to.getOrigin());
                         // Starting from the best fraction so far lets Bullet discard anything
                         // farther away. Candidates come in tree order, not by distance, so each
                         // one has to be compared.
                         cb.m_closestHitFraction = best.fraction;
                         btCollisionWorld::rayTestSingleInternal(from, to, &wrap, cb);
                         if (cb.hasHit() && cb.m_closestHitFraction < best.fraction) {
                             best.fraction = cb.m_closestHitFraction;
                             best.record = r;
                             best.normal = cb.m_hitNormalWorld;
                             best.point = cb.m_hitPointWorld;
                         }
                     });
        return true;
    }
    const QueryFilter& filter;
    btTransform from, to;
    btVector3 qMin, qMax;
    Best best;
};

// The same scheme for a moving convex shape. Joining the bounds at the start and at the end covers
// the whole sweep because the caller gives both transforms the same rotation; a turning shape
// could swing outside them.
struct SweepCollector final : btBroadphaseRayCallback {
    SweepCollector(const QueryFilter& f, const btConvexShape& s, const btTransform& a, const btTransform& b)
        : filter(f), shape(s), from(a), to(b) {
        btVector3 mn0, mx0, mn1, mx1;
        s.getAabb(a, mn0, mx0);
        s.getAabb(b, mn1, mx1);
        qMin = mn0;
        qMin.setMin(mn1);
        qMax = mx0;
        qMax.setMax(mx1);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        ForEachShape(o, filter, qMin, qMax,
                     [&](const ColliderRecord* r, const btCollisionShape* target, const btTransform& wt,
                         const btCollisionObject* object) {
                         // The cast is unchecked, so the shapes reached here have to be convex.
                         const auto* convex = static_cast<const btConvexShape*>(target);
                         // What the box already overlaps where it starts does not block it.
                         btGjkEpaSolver2::sResults overlap;
                         // The difference of the origins is just the first search direction for
                         // the solver; it does not affect what counts as overlap.
                         if (btGjkEpaSolver2::Penetration(&shape, from, convex, wt, wt.getOrigin() - from.getOrigin(),
                                                          overlap))
                             return;
                         btCollisionObjectWrapper wrap(nullptr, target, object, wt, -1, -1);
                         btCollisionWorld::ClosestConvexResultCallback cb(from.getOrigin(), to.getOrigin());
                         cb.m_closestHitFraction = best.fraction;
                         btCollisionWorld::objectQuerySingleInternal(&shape, from, to, &wrap, cb, 0.0f);
                         if (cb.hasHit() && cb.m_closestHitFraction < best.fraction) {
                             best.fraction = cb.m_closestHitFraction;
                             best.record = r;
                             best.normal = cb.m_hitNormalWorld;
                             best.point = cb.m_hitPointWorld;
                         }
                     });
        return true;
    }
    const QueryFilter& filter;
    const btConvexShape& shape;
    btTransform from, to;
    btVector3 qMin, qMax;
    Best best;
};

// Touching counts as overlap in each branch. For a box, the centre is clamped to the box to find
// the nearest point: half extent 1, centre at x = 3 and radius 2 give a squared distance of 4
// against 4, a hit. A centre inside the box is its own nearest point, at distance 0.
bool SphereTouches(const btCollisionShape* shape, const btTransform& wt, const btVector3& centre, float radius) {
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            btVector3 local = wt.invXform(centre);
            btVector3 nearest(std::clamp(local.x(), -h.x(), h.x()), std::clamp(local.y(), -h.y(), h.y()),
                              std::clamp(local.z(), -h.z(), h.z()));
            return (local - nearest).length2() <= radius * radius;
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            const float r = static_cast<const btSphereShape*>(shape)->getRadius() + radius;
            return (centre - wt.getOrigin()).length2() <= r * r;
        }
        default: {
            btGjkEpaSolver2::sResults res;
            // The radius goes in as the margin around the centre point, so the distance is
            // measured from the sphere's surface and is 0 or less on contact. The shape must be
            // convex, as the cast is unchecked.
            return btGjkEpaSolver2::SignedDistance(centre, radius, static_cast<const btConvexShape*>(shape), wt, res) <=
                   0.0f;
        }
    }
}

// Lets Bullet's tree walk call a lambda: each leaf of the broadphase trees carries its proxy in
// data. The callable is held by reference and must outlive the walk.
template <class F>
struct LeafVisitor : btDbvt::ICollide {
    explicit LeafVisitor(F& f) : fn(f) {}
    void Process(const btDbvtNode* leaf) override { fn(static_cast<const btBroadphaseProxy*>(leaf->data)); }
    F& fn;
};

// Makes the direction a unit vector and caps the distance, both in place, so that a fraction times
// maxDistance is a world distance. (0, 3, 4) becomes (0, 0.6, 0.8). On false the caller must give
// up, and the arguments may already be changed.
bool ClampQuery(glm::vec3 origin, glm::vec3& direction, float& maxDistance) {
    const float len = glm::length(direction);
    // Written as a negation so that a NaN length fails too, along with a zero direction.
    if (!(len > 1e-12f) || !std::isfinite(len)) return false;
    direction /= len;
    if (std::isnan(maxDistance) || maxDistance <= 0.0f) return false;
    // An infinite distance is allowed and becomes the maximum here; without the cap the end point
    // would not be finite.
    maxDistance = std::min(maxDistance, Physics::MAX_QUERY_DISTANCE);
    return std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z);
}

// Needs a best with a record. length must be the clamped distance the ray was built with: a
// fraction of 0.25 over 40 gives 10. For a box cast this is how far the box travelled, not how far
// the contact point is from its centre.
void FillHit(const Best& best, float length, RaycastHit& hit) {
    hit.point = ToGlm(best.point);
    btVector3 n = best.normal;
    if (n.length2() > 0.0f) n.normalize();
    hit.normal = ToGlm(n);
    hit.distance = best.fraction * length;
    hit.collider = best.record->collider;
}

}  // namespace

bool PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, const QueryFilter& filter,
                           RaycastHit* hit) {
    if (!ClampQuery(origin, direction, maxDistance)) return false;
    impl->Sync(false);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + direction * maxDistance);
    RayCollector collector(filter, from, to);
    PrepareRay(collector, from, to);
    impl->broadphase.rayTest(from, to, collector);
    if (!collector.best.record) return false;
    // A caller that only wants yes or no passes null; on a miss, hit is left untouched.
    if (hit) FillHit(collector.best, maxDistance, *hit);
    return true;
}

bool PhysicsWorld::BoxCast(glm::vec3 center, glm::vec3 halfExtents, glm::vec3 direction, glm::quat orientation,
                           float maxDistance, const QueryFilter& filter, RaycastHit* hit) {
    if (!ClampQuery(center, direction, maxDistance)) return false;
    impl->Sync(false);
    // Negative extents are taken as their size, and a flat box gets a minimal thickness so that it
    // remains a solid shape.
    halfExtents = glm::max(glm::abs(halfExtents), glm::vec3(1e-4f));
    // The box belongs to the world and is resized for each cast, so two casts must not overlap in
    // time.
    impl->queryBox.SetHalfExtents(ToBt(halfExtents));
    const btQuaternion q = ToBt(glm::normalize(orientation));
    const btTransform from(q, ToBt(center));
    const btTransform to(q, ToBt(center + direction * maxDistance));
    SweepCollector collector(filter, impl->queryBox, from, to);
    btVector3 castMin, castMax;
    // Bounds of the rotated box about the origin. The tree walk follows the centre's path and uses
    // them to widen each node, so objects that only the box's edge would meet are found as well.
    impl->queryBox.getAabb(btTransform(q, btVector3(0, 0, 0)), castMin, castMax);
    PrepareRay(collector, from.getOrigin(), to.getOrigin());
    impl->broadphase.rayTest(from.getOrigin(), to.getOrigin(), collector, castMin, castMax);
    if (!collector.best.record) return false;
    if (hit) FillHit(collector.best, maxDistance, *hit);
    return true;
}

// Writes at most results.size() colliders, in tree order rather than by distance, and returns how
// many were written. A full span therefore may mean that more were touching. Entries past the
// count are left as they were.
int PhysicsWorld::OverlapSphere(glm::vec3 center, float radius, std::span<Collider*> results, const QueryFilter& filter) {
    // The negated comparison also rejects a NaN radius. Radius 0 is accepted and tests a single
    // point.
    if (results.empty() || !(radius >= 0.0f) || !std::isfinite(radius)) return 0;
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z)) return 0;
    impl->Sync(false);
    const btVector3 c = ToBt(center);
    const btVector3 qMin = c - btVector3(radius, radius, radius);
    const btVector3 qMax = c + btVector3(radius, radius, radius);
    int count = 0;
    const int capacity = static_cast<int>(results.size());
    auto visit = [&](const btBroadphaseProxy* proxy) {
        // The walk itself cannot be stopped from here, so once the span is full the remaining
        // leaves are skipped cheaply.
        if (count >= capacity) return;
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        ForEachShape(o, filter, qMin, qMax,
                     [&](const ColliderRecord* r, const btCollisionShape* shape, const btTransform& wt,
                         const btCollisionObject*) {
                         // Checked again per shape, since one body can add several colliders after
                         // the test above has passed.
                         if (count < capacity && SphereTouches(shape, wt, c, radius))
                             results[static_cast<std::size_t>(count++)] = r->collider;
                     });
    };
    LeafVisitor<decltype(visit)> visitor(visit);
    const btDbvtVolume volume = btDbvtVolume::FromMM(qMin, qMax);
    // Bullet keeps moving and settled objects in two separate trees, so both are walked. They
    // share the world's stack, which is why the visitor must not start another overlap query.
    for (btDbvt& set : impl->broadphase.m_sets) set.collideTVNoStackAlloc(set.m_root, volume, impl->queryStack, visitor);
    return count;
}

}  // namespace zemba
