// Graphics: the UI elements that are drawn and that pointers can hit (images, labels). A graphic has a
// colour with alpha and a raycast-target switch; the rect it covers is its object's RectTransform. What
// a back end draws is effectiveColor(): the colour with the alpha of the canvas groups above multiplied in.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace zemba {

class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    glm::vec4 color() const { return tint; }
    void SetColor(glm::vec4 value) { tint = value; }
    float alpha() const { return tint.w; }
    void SetAlpha(float value) { tint.w = value; }
    bool raycastTarget() const { return takesPointers; }
    void SetRaycastTarget(bool value) { takesPointers = value; }

    float effectiveAlpha() const;  // colour alpha times the canvas groups' alpha
    glm::vec4 effectiveColor() const;
    RectTransform& rectTransform() const;
    Canvas* canvas() const;  // root canvas, or null

    // Whether a pointer at this screen point hits this graphic: active, enabled, a raycast target, on an
    // enabled canvas, not under a group that lets pointers through, and inside its rect as drawn.
    bool Raycast(glm::vec2 screenPoint) const;

    void Awake() override;

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;

private:
    glm::vec4 tint{1.0f};
    bool takesPointers = true;
};

}  // namespace zemba
