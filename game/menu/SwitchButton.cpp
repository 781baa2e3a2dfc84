/*
 * Restyles a shop tab button whenever the switcher reports a tab. Awake finds the image, label and
 * rect, then SetUp, run from Start, adds the click handler, subscribes and draws the starting tab.
 */
#include "game/menu/SwitchButton.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"

namespace zemba {

void ShopCanvasSwitchButton::Awake() {
    image = GetComponent<Image>();
    rect = GetComponent<RectTransform>();
    std::vector<RichTextLabel*> labels;
    GetComponentsInChildren(labels, true);
    label = labels.empty() ? nullptr : labels.front();
}

void ShopCanvasSwitchButton::SetUp() {
    BaseSwitchButton::SetUp();
    BaseCanvasSwitcher<ShopCanvasType>* s = subscription.Subscribe([this](ShopCanvasType type) { ApplyTab(type); });
    // With no switcher returned there is no starting tab to show, and the authored look stays.
    if (s) ApplyTab(s->startingCanvas);
}

void ShopCanvasSwitchButton::ApplyTab(ShopCanvasType type) {
    const bool chosen = type == targetCanvas;
    if (image) image->SetSprite(chosen ? activeSprite : deactiveSprite);
    if (label) label->SetColor(chosen ? activeLabelColor : inactiveLabelColor);
    // With the default sizes the chosen tab is 120 high and the others 100.
    if (rect) rect->SetSizeWithCurrentAnchors(RectAxis::Vertical, chosen ? sizes.y : sizes.x);
}

}  // namespace zemba
