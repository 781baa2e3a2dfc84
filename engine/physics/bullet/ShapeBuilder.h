// Private to engine/physics: Bullet shapes sized from collider components, resized in place when only
// the scale or the dimensions change, and the mass contribution of each collider.
#pragma once

#include <memory>
#include <span>

#include <LinearMath/btConvexHullComputer.h>
#include <btBulletDynamicsCommon.h>
#include <glm/vec3.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/bullet/PhysicsRecords.h"

namespace zemba::physics_detail {

// A box whose half extents can be set in place. Bullet keeps a box's margin inside its extents, so
// the margin shrinks with small boxes (voxel boxes are a few centimetres) to stay positive.
class ResizableBoxShape final : public btBoxShape {
public:
    ResizableBoxShape();
    void SetHalfExtents(const btVector3& halfExtents);
};

// A convex hull that is recomputed in place when its mesh changes: the hull computer's output and
// the shape's points keep their storage, so a rebuild (a voxel group after every hit) allocates
// nothing once they have seen the largest mesh.
class RebuildableHullShape final : public btConvexHullShape {
public:
    // False (the shape unchanged) when the points span no volume.
    bool SetPoints(std::span<const glm::vec3> points);

private:
    btConvexHullComputer computer;
};

// The collider's shape at the given scale (of its object); null when it has none (an empty mesh).
std::unique_ptr<btCollisionShape> BuildShape(const Collider& collider, glm::vec3 scale);
// Resizes `shape` for a new scale or new dimensions, and recomputes a hull in place for new
// vertices; false when it must be rebuilt instead (a hull whose new vertices span no volume).
bool ResizeShape(btCollisionShape& shape, const Collider& collider, glm::vec3 scale, bool verticesChanged);
// The collider's centre offset, in its object's unrotated space, with the scale applied.
glm::vec3 ScaledCenter(const Collider& collider, glm::vec3 scale);
// The pose of the shape itself: the object's pose moved by the scaled centre.
btTransform ShapePose(const Collider& collider, const Trs& objectPose);

struct MassPart {
    float volume = 0.0f;
    glm::vec3 centre{0.0f};         // in the frame objectPose is given in
    glm::vec3 inertiaPerKg{0.0f};   // diagonal in that frame's axes, about the part's own centre
};
MassPart MassOf(const Collider& collider, const Trs& objectPose);

// The local bounding box of the collider at its object's scale (centre offset included).
void LocalBounds(const Collider& collider, glm::vec3 scale, glm::vec3& min, glm::vec3& max);

}  // namespace zemba::physics_detail
