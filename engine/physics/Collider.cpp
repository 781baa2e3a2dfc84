/*
 * Connects collider components to the physics world and answers geometric queries about them.
 * Lifecycle calls are forwarded to the world, while the trigger and shape setters store their
 * value and notify it only if the collider holds a record. Shape edits go through ShapeChanged,
 * which also advances a version counter. Both bounds and ClosestPoint start from LocalBox, which
 * reads the current transform, so they answer for a collider without a record too.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/bullet/PhysicsRecords.h"
#include "engine/physics/bullet/ShapeBuilder.h"

namespace zemba {

float PhysicsMaterial::CombineValues(float a, Combine modeA, float b, Combine modeB) {
    // The mode with the greater enum value decides for both sides, so the result doesn't depend on
    // argument order, and reordering the enumerators would change which mode wins.
    switch (std::max(modeA, modeB)) {
        case Combine::Average: return (a + b) * 0.5f;
        case Combine::Minimum: return std::min(a, b);
        case Combine::Multiply: return a * b;
        case Combine::Maximum: return std::max(a, b);
    }
    return (a + b) * 0.5f;
}

// The record, the parked flag and the version are not taken from the source, so a copy never
// shares its registration.
Collider::Collider(const Collider& other)
    : Component(other), shapeKind(other.shapeKind), trigger(other.trigger), physicsMaterial(other.physicsMaterial) {}

Collider::~Collider() {
    // Covers a collider that still has a record or is parked at this point; TryGet allows for
    // there being no world any more.
    if (colliderRecord || parked)
        if (PhysicsWorld* p = PhysicsWorld::TryGet()) p->ColliderDestroyed(*this);
}

void Collider::OnEnable() { PhysicsWorld::Get().ColliderEnabled(*this); }

void Collider::OnDisable() {
    if (colliderRecord) PhysicsWorld::Get().ColliderDisabled(*this);
}

void Collider::OnDestroy() {
    if (colliderRecord || parked) PhysicsWorld::Get().ColliderDestroyed(*this);
}

void Collider::SetTrigger(bool value) {
    if (trigger == value) return;
    trigger = value;
    if (colliderRecord) PhysicsWorld::Get().ColliderChanged(*this);
}

void Collider::SetMaterial(const PhysicsMaterial& value) { physicsMaterial = value; }

void Collider::ShapeChanged() {
    // Counts even without a record, so a shape edited outside the world still shows a new version.
    ++version;
    if (colliderRecord)
        if (PhysicsWorld* p = PhysicsWorld::TryGet()) p->ColliderShapeTouched();
}

Rigidbody* Collider::attachedRigidbody() const {
    // A collider moved under another body since the last step belongs to it now.
    if (colliderRecord)
        if (PhysicsWorld* p = PhysicsWorld::TryGet()) p->Sync();
    // The record is tested again because Sync may have changed it.
    return colliderRecord && colliderRecord->body ? colliderRecord->body->rb : nullptr;
}

namespace {

// The collider's local box (centre offset and scale included) and its world pose.
void LocalBox(const Collider& c, glm::vec3& centre, glm::vec3& half, glm::vec3& position, glm::quat& rotation) {
    const Transform& t = c.transform();
    glm::vec3 mn, mx;
    // Scale is already in these bounds, so callers apply only rotation and position to centre.
    physics_detail::LocalBounds(c, t.lossyScale(), mn, mx);
    centre = (mn + mx) * 0.5f;
    half = (mx - mn) * 0.5f;
    position = t.position();
    rotation = t.rotation();
}

}  // namespace

Bounds Collider::bounds() const {
    glm::vec3 centre, half, position;
    glm::quat rotation;
    LocalBox(*this, centre, half, position, rotation);
    const glm::mat3 r = glm::mat3_cast(rotation);
    glm::vec3 extent{0.0f};
    // Sums the absolute reach of each rotated half axis. Half sizes (2, 1, 1) yawed by 45 degrees
    // reach about 2.12 in x and z, and 1 in y.
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) extent[i] += std::fabs(r[k][i]) * half[k];
    const glm::vec3 c = position + rotation * centre;
    return Bounds{c - extent, c + extent};
}

glm::vec3 Collider::ClosestPoint(glm::vec3 worldPoint) const {
    glm::vec3 centre, half, position;
    glm::quat rotation;
    LocalBox(*this, centre, half, position, rotation);
    if (shapeKind == Kind::Sphere) {
        const glm::vec3 c = position + rotation * centre;
        const float r = half.x;
        const glm::vec3 d = worldPoint - c;
        const float len = glm::length(d);
        // A point at the centre has len 0 and returns before the division. With radius 2 and a
        // point 5 away, d is scaled by 0.4.
        return len <= r ? worldPoint : c + d * (r / len);
    }
    if (shapeKind == Kind::ConvexMesh && colliderRecord && colliderRecord->shape) {
        // The hull itself: GJK between the point and the hull as the simulation has it.
        const auto* hull = static_cast<const btConvexShape*>(colliderRecord->shape.get());
        const btTransform wt = physics_detail::ToBt(position, rotation);
        btGjkEpaSolver2::sResults res;
        // Zero or negative distance means the point touches or is inside the hull, so it is its
        // own closest point.
        if (btGjkEpaSolver2::SignedDistance(physics_detail::ToBt(worldPoint), 0.0f, hull, wt, res) <= 0.0f) return worldPoint;
        // Witness 0 lies on the hull and is already in world space.
        return physics_detail::ToGlm(res.witnesses[0]);
    }
    // Boxes exactly; a mesh not in the world by its local box.
    const glm::vec3 local = glm::inverse(rotation) * (worldPoint - position) - centre;
    // Here local is relative to the box centre: half (1, 1, 1) turns (3, 0.5, 0) into (1, 0.5, 0),
    // and an inside point stays put. The centre is added back before rotating.
    const glm::vec3 clamped = glm::clamp(local, -half, half);
    return position + rotation * (clamped + centre);
}

BoxCollider::BoxCollider() { SetKind(Kind::Box); }

void BoxCollider::SetCenter(glm::vec3 value) {
    if (value == centerValue) return;
    centerValue = value;
    ShapeChanged();
}

void BoxCollider::SetSize(glm::vec3 value) {
    // Made positive before the comparison, so flipping only the sign of a size is no change.
    value = glm::abs(value);
    if (value == sizeValue) return;
    sizeValue = value;
    ShapeChanged();
}

SphereCollider::SphereCollider() { SetKind(Kind::Sphere); }

void SphereCollider::SetCenter(glm::vec3 value) {
    if (value == centerValue) return;
    centerValue = value;
    ShapeChanged();
}

void SphereCollider::SetRadius(float value) {
    value = std::fabs(value);
    if (value == radiusValue) return;
    radiusValue = value;
    ShapeChanged();
}

MeshCollider::MeshCollider() { SetKind(Kind::ConvexMesh); }

void MeshCollider::SetMesh(std::span<const glm::vec3> vertices) {
    // The points are copied, so filtering leaves the caller's data alone. There is no equality
    // test: each call counts as a shape change.
    points.assign(vertices.begin(), vertices.end());
    // A point that is not finite would poison the hull and the bounds; it is left out here, once.
    std::erase_if(points, [](const glm::vec3& p) { return !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z); });
    ShapeChanged();
}

}  // namespace zemba
