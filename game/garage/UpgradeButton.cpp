/*
 * Runs one upgrade track from tap or reward to stored level. A paid tap passes the level limit,
 * the tap guard and the spend, while a reward passes only the limit; both then meet in
 * PerformLevelUp, which stores the new level, redraws and tells the listeners. The level doubles
 * as the index of the next price, so each read of the price list is preceded by a test against
 * MaxLevel. Awake reads the level before Start draws it.
 */
#include "game/garage/UpgradeButton.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/haptics/Haptics.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "game/framework/UiBuilder.h"
#include "game/garage/ResourceManager.h"
#include "game/garage/RewardedBuyButton.h"
#include "game/garage/StoredValues.h"
#include "game/monetization/AdsEventManager.h"
#include "game/monetization/Analytics.h"

namespace zemba {

UpgradeButton* UpgradeButton::Build(Transform& parent, const RectLayout& layout, UpgradeType type, std::vector<int> costs) {
    CreationBatch batch;
    const std::string kind(UpgradeTypeName(type));
    GameObject* row = UiBuilder::Rect(kind + "Upgrade", parent, layout);
    const float h = layout.sizeDelta.y;
    // The face stretches over the row less 1.15 of its height, and the shift by half of that keeps
    // its left edge in place. In a row 100 high this frees 115 at the right: 100 for the square
    // rewarded button and 15 as the gap.
    Image* face = UiBuilder::Panel(kind + "UpgradeButton", row->transform(), {{0, 0}, {1, 1}, {-h * 1.15f, 0}, {-h * 0.575f, 0}},
                                   garage_ui::BUTTON, "panel");
    face->gameObject().AddComponent<Button>();
    RichTextLabel* label = UiBuilder::Label("CostText", face->transform(), RectLayout::Stretch(), "", h * 0.45f, garage_ui::TEXT);
    // The label covers the whole face, so it must not catch the taps meant for the button.
    label->SetRaycastTarget(false);
    RewardedBuyButton* rewarded = RewardedBuyButton::Build(row->transform(), {{1, 0.5f}, {1, 0.5f}, {h, h}, {-h * 0.5f, 0}}, "");
    UpgradeButton* upgrade = face->gameObject().AddComponent<UpgradeButton>();
    // Awake builds the storage key from the type and takes the upper bound from the costs, so both
    // must be set before it runs.
    upgrade->upgradeType = type;
    upgrade->costs = std::move(costs);
    upgrade->costText = label;
    upgrade->rewardedButton = rewarded;
    return upgrade;
}

void UpgradeButton::Awake() {
    saveName = "n_" + std::string(UpgradeTypeName(upgradeType)) + "level";
    // With an empty price list the range is 0..0 and the track starts out at its end.
    upgradeLevel = StoredValues::ReadInt(saveName, 0, 0, MaxLevel());
    button = GetComponent<Button>();
    if (RewardedBuyButton* rewarded = rewardedButton.Get())
        rewarded->RewardClaimedEvent.Add(this, &UpgradeButton::OnRewardClaimed);
    else
        Debug::LogWarning("UpgradeButton on \"" + gameObject().name() + "\" has no rewarded button: it upgrades for currency only.");
}

void UpgradeButton::Start() {
    resource = ResourceManager::Find(resourceType);
    if (button) button->onClick.Add(this, &UpgradeButton::OnPaidUpgradeTapped);
    if (ResourceController* r = resource.Get()) r->ResourceChangedEvent.Add(this, &UpgradeButton::OnResourceChanged);
    UpdateVisualState();
}

void UpgradeButton::OnDestroy() {
    if (ResourceController* r = resource.Get()) r->ResourceChangedEvent.Remove(this, &UpgradeButton::OnResourceChanged);
    if (RewardedBuyButton* rewarded = rewardedButton.Get()) rewarded->RewardClaimedEvent.Remove(this, &UpgradeButton::OnRewardClaimed);
}

void UpgradeButton::OnResourceChanged(ResourceController*) {
    // During a spend the level is still the old one. With costs 100 and 250 and a balance of 120,
    // a redraw at that point would show the price 100 greyed at a balance of 20; PerformLevelUp
    // draws the new price instead.
    if (!spending) UpdateVisualState();
}

bool UpgradeButton::CanAfford() const {
    const ResourceController* r = resource.Get();
    // The level test stands first because the list has no price at MaxLevel.
    return upgradeLevel < MaxLevel() && r && r->GetResource() >= costs[static_cast<std::size_t>(upgradeLevel)];
}

void UpgradeButton::UpdateVisualState() {
    RichTextLabel* label = costText.Get();
    bool interactable = false;
    if (upgradeLevel < MaxLevel()) {
        const int price = costs[static_cast<std::size_t>(upgradeLevel)];
        const ResourceController* r = resource.Get();
        interactable = r && r->GetResource() >= price;
        if (label) label->SetText(std::string(coinSpriteText) + " " + FormatInt(price));
    } else {
        if (label) label->SetText("MAX");
        // Hidden for good: the level only rises, and nothing here shows the rewarded button again.
        if (RewardedBuyButton* rewarded = rewardedButton.Get()) rewarded->gameObject().SetActive(false);
    }
    if (button) button->SetInteractable(interactable);
    if (label) label->SetAlpha(interactable ? 1.0f : GREYED_ALPHA);
}

void UpgradeButton::OnPaidUpgradeTapped() {
    // The limit comes before the guard, so a tap at the last level does not reach Take.
    if (upgradeLevel >= MaxLevel() || !tapGuard.Take()) return;
    const int price = costs[static_cast<std::size_t>(upgradeLevel)];
    ResourceController* r = resource.Get();
    spending = true;
    // A free step is taken without a spend: a spend of nothing is refused.
    const bool paid = price <= 0 || (r && r->TrySpendResource(price));
    spending = false;
    if (!paid) return;
    PerformLevelUp();
    // The level has been raised by now, so a step from 1 to 2 logs
    // "partUpgraded:Speed:2:withCurrency".
    Analytics::LogEvent("partUpgraded:" + std::string(UpgradeTypeName(upgradeType)) + ":" + FormatInt(upgradeLevel) + ":withCurrency");
}

void UpgradeButton::OnRewardClaimed(RewardedBuyButton*) {
    // A claim arrives through its own event, not through the paid tap, so it needs its own limit
    // test before the level is raised.
    if (upgradeLevel >= MaxLevel()) return;
    PerformLevelUp();
    const std::string kind(UpgradeTypeName(upgradeType));
    Analytics::LogEvent("partUpgraded:" + kind + ":" + FormatInt(upgradeLevel) + ":withRewarded");
    // The key carries no level, so all rewarded steps of one kind register under the same name.
    AdsEventManager::RegisterFirstRewarded("partUpgraded:" + kind);
}

// Callers must have checked the limit, as the level is raised without a test. It is stored before
// the events go out, so listeners run with the new level already handed to storage.
void UpgradeButton::PerformLevelUp() {
    ++upgradeLevel;
    Haptics::PlayImpact(HapticImpact::Heavy);
    if (ResourceController* r = resource.Get()) {
        r->CommitWith(saveName, upgradeLevel);
    } else {
        // Without a resource there is no spent count to commit with, yet a free or rewarded step
        // must still be kept.
        Prefs::SetInt(saveName, upgradeLevel);
        Prefs::Save();
    }
    UpdateVisualState();
    UpgradeLeveledUpEvent.Invoke(upgradeLevel);
    StateChangedEvent.Invoke();
}

}  // namespace zemba
