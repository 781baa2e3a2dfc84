/*
 * Turns panel switches into a vertical slide. Awake seeds the blend from the rect's authored
 * position, Start subscribes and snaps the panel out of sight, and from then on a switch only
 * moves the target, while Update blends towards it and writes the result to the rect.
 */
#include "game/menu/MainPanelSlider.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace zemba {

void MainPanelSlider::Awake() {
    isVisible = false;
    rect = &RectTransform::Require(gameObject());
    const glm::vec2 p = rect->anchoredPosition();
    position.Snap(glm::vec3(p, 0.0f));
}

void MainPanelSlider::Start() {
    subscription.Subscribe([this](MainCanvasType type) { OnCanvasSwitched(type); });
    Hide(false);
}

// With pivot y 0, height 1080 and padding 24 this gives -1104, so the top edge rests at -24.
float MainPanelSlider::HiddenHeight() const { return -((1.0f - rect->pivot().y) * rect->height() + hidePadding); }

void MainPanelSlider::Show() { position.targetValue = {rect->anchoredPosition().x, heightOffset, 0.0f}; }

void MainPanelSlider::Hide(bool animate) {
    position.targetValue = {rect->anchoredPosition().x, HiddenHeight(), 0.0f};
    if (!animate) {
        position.currentValue = position.targetValue;
        rect->SetAnchoredPosition(glm::vec2(position.currentValue));
    }
}

void MainPanelSlider::OnCanvasSwitched(MainCanvasType type) {
    const bool visible = type == canvasType;
    if (visible && isVisible) return;
    isVisible = visible;
    if (visible) Show();
    else Hide();
}

void MainPanelSlider::Update() {
    position.Blend();
    rect->SetAnchoredPosition(glm::vec2(position.currentValue));
}

}  // namespace zemba
