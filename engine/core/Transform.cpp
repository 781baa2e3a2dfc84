/*
 * Stores each pose relative to its parent and derives the world matrix and rotation on demand.
 * Setters write the local values and mark the subtree dirty; the first world read afterwards
 * refreshes the chain of dirty ancestors and then this transform. World-space setters convert into
 * the parent's space first, so the local pose stays the single source of truth. Reparenting also
 * carries the scene and the active state down from the new parent.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"

namespace zemba {
namespace {
constexpr glm::vec3 FORWARD{0.0f, 0.0f, 1.0f};
constexpr glm::vec3 RIGHT{1.0f, 0.0f, 0.0f};
constexpr glm::vec3 UP{0.0f, 1.0f, 0.0f};

// Scaling the rotation's columns equals translation * rotation * scale: a point is scaled first,
// then turned, then moved.
glm::mat4 Trs(glm::vec3 p, glm::quat q, glm::vec3 s) {
    glm::mat4 m = glm::mat4_cast(q);
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = glm::vec4(p, 1.0f);
    return m;
}
}  // namespace

void Transform::MarkDirty() {
    // Stamped before the early return, so a change to an already dirty transform still shows in
    // LastChange.
    changedAt = ++changeCount;
    // Dirty descendants are guaranteed by the invariant, so the walk can stop here; repeated
    // setters between two reads cost no further traversal.
    if (dirty) return;
    dirty = true;
    for (Transform* c : children) c->MarkDirty();
}

void Transform::Refresh() const {
    if (!dirty) return;
    glm::mat4 local = Trs(localPos, localRot, localScl);
    if (parentTransform) {
        // Asking the parent for its matrix refreshes it first, up to the root if need be. This
        // transform therefore turns clean only after everything above it has, which keeps the
        // dirty invariant.
        world = parentTransform->localToWorldMatrix() * local;
        worldRot = glm::normalize(parentTransform->rotation() * localRot);
    } else {
        world = local;
        worldRot = localRot;
    }
    dirty = false;
}

std::uint64_t Transform::LastChange() const {
    // A dirty child is not marked again when its parent moves, so the answer comes from above.
    std::uint64_t latest = 0;
    // If this transform last changed at 3 and its parent at 7, the answer is 7.
    for (const Transform* t = this; t; t = t->parentTransform) latest = std::max(latest, t->changedAt);
    return latest;
}

// ---- hierarchy ----

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parentTransform) return;
    // IsChildOf counts the transform itself, so this also refuses making it its own parent. A
    // cycle would leave the upward walks without an end.
    if (newParent && newParent->IsChildOf(this)) {
        ZEMBA_ASSERT(false, "a transform cannot become a child of its own descendant");
        return;
    }
    // The world pose has to be read while the old parent is still linked; after the relinking it
    // would come out relative to the new one.
    glm::vec3 p = position();
    glm::quat q = rotation();
    glm::vec3 s = lossyScale();
    if (parentTransform) std::erase(parentTransform->children, this);
    parentTransform = newParent;
    if (newParent) {
        newParent->children.push_back(this);
        // An object joins the scene of its new parent, so it lives and dies with it. Recursive rather
        // than through a work list, so that pooled objects changing parents allocate nothing.
        auto joinScene = [](auto& self, Transform& t, int scene) -> void {
            t.gameObject().scene = scene;
            for (Transform* c : t.children) self(self, *c, scene);
        };
        joinScene(joinScene, *this, newParent->gameObject().sceneHandle());
    }
    // Needed even when the local pose is kept, since the same local values now give a different
    // world pose.
    MarkDirty();
    if (worldPositionStays) {
        SetPositionAndRotation(p, q);
        glm::vec3 ps = newParent ? newParent->lossyScale() : glm::vec3(1.0f);
        // Divides the new parent's scale out per axis: world scale 6 under a parent of scale 2
        // becomes local 3. An axis where the parent is 0 takes the world value, avoiding a
        // division by zero.
        SetLocalScale(glm::vec3(ps.x != 0 ? s.x / ps.x : s.x, ps.y != 0 ? s.y / ps.y : s.y, ps.z != 0 ? s.z / ps.z : s.z));
    }
    GameObject& go = gameObject();
    // A root has nothing above it to switch it off, hence true without a parent.
    go.RefreshHierarchyActive(newParent ? newParent->gameObject().activeInHierarchy() : true);
}

int Transform::GetSiblingIndex() const {
    if (!parentTransform) return 0;
    auto& sib = parentTransform->children;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parentTransform) return;
    auto& sib = parentTransform->children;
    std::erase(sib, this);
    // Clamped after the removal, so the size is the last valid slot: with three children, index 9
    // becomes 2. Order does not affect the pose, so nothing is marked dirty.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parentTransform) t = t->parentTransform;
    return t;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parentTransform)
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::Find(std::string_view childName) const {
    for (Transform* c : children)
        if (c->gameObject().name() == childName) return c;
    return nullptr;
}

// ---- local pose ----

void Transform::SetLocalPosition(glm::vec3 p) {
    localPos = p;
    MarkDirty();
}
void Transform::SetLocalRotation(glm::quat q) {
    localRot = glm::normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(glm::vec3 s) {
    localScl = s;
    MarkDirty();
}
void Transform::SetLocalPositionAndRotation(glm::vec3 p, glm::quat q) {
    localPos = p;
    localRot = glm::normalize(q);
    MarkDirty();
}

// ---- world pose ----

glm::vec3 Transform::position() const {
    Refresh();
    return glm::vec3(world[3]);
}
glm::quat Transform::rotation() const {
    Refresh();
    return worldRot;
}
glm::vec3 Transform::lossyScale() const {
    // A per-axis product that ignores rotations, so it is only approximate when a turned child
    // sits under a non-uniformly scaled parent.
    glm::vec3 s = localScl;
    for (const Transform* t = parentTransform; t; t = t->parentTransform) s *= t->localScl;
    return s;
}

void Transform::SetPosition(glm::vec3 p) {
    localPos = parentTransform ? glm::vec3(glm::inverse(parentTransform->localToWorldMatrix()) * glm::vec4(p, 1.0f)) : p;
    MarkDirty();
}
void Transform::SetRotation(glm::quat q) {
    // World rotation is parent * local, so the parent's inverse goes on the left.
    localRot = glm::normalize(parentTransform ? glm::inverse(parentTransform->rotation()) * q : q);
    MarkDirty();
}
void Transform::SetPositionAndRotation(glm::vec3 p, glm::quat q) {
    SetPosition(p);
    SetRotation(q);
}

glm::vec3 Transform::forward() const { return rotation() * FORWARD; }
glm::vec3 Transform::right() const { return rotation() * RIGHT; }
glm::vec3 Transform::up() const { return rotation() * UP; }

const glm::mat4& Transform::localToWorldMatrix() const {
    Refresh();
    return world;
}
glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
glm::vec3 Transform::TransformPoint(glm::vec3 p) const { return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f)); }
glm::vec3 Transform::InverseTransformPoint(glm::vec3 p) const { return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f)); }
glm::vec3 Transform::TransformDirection(glm::vec3 d) const { return rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(glm::vec3 d) const { return glm::inverse(rotation()) * d; }
glm::vec3 Transform::TransformVector(glm::vec3 v) const { return glm::vec3(localToWorldMatrix() * glm::vec4(v, 0.0f)); }
glm::vec3 Transform::InverseTransformVector(glm::vec3 v) const { return glm::vec3(worldToLocalMatrix() * glm::vec4(v, 0.0f)); }

void Transform::Translate(glm::vec3 delta, Space space) {
    // Self space turns the delta by the rotation but leaves out scale, so the distance moved is in
    // world units.
    SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(glm::vec3 axis, float degrees, Space space) {
    glm::quat r = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    if (space == Space::Self)
        SetLocalRotation(localRot * r);
    else
        SetRotation(r * rotation());
}

void Transform::LookAt(glm::vec3 worldTarget, glm::vec3 worldUp) {
    glm::vec3 f = worldTarget - position();
    // A target practically at this position gives no direction, so the rotation is left as it is.
    if (glm::length(f) <= 1e-5f) return;
    f = glm::normalize(f);
    glm::vec3 r = glm::cross(worldUp, f);
    if (glm::length(r) <= 1e-5f) r = glm::cross(glm::vec3(0.0f, 0.0f, 1.0f), f);  // looking straight along up
    // Reached when both the view direction and worldUp lie along z, where the previous fallback
    // vanishes too.
    if (glm::length(r) <= 1e-5f) r = RIGHT;
    r = glm::normalize(r);
    // Forward cross right gives up, as z cross x gives y; the three columns then form a pure
    // rotation.
    glm::vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    SetRotation(glm::quat_cast(m));
}

}  // namespace zemba
