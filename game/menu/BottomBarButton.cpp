/*
 * Eases a button between its focused and authored looks. Awake records the label's text and
 * position, Start subscribes to main panel switches, each switch sets the blend targets, and
 * Update moves the blended values and writes them to the UI. A repeated switch sets the same
 * targets again, so it does no harm.
 */
#include "game/menu/BottomBarButton.h"

#include <cctype>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"

namespace zemba {
namespace {

// Upper case as the "en-US" culture has it for the bar's labels: the ASCII letters; bytes of other
// characters (UTF-8 sequences) pass through untouched.
std::string ToUpperEnUs(std::string text) {
    // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values,
    // which would be undefined behaviour.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

void BottomBarButton::Awake() {
    selfScale.Snap(1.0f);
    iconScale.Snap(1.0f);
    iconAlpha.Snap(1.0f);
    if (RichTextLabel* l = label.Get()) {
        unfocusedText = l->text();
        focusedText = ToUpperEnUs(unfocusedText);
        const glm::vec2 p = l->rectTransform().anchoredPosition();
        labelOriginalPos = glm::vec3(p, 0.0f);
    }
    labelPos.Snap(labelOriginalPos);
}

void BottomBarButton::Start() {
    subscription.Subscribe([this](MainCanvasType type) { OnCanvasSwitched(type); });
}

void BottomBarButton::OnCanvasSwitched(MainCanvasType type) {
    const bool focused = type == canvasType;
    selfScale.targetValue = focused ? FOCUSED_SCALE : 1.0f;
    iconScale.targetValue = focused ? FOCUSED_SCALE : 1.0f;
    iconAlpha.targetValue = focused ? 0.0f : 1.0f;
    labelPos.targetValue = focused ? labelOriginalPos - glm::vec3(0.0f, FOCUSED_LABEL_DROP, 0.0f) : labelOriginalPos;
    if (RichTextLabel* l = label.Get()) l->SetText(focused ? focusedText : unfocusedText);
}

void BottomBarButton::Update() {
    selfScale.Blend();
    iconScale.Blend();
    iconAlpha.Blend();
    labelPos.Blend();
    const float s = selfScale.currentValue;
    transform().SetLocalScale({s, 1.0f, 1.0f});
    if (RectTransform* icon = iconRect.Get()) icon->transform().SetLocalScale(glm::vec3(iconScale.currentValue));
    // Cancels the button's own stretch for its contents: at s = 1.5 the holder gets about 0.667,
    // and the product is 1. The test avoids dividing by zero.
    if (RectTransform* holder = holderRect.Get()) holder->transform().SetLocalScale({s > 0.0f ? 1.0f / s : 1.0f, 1.0f, 1.0f});
    // iconAlpha fades the background image, not the icon.
    if (Image* bg = bgImage.Get()) bg->SetColor({1.0f, 1.0f, 1.0f, iconAlpha.currentValue});
    if (RichTextLabel* l = label.Get()) l->rectTransform().SetAnchoredPosition(glm::vec2(labelPos.currentValue));
}

}  // namespace zemba
