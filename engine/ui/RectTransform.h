// Rectangles of the UI: each UI object carries a RectTransform beside its Transform. Layout values
// (anchors, pivot, size, anchored position) live here; the pose lives in the Transform as for any
// object. The RectTransform drives the Transform's local x and y: setting the anchored position, the
// anchors, or resizing a parent rewrites the local position, and moving the Transform directly (a tween,
// SetPosition to a screen point) is read back as a new anchored position. Local z, rotation and scale
// are the Transform's own and are left alone.
//
// Geometry, in the parent rect's local space (origin at the parent's pivot, units = canvas units):
//   size             = (anchorMax - anchorMin) * parentSize + sizeDelta
//   pivot position   = parentMin + parentSize * lerp(anchorMin, anchorMax, pivot) + anchoredPosition
// where parentMin = -parentPivot * parentSize. Without a parent rect (a canvas root), parentSize is 0.
// A screen-space canvas puts its root at the screen centre scaled by its scale factor, so world
// positions under it are screen pixels (origin bottom-left, y up): SetPosition(screenPoint) places an
// element at that pixel. Rotation about the screen normal is a rotation about local z; a positive angle
// turns counter-clockwise on screen.
#pragma once

#include <array>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace zemba {

class Canvas;
class Transform;

enum class RectAxis { Horizontal = 0, Vertical = 1 };

// An axis-aligned rectangle: min corner and size.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

class RectTransform : public Clonable<RectTransform> {
public:
    RectTransform() = default;
    RectTransform(const RectTransform& other);  // same layout values; the pose comes from the Transform copy

    // The object's RectTransform, added if it has none.
    static RectTransform& Require(GameObject& object);
    void Awake() override;  // asserts that the object has no other RectTransform

    glm::vec2 anchorMin() const { return minAnchor; }
    glm::vec2 anchorMax() const { return maxAnchor; }
    glm::vec2 pivot() const { return pivotPoint; }
    glm::vec2 sizeDelta() const { return delta; }
    glm::vec2 anchoredPosition() const;
    // Changing anchors or pivot keeps the anchored position (the rect moves with its anchor point).
    void SetAnchorMin(glm::vec2 value);
    void SetAnchorMax(glm::vec2 value);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 value);
    void SetSizeDelta(glm::vec2 value);
    void SetAnchoredPosition(glm::vec2 value);

    // In this rect's own local space: origin at the pivot.
    Rect rect() const;
    float width() const { return rect().width; }
    float height() const { return rect().height; }
    // Sets the rect's width or height to `size`, keeping the anchors (adjusts sizeDelta).
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);

    // Rotation about the screen normal (local z), degrees, counter-clockwise on screen.
    float localAngle() const;
    void SetLocalAngle(float degrees);

    // Corners in world space, in the order bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(std::array<glm::vec3, 4>& out) const;
    // The same corners in screen pixels (origin bottom-left): the world corners for a screen-space
    // canvas; projected by the canvas's camera (or the main camera) for a world-space one. Returns false
    // when they cannot be projected (no canvas, no camera, or a corner behind the camera).
    bool GetScreenCorners(std::array<glm::vec2, 4>& out) const;
    // The pivot in screen pixels; z = 0 on a screen-space canvas, the view depth on a world-space one.
    glm::vec3 screenPosition() const;
    // True if the screen point lies inside the rect as it appears on screen (rotation and scale included).
    bool ContainsScreenPoint(glm::vec2 screenPoint) const;

    // Re-parent under another rect (or any transform). worldPositionStays keeps the element where it is
    // on screen; otherwise it keeps its anchored position, now relative to the new parent.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    RectTransform* parentRect() const;
    Canvas* canvas() const;  // the root canvas this element belongs to, or null

private:
    glm::vec2 ParentSize() const;
    glm::vec2 ComputeAnchorReference() const;
    void EnsureLaid() const;
    ObjectId ParentId() const;
    // Re-anchors this rect after a change of its parent's size or pivot, then its children.
    void Relayout();
    void RelayoutChildren();
    void SetLocalXY(glm::vec2 xy);

    glm::vec2 minAnchor{0.5f, 0.5f};
    glm::vec2 maxAnchor{0.5f, 0.5f};
    glm::vec2 pivotPoint{0.5f, 0.5f};
    glm::vec2 delta{100.0f, 100.0f};

    // The anchor reference point the Transform's local position was last laid against, and the parent it
    // was computed for; a parent change made on the Transform directly is seen here and re-read. The
    // parent is kept by id: a new parent built where a destroyed one lay in memory is another parent.
    mutable glm::vec2 laidReference{0.0f};
    mutable ObjectId laidParent;
    mutable bool laidValid = false;
};

}  // namespace zemba
