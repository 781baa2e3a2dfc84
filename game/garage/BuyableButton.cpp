/*
 * Sells one item for Money or for a claimed reward, with both ways ending in PerformBuy. Awake
 * reads the stored flag and hooks up the buttons, Start finds the Money controller, and from then
 * on each reported change of Money redraws the label. The isBought flag guards every entry point,
 * so whichever way of buying comes second does nothing.
 */
#include "game/garage/BuyableButton.h"

#include <algorithm>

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

namespace zemba {

BuyableButton* BuyableButton::Build(Transform& parent, const RectLayout& layout, const Settings& settings,
                                    RewardedBuyButton* rewarded) {
    CreationBatch batch;  // the authored values are in place before the creation step reads them
    Image* face = UiBuilder::Panel("BuyButton", parent, layout, garage_ui::BUTTON, "panel");
    GameObject& go = face->gameObject();
    go.AddComponent<Button>();
    PersistentIdentifier* id = go.AddComponent<PersistentIdentifier>();
    id->identifier = settings.identifier;
    id->prependType = settings.prependType;
    id->lockIdentifier = true;
    // A narrow button (beside its rewarded twin) takes a smaller size, so "<coin> 1500" stays on one line.
    const float fontSize = std::min(layout.sizeDelta.y * 0.45f, std::max(garage_ui::MIN_LABEL, layout.sizeDelta.x * 0.28f));
    RichTextLabel* label = UiBuilder::Label("CostText", face->transform(), RectLayout::Stretch(), "", fontSize, garage_ui::TEXT);
    // The label stretches over the whole face; left as a raycast target it could take the taps
    // meant for the button.
    label->SetRaycastTarget(false);
    BuyableButton* buy = go.AddComponent<BuyableButton>();
    buy->startBought = settings.startBought;
    buy->hideAfterBought = settings.hideAfterBought;
    buy->cost = settings.cost;
    buy->costText = label;
    buy->rewardedButton = rewarded;
    return buy;
}

// Settles isBought from startBought first, then from the store, before hooking up the rewarded
// button, whose treatment depends on it. Only a stored 1 counts as bought; 0 is silently not
// bought, and another value such as 2 also warns.
void BuyableButton::Awake() {
    identifier = GetComponent<PersistentIdentifier>();
    button = GetComponent<Button>();
    storeKey = identifier ? identifier->GetIdentifier() : std::string();
    if (startBought) {
        isBought = true;
    } else if (identifier == nullptr || identifier->identifier.empty()) {
        Debug::LogWarning("BuyableButton on \"" + gameObject().name() +
                          "\" has no persistent identifier: a purchase there would not be kept.");
    } else if (Prefs::HasKey(storeKey)) {
        const int flag = Prefs::GetInt(storeKey, 0);
        isBought = flag == 1;
        if (flag != 0 && flag != 1)
            Debug::LogWarning("Preference \"" + storeKey + "\" holds " + FormatInt(flag) +
                              ", not a bought flag; reading it as not bought.");
    }
    if (button) button->onClick.Add(this, &BuyableButton::OnBuyTapped);
    // An item already bought has no use for its rewarded twin, so that is hidden instead of
    // listened to.
    if (RewardedBuyButton* rewarded = rewardedButton.Get()) {
        if (isBought)
            rewarded->gameObject().SetActive(false);
        else
            rewarded->RewardClaimedEvent.Add(this, &BuyableButton::OnRewardClaimed);
    }
}

// Draws the label after the Money lookup, since without a controller a priced item shows as
// unaffordable. An item found bought in Awake also gets its OWNED label, or is hidden, here.
void BuyableButton::Start() {
    moneyResource = ResourceManager::Find(ResourceType::Money);
    if (ResourceController* money = moneyResource.Get())
        money->ResourceChangedDelayedEvent.Add(this, &BuyableButton::OnResourceChanged);
    UpdateLabel();
}

void BuyableButton::OnDestroy() {
    if (ResourceController* money = moneyResource.Get())
        money->ResourceChangedDelayedEvent.Remove(this, &BuyableButton::OnResourceChanged);
    if (RewardedBuyButton* rewarded = rewardedButton.Get()) rewarded->RewardClaimedEvent.Remove(this, &BuyableButton::OnRewardClaimed);
}

void BuyableButton::OnResourceChanged(ResourceController*) { UpdateLabel(); }

// Ignored once bought, as the cost no longer matters and the label must stay as it is.
void BuyableButton::SetCost(int newCost) {
    if (isBought) return;
    cost = newCost;
    UpdateLabel();
}

// False for a bought item, and also until Start has found the Money controller.
bool BuyableButton::CanAfford() const {
    const ResourceController* money = moneyResource.Get();
    return !isBought && money && money->GetResource() >= cost;
}

// Being bought is tested before the cost, so a bought item with cost 0 reads OWNED and not FREE.
void BuyableButton::UpdateLabel() {
    RichTextLabel* label = costText.Get();
    if (isBought) {
        if (hideAfterBought) {
            gameObject().SetActive(false);
            return;
        }
        if (button) button->SetInteractable(false);
        if (label) label->SetText("OWNED");
        return;
    }
    if (cost <= 0) {
        if (label) label->SetText("FREE");
        return;
    }
    const ResourceController* money = moneyResource.Get();
    // Having exactly the cost is enough: at cost 1500, a balance of 1499 greys the label and
    // blocks the button, and 1500 enables both.
    const bool affordable = money && money->GetResource() >= cost;
    if (button) button->SetInteractable(affordable);
    if (label) {
        label->SetText(std::string(moneySpriteTag) + " " + FormatInt(cost));
        label->SetAlpha(affordable ? 1.0f : GREYED_ALPHA);
    }
}

void BuyableButton::OnBuyTapped() {
    if (isBought) return;
    // A free item is taken without a spend: a spend of nothing is refused.
    if (cost > 0) {
        ResourceController* money = moneyResource.Get();
        // The spend is the real check of the balance; if it is refused, nothing has changed and
        // the item stays unbought.
        if (!money || !money->TrySpendResource(cost)) return;
    }
    PerformBuy(false);
}

void BuyableButton::OnRewardClaimed(RewardedBuyButton*) {
    // A reward claimed after the item was bought with Money must not fire the bought events a
    // second time.
    if (!isBought) PerformBuy(true);
}

// Completes a purchase whose price is already settled. The flag is set before the events fire, so
// their handlers see IsBought() as true and a tap made from one of them does nothing.
void BuyableButton::PerformBuy(bool isRewarded) {
    if (RewardedBuyButton* rewarded = rewardedButton.Get()) rewarded->gameObject().SetActive(false);
    isBought = true;
    if (!startBought && !storeKey.empty()) {
        if (ResourceController* money = moneyResource.Get()) {
            // Goes through the Money controller even for a rewarded purchase, so a spend just made
            // and the flag are committed together; 1 is the value Awake reads back as bought.
            money->CommitWith(storeKey, 1);
        } else {
            Prefs::SetInt(storeKey, 1);
            Prefs::Save();
        }
    }
    // May deactivate this object when hideAfterBought is set; the events below are still sent.
    UpdateLabel();
    Haptics::PlayImpact(HapticImpact::Heavy);
    BoughtEvent.Invoke(this, isRewarded);
    StateChangedEvent.Invoke();
}

}  // namespace zemba
