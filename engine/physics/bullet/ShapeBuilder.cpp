/*
 * Turns a collider and its object's scale into a Bullet shape, the pose to place it at, its bounds
 * and its mass figures. BuildShape makes the shape once, and ResizeShape later edits that same
 * object in place, reporting false when it cannot. Shapes hold size but no centre offset, so
 * ShapePose has to be taken again when the centre or the scale changes. LocalBounds and MassOf
 * read the collider rather than the Bullet shape, but share the box and sphere size helpers with
 * it so that the two agree.
 */
#include "engine/physics/bullet/ShapeBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/math/Math.h"

namespace zemba::physics_detail {
namespace {

constexpr float DEFAULT_MARGIN = 0.04f;
// Bullet adds a hull's margin outside its points, so this much is added to the visible mesh on
// every side.
constexpr float HULL_MARGIN = 0.01f;
// Floor for box half extents, sphere radii and hull scale: a zero size or scale still gives a
// shape with some thickness.
constexpr float MIN_HALF_EXTENT = 1e-4f;

glm::vec3 Abs(glm::vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxAbs(glm::vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

glm::vec3 BoxHalfExtents(const BoxCollider& box, glm::vec3 scale) {
    glm::vec3 h = Abs(box.size() * scale) * 0.5f;
    return glm::max(h, glm::vec3(MIN_HALF_EXTENT));
}

// A Bullet sphere stays round, so the largest axis of the scale decides: radius 0.5 at scale (1,
// 2, -3) gives 1.5.
float SphereRadius(const SphereCollider& sphere, glm::vec3 scale) {
    return std::max(sphere.radius() * MaxAbs(scale), MIN_HALF_EXTENT);
}

glm::vec3 HullScale(glm::vec3 scale) { return glm::max(Abs(scale), glm::vec3(MIN_HALF_EXTENT)); }

}  // namespace

ResizableBoxShape::ResizableBoxShape() : btBoxShape(btVector3(0.5f, 0.5f, 0.5f)) {}

// Only the hull's own vertices are kept (fewer than the mesh's: GJK walks them all).
bool RebuildableHullShape::SetPoints(std::span<const glm::vec3> points) {
    // Also keeps &points[0] below valid, since an empty span stops here.
    if (points.size() < 4) return false;
    // glm::vec3 is three packed floats, so the mesh's points are read where they are (MeshCollider
    // keeps only finite ones).
    static_assert(sizeof(glm::vec3) == 3 * sizeof(float));
    computer.compute(&points[0].x, static_cast<int>(sizeof(glm::vec3)), static_cast<int>(points.size()), 0.0f, 0.0f);
    // A tetrahedron, the smallest solid, has four of each. Returning before m_unscaledPoints is
    // touched leaves the shape with its old hull.
    if (computer.vertices.size() < 4 || computer.faces.size() < 4) return false;  // flat or a line
    m_unscaledPoints.resize(0);  // keeps its storage
    // Filling the array directly skips addPoint's bounds update for each point, so recalcLocalAabb
    // must follow once at the end.
    for (int i = 0; i < computer.vertices.size(); ++i) m_unscaledPoints.push_back(computer.vertices[i]);
    recalcLocalAabb();
    return true;
}

// Sets the fields directly because btBoxShape's own setters adjust the existing dimensions instead
// of replacing them. The scale is already in halfExtents, hence local scaling of one. Half extents
// of 0.02 get a margin of 0.005 and a core of 0.015; from 0.16 up the margin stays at 0.04.
void ResizableBoxShape::SetHalfExtents(const btVector3& halfExtents) {
    const float smallest = std::min({halfExtents.x(), halfExtents.y(), halfExtents.z()});
    const float margin = std::min(DEFAULT_MARGIN, 0.25f * smallest);
    m_localScaling.setValue(1.0f, 1.0f, 1.0f);
    m_collisionMargin = margin;
    m_implicitShapeDimensions = halfExtents - btVector3(margin, margin, margin);
}

std::unique_ptr<btCollisionShape> BuildShape(const Collider& collider, glm::vec3 scale) {
    switch (collider.kind()) {
        case Collider::Kind::Box: {
            auto box = std::make_unique<ResizableBoxShape>();
            box->SetHalfExtents(ToBt(BoxHalfExtents(static_cast<const BoxCollider&>(collider), scale)));
            return box;
        }
        case Collider::Kind::Sphere:
            return std::make_unique<btSphereShape>(SphereRadius(static_cast<const SphereCollider&>(collider), scale));
        case Collider::Kind::ConvexMesh: {
            auto hull = std::make_unique<RebuildableHullShape>();
            if (!hull->SetPoints(static_cast<const MeshCollider&>(collider).vertices())) return nullptr;
            hull->setMargin(HULL_MARGIN);
            // Comes after setMargin because it recomputes the cached bounds, which include the
            // margin.
            hull->setLocalScaling(ToBt(HullScale(scale)));
            return hull;
        }
    }
    return nullptr;
}

// The casts are unchecked: shape must come from BuildShape for a collider of the same kind. On
// false a hull keeps both its old points and its old scale.
bool ResizeShape(btCollisionShape& shape, const Collider& collider, glm::vec3 scale, bool verticesChanged) {
    switch (collider.kind()) {
        case Collider::Kind::Box:
            static_cast<ResizableBoxShape&>(shape).SetHalfExtents(
                ToBt(BoxHalfExtents(static_cast<const BoxCollider&>(collider), scale)));
            return true;
        case Collider::Kind::Sphere:
            static_cast<btSphereShape&>(shape).setUnscaledRadius(
                SphereRadius(static_cast<const SphereCollider&>(collider), scale));
            return true;
        case Collider::Kind::ConvexMesh: {
            auto& hull = static_cast<RebuildableHullShape&>(shape);
            // The hull is computed again only for new vertices; a change of scale alone just goes
            // through setLocalScaling.
            if (verticesChanged && !hull.SetPoints(static_cast<const MeshCollider&>(collider).vertices())) return false;
            hull.setLocalScaling(ToBt(HullScale(scale)));
            return true;
        }
    }
    return false;
}

glm::vec3 ScaledCenter(const Collider& collider, glm::vec3 scale) {
    switch (collider.kind()) {
        case Collider::Kind::Box: return static_cast<const BoxCollider&>(collider).center() * scale;
        case Collider::Kind::Sphere: return static_cast<const SphereCollider&>(collider).center() * scale;
        // Mesh vertices are already in the object's space, so there is no offset to add.
        case Collider::Kind::ConvexMesh: return glm::vec3(0.0f);
    }
    return glm::vec3(0.0f);
}

// The offset is scaled first, then rotated: centre (0, 1, 0) at scale 2, turned 90 degrees about
// z, moves the shape by (-2, 0, 0).
btTransform ShapePose(const Collider& collider, const Trs& objectPose) {
    glm::vec3 p = objectPose.position + objectPose.rotation * ScaledCenter(collider, objectPose.scale);
    return ToBt(p, objectPose.rotation);
}

void LocalBounds(const Collider& collider, glm::vec3 scale, glm::vec3& min, glm::vec3& max) {
    const glm::vec3 c = ScaledCenter(collider, scale);
    switch (collider.kind()) {
        case Collider::Kind::Box: {
            glm::vec3 h = BoxHalfExtents(static_cast<const BoxCollider&>(collider), scale);
            min = c - h;
            max = c + h;
            return;
        }
        case Collider::Kind::Sphere: {
            float r = SphereRadius(static_cast<const SphereCollider&>(collider), scale);
            min = c - glm::vec3(r);
            max = c + glm::vec3(r);
            return;
        }
        case Collider::Kind::ConvexMesh: {
            const auto& points = static_cast<const MeshCollider&>(collider).vertices();
            if (points.empty()) {
                // MassOf then sees zero volume, centred on the object's origin.
                min = max = glm::vec3(0.0f);
                return;
            }
            // Starts inside out so that the first vertex sets both corners. Comparing after
            // scaling keeps min below max under a negative scale.
            min = glm::vec3(std::numeric_limits<float>::max());
            max = -min;
            for (const glm::vec3& p : points) {
                glm::vec3 q = p * scale;
                min = glm::min(min, q);
                max = glm::max(max, q);
            }
            return;
        }
    }
}

MassPart MassOf(const Collider& collider, const Trs& objectPose) {
    MassPart part;
    glm::vec3 mn, mx;
    LocalBounds(collider, objectPose.scale, mn, mx);
    glm::vec3 localCentre = (mn + mx) * 0.5f;
    glm::vec3 principal{0.0f};  // per kg, in the object's axes
    if (collider.kind() == Collider::Kind::Sphere) {
        float r = (mx.x - mn.x) * 0.5f;
        part.volume = 4.0f / 3.0f * Math::PI * r * r * r;
        principal = glm::vec3(0.4f * r * r);
    } else {
        // Boxes exactly; convex meshes as the box around them.
        glm::vec3 e = mx - mn;
        part.volume = e.x * e.y * e.z;
        // A 1 x 2 x 3 box has volume 6 and (13, 10, 5) / 12 per kg.
        principal = glm::vec3(e.y * e.y + e.z * e.z, e.x * e.x + e.z * e.z, e.x * e.x + e.y * e.y) / 12.0f;
    }
    part.centre = objectPose.position + objectPose.rotation * localCentre;
    // Diagonal of R·diag(I)·Rᵀ: the part's inertia seen along the frame's axes.
    glm::mat3 r = glm::mat3_cast(objectPose.rotation);
    for (int i = 0; i < 3; ++i) {
        float sum = 0.0f;
        // glm stores columns first, so r[k][i] is row i, column k. A 90 degree turn about z swaps
        // the x and y values; products of inertia are dropped.
        for (int k = 0; k < 3; ++k) sum += r[k][i] * r[k][i] * principal[k];
        part.inertiaPerKg[i] = sum;
    }
    return part;
}

}  // namespace zemba::physics_detail
