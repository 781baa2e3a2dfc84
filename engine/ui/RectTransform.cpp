/*
 * Computes UI rectangles from anchors, pivot and size, and keeps the Transform's local x and y in
 * step with them. Sizes are not stored: rect() climbs the chain of parent rects on each call. The
 * anchored position is not stored either; it is the local position minus laidReference, the anchor
 * point it was last measured against. Setters that move the anchor point therefore read the
 * anchored position first, then change the layout, recompute the reference, write the position
 * back and go down to the children. Screen queries start from world positions and the root canvas.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

namespace zemba {

// The laid fields are left out on purpose of the copy: laidValid starts false, so the clone
// measures its own pose against its own parent at first use.
RectTransform::RectTransform(const RectTransform& other)
    : Clonable<RectTransform>(other), minAnchor(other.minAnchor), maxAnchor(other.maxAnchor),
      pivotPoint(other.pivotPoint), delta(other.delta) {}

RectTransform& RectTransform::Require(GameObject& object) {
    if (auto* rt = object.GetComponent<RectTransform>()) return *rt;
    return *object.AddComponent<RectTransform>();
}

void RectTransform::Awake() {
    ZEMBA_ASSERT(GetComponent<RectTransform>() == this,
                 "an object has one RectTransform: add it before graphics and canvases, or use RectTransform::Require");
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] geometry

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform().parent();
    return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

glm::vec2 RectTransform::ParentSize() const {
    const RectTransform* p = parentRect();
    return p ? p->rect().size() : glm::vec2(0.0f);
}

Rect RectTransform::rect() const {
    // With anchors 0 and 1 on an axis, a parent size of 800 and a delta of -20, the size is 780.
    // With equal anchors the delta alone is the size.
    const glm::vec2 size = (maxAnchor - minAnchor) * ParentSize() + delta;
    return Rect{-pivotPoint.x * size.x, -pivotPoint.y * size.y, size.x, size.y};
}

glm::vec2 RectTransform::ComputeAnchorReference() const {
    const RectTransform* p = parentRect();
    if (!p) return glm::vec2(0.0f);
    const Rect pr = p->rect();
    // For a parent 200 wide with pivot 0.5, anchors 0 and 0.5 and an own pivot of 0.5, x is -100 +
    // 200 * 0.25 = -50.
    return pr.min() + pr.size() * (minAnchor + (maxAnchor - minAnchor) * pivotPoint);
}

ObjectId RectTransform::ParentId() const {
    const Transform* parent = transform().parent();
    return parent ? parent->GetInstanceId() : ObjectId{};
}

void RectTransform::EnsureLaid() const {
    if (laidValid && laidParent == ParentId()) return;
    // First look, or re-parented on the Transform: the pose is the truth, read it against the new anchors.
    laidReference = ComputeAnchorReference();
    laidParent = ParentId();
    laidValid = true;
}

void RectTransform::SetLocalXY(glm::vec2 xy) {
    const glm::vec3 p = transform().localPosition();
    // Carries z over, and leaves the Transform untouched when x and y already match.
    if (p.x != xy.x || p.y != xy.y) transform().SetLocalPosition({xy.x, xy.y, p.z});
}

glm::vec2 RectTransform::anchoredPosition() const {
    EnsureLaid();
    return glm::vec2(transform().localPosition()) - laidReference;
}

void RectTransform::SetAnchoredPosition(glm::vec2 value) {
    EnsureLaid();
    SetLocalXY(laidReference + value);
}

void RectTransform::Relayout() {
    if (laidValid && laidParent == ParentId()) {
        // Has to be taken against the old reference, before the next line replaces it. If the
        // reference moves from 100 to 150, a local x of 120 keeps its offset of 20 and becomes
        // 170.
        const glm::vec2 ap = glm::vec2(transform().localPosition()) - laidReference;
        laidReference = ComputeAnchorReference();
        SetLocalXY(laidReference + ap);
    } else {
        // The old reference belongs to another parent or was never set, so the position stays and
        // only its reading changes.
        EnsureLaid();
    }
    RelayoutChildren();
}

void RectTransform::RelayoutChildren() {
    Transform& t = transform();
    for (int i = 0; i < t.childCount(); ++i)
        if (auto* child = t.GetChild(i)->gameObject().GetComponent<RectTransform>()) child->Relayout();
}

void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    if (min == minAnchor && max == maxAnchor) return;
    // Read while the old anchors are still in place; the call also refreshes a stale reference,
    // which needs them too.
    const glm::vec2 ap = anchoredPosition();
    minAnchor = min;
    maxAnchor = max;
    laidReference = ComputeAnchorReference();
    SetLocalXY(laidReference + ap);
    RelayoutChildren();
}
void RectTransform::SetAnchorMin(glm::vec2 value) { SetAnchors(value, maxAnchor); }
void RectTransform::SetAnchorMax(glm::vec2 value) { SetAnchors(minAnchor, value); }

void RectTransform::SetPivot(glm::vec2 value) {
    if (value == pivotPoint) return;
    const glm::vec2 ap = anchoredPosition();
    pivotPoint = value;
    // The pivot shifts the reference only where the two anchors differ, but it always moves the
    // origin of this rect, so the children are laid out again.
    laidReference = ComputeAnchorReference();
    SetLocalXY(laidReference + ap);
    RelayoutChildren();
}

void RectTransform::SetSizeDelta(glm::vec2 value) {
    if (value == delta) return;
    delta = value;
    // The anchor reference does not depend on the delta, so this rect's own position stays and
    // only the children need a new layout.
    RelayoutChildren();
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
    const int a = static_cast<int>(axis);
    glm::vec2 d = delta;
    // Solves the size formula for the delta: anchors 0 and 1, a parent size of 800 and a wanted
    // size of 300 give -500.
    d[a] = size - (maxAnchor[a] - minAnchor[a]) * ParentSize()[a];
    SetSizeDelta(d);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] pose and screen space

float RectTransform::localAngle() const {
    const glm::quat q = transform().localRotation();
    // The angle about z of the rotation's effect on local x (exact for pure z rotations).
    const glm::vec3 x = q * glm::vec3(1.0f, 0.0f, 0.0f);
    return glm::degrees(std::atan2(x.y, x.x));
}

void RectTransform::SetLocalAngle(float degrees) {
    transform().SetLocalRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f)));
}

void RectTransform::GetWorldCorners(std::array<glm::vec3, 4>& out) const {
    const Rect r = rect();
    const glm::mat4& m = transform().localToWorldMatrix();
    const glm::vec2 lo = r.min(), hi = r.max();
    const glm::vec2 local[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
    for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = glm::vec3(m * glm::vec4(local[i], 0.0f, 1.0f));
}

bool RectTransform::GetScreenCorners(std::array<glm::vec2, 4>& out) const {
    const Canvas* c = canvas();
    if (!c) return false;
    std::array<glm::vec3, 4> world;
    GetWorldCorners(world);
    if (c->renderMode() == RenderMode::ScreenSpaceOverlay) {
        for (std::size_t i = 0; i < 4; ++i) out[i] = glm::vec2(world[i]);
        return true;
    }
    const Camera* cam = c->eventCamera();
    if (!cam) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        const glm::vec3 s = cam->WorldToScreenPoint(world[i]);
        // One corner at or behind the camera plane fails the whole rect, since its projection
        // would not give a usable quad. The entries of out written so far are then meaningless.
        if (s.z <= 0.0f) return false;
        out[i] = glm::vec2(s);
    }
    return true;
}

glm::vec3 RectTransform::screenPosition() const {
    const glm::vec3 world = transform().position();
    const Canvas* c = canvas();
    if (!c || c->renderMode() == RenderMode::ScreenSpaceOverlay) return {world.x, world.y, 0.0f};
    const Camera* cam = c->eventCamera();
    // Without a camera the world x and y are returned with z = 0, so the caller gets no sign of
    // failure, unlike in GetScreenCorners.
    return cam ? cam->WorldToScreenPoint(world) : glm::vec3(world.x, world.y, 0.0f);
}

bool RectTransform::ContainsScreenPoint(glm::vec2 p) const {
    std::array<glm::vec2, 4> q;
    if (!GetScreenCorners(q)) return false;
    // Inside a convex quad: on the same side of all four edges (either winding; a mirrored scale flips it).
    float sign = 0.0f;
    for (std::size_t i = 0; i < 4; ++i) {
        const glm::vec2 a = q[i], b = q[(i + 1) % 4];
        // The sign tells the side of the edge: from (0, 0) to (0, 10), the point (5, 5) gives -50,
        // and (-5, 5) gives 50.
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (cross == 0.0f) continue;  // on an edge counts as inside
        if (sign == 0.0f)
            sign = cross;
        else if ((cross > 0.0f) != (sign > 0.0f))
            return false;
    }
    // A collapsed rect has no inside.
    const glm::vec2 e1 = q[1] - q[0], e2 = q[3] - q[0];
    // Points on the line of a collapsed rect give zero for all four edges and pass the loop, so
    // the area is tested as well.
    return std::fabs(e1.x * e2.y - e1.y * e2.x) > 0.0f;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] hierarchy

void RectTransform::SetParent(Transform* parent, bool worldPositionStays) {
    if (worldPositionStays) {
        transform().SetParent(parent, true);
        // The parent id has changed, so this reads the kept pose against the new parent's anchor
        // point.
        EnsureLaid();
        return;
    }
    // Must be read before the Transform moves, while the old parent still defines the reference.
    const glm::vec2 ap = anchoredPosition();
    transform().SetParent(parent, false);
    laidValid = false;
    EnsureLaid();
    SetLocalXY(laidReference + ap);
}

Canvas* RectTransform::canvas() const {
    Canvas* found = nullptr;
    // Goes on to the root instead of stopping at the first hit, so the topmost canvas wins over
    // nested ones.
    for (Transform* t = &transform(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) found = c;
    return found;
}

}  // namespace zemba
