// The garage's one way of selling an item: a cost in Money, a bought flag kept for ever under the
// button's PersistentIdentifier (int 1 = bought), a label that reads "OWNED", "FREE" or the cost beside
// the coin, greying while the player cannot pay, and an optional rewarded button beside it that buys
// the item for a watched advertisement. A purchase commits the spent count and the bought flag in one
// preference transaction, so a crash keeps both or neither. A bought item is never charged again, so
// taps that arrive together buy once.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/framework/PersistentIdentifier.h"
#include "game/garage/GarageUiStyle.h"
#include "game/garage/IAffordable.h"

namespace zemba {

class Button;
class ResourceController;
class RewardedBuyButton;
class RichTextLabel;
class Transform;
struct RectLayout;

class BuyableButton : public Component, public IAffordable {
public:
    static constexpr const char* moneySpriteTag = garage_ui::MONEY_SPRITE_TAG;
    static constexpr float GREYED_ALPHA = 0.75f;

    Event<BuyableButton*, bool> BoughtEvent;  // (the button, isRewarded), once

    bool startBought = false;      // authored: owned from the start; nothing is read or stored
    bool hideAfterBought = false;  // authored: once bought the button's object is deactivated
    int cost = 0;                  // authored, or SetCost
    Ref<RichTextLabel> costText;   // authored
    Ref<RewardedBuyButton> rewardedButton;  // authored, optional

    struct Settings {
        std::string identifier{};  // the ten letters of its PersistentIdentifier
        PersistentIdentifier::PrependType prependType = PersistentIdentifier::PrependType::None;
        int cost = 0;
        bool startBought = false;
        bool hideAfterBought = false;
    };
    // The button in `layout` under `parent`, with its label and identifier; `rewarded` (built beside it
    // with RewardedBuyButton::Build) is its rewarded alternative.
    static BuyableButton* Build(Transform& parent, const RectLayout& layout, const Settings& settings,
                                RewardedBuyButton* rewarded = nullptr);

    void SetCost(int newCost);
    bool IsBought() const { return isBought; }
    bool CanAfford() const override;
    void OnBuyTapped();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void UpdateLabel();
    void OnRewardClaimed(RewardedBuyButton* source);
    void OnResourceChanged(ResourceController* resource);
    void PerformBuy(bool isRewarded);

    bool isBought = false;
    Button* button = nullptr;                      // on this object
    PersistentIdentifier* identifier = nullptr;    // on this object
    Ref<ResourceController> moneyResource;
    std::string storeKey;
};

}  // namespace zemba
