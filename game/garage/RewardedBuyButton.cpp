/*
 * Turns a tap into a request for a rewarded ad and raises RewardClaimedEvent if the answer is a
 * success. Awake connects the Button to OnTapped, and waitingForAd spans the time from request to
 * answer.
 */
#include "game/garage/RewardedBuyButton.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "game/framework/UiBuilder.h"
#include "game/garage/GarageUiStyle.h"
#include "game/monetization/AdsManager.h"

namespace zemba {

RewardedBuyButton* RewardedBuyButton::Build(Transform& parent, const RectLayout& layout, const std::string& text) {
    Image* face = UiBuilder::Panel("RewardedButton", parent, layout, garage_ui::REWARDED, "panel");
    // Added before RewardedBuyButton, whose Awake looks for it on the same object.
    face->gameObject().AddComponent<Button>();
    const float h = layout.sizeDelta.y;
    UiBuilder::Panel("AdIcon", face->transform(), {{0.0f, 0.5f}, {0.0f, 0.5f}, {h * 0.6f, h * 0.6f}, {h * 0.45f, 0}}, garage_ui::INK,
                     "icon_star")
        ->SetRaycastTarget(false);
    RichTextLabel* label = UiBuilder::Label("Label", face->transform(), {{0, 0}, {1, 1}, {-h * 0.8f, 0}, {h * 0.4f, 0}}, text,
                                            h * 0.45f, garage_ui::INK);
    label->SetRaycastTarget(false);
    return face->gameObject().AddComponent<RewardedBuyButton>();
}

void RewardedBuyButton::Awake() {
    button = GetComponent<Button>();
    if (button) button->onClick.Add(this, &RewardedBuyButton::OnTapped);
}

void RewardedBuyButton::OnTapped() {
    if (waitingForAd || !tapGuard.Take()) return;
    // Set before ShowAd, because an answer given inside that call clears it; set afterwards, it
    // would stay true and block later taps.
    waitingForAd = true;
    // The answer may come at once (no ads manager) or frames later, when this button may be gone.
    AdsManager::ShowAd(AdType::Rewarded, [self = Ref<RewardedBuyButton>(this)](AdResult result) {
        if (!self) return;
        // Cleared for every result, so a failed ad can be asked for again.
        self->waitingForAd = false;
        if (result == AdResult::Success) self->RewardClaimedEvent.Invoke(self.Get());
    });
}

}  // namespace zemba
