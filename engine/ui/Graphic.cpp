/*
 * Combines a graphic's own colour and switches with the canvas groups and the root canvas above
 * it, looked up afresh on each call.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace zemba {

void Graphic::Awake() { RectTransform::Require(gameObject()); }

RectTransform& Graphic::rectTransform() const { return RectTransform::Require(gameObject()); }

Canvas* Graphic::canvas() const { return rectTransform().canvas(); }

float Graphic::effectiveAlpha() const { return tint.w * CanvasGroup::GroupAlpha(gameObject()); }

glm::vec4 Graphic::effectiveColor() const {
    glm::vec4 c = tint;
    // Only w is replaced; the colour channels are not premultiplied by the alpha.
    c.w = effectiveAlpha();
    return c;
}

bool Graphic::Raycast(glm::vec2 screenPoint) const {
    if (!takesPointers || !isActiveAndEnabled()) return false;
    const Canvas* c = canvas();
    // The corner computation comes last, after the tests that can reject the pointer without it.
    if (!c || !c->isActiveAndEnabled() || !CanvasGroup::AllowsRaycasts(gameObject())) return false;
    return rectTransform().ContainsScreenPoint(screenPoint);
}

}  // namespace zemba
