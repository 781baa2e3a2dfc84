// One stat upgrade track: the button raises its kind's level by one for the next price on its list, or
// for free through its rewarded button, until the list is used up ("MAX"). The level is stored under
// "n_" + the kind's name + "level" ("n_Speedlevel"), in one commit with the spent count; a stored level
// outside 0..the list's length reads as the nearest end. What a level changes in play is read through
// UpgradeManager by other code. Taps that arrive together (the same frame or the next) upgrade once.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/garage/GarageUiStyle.h"
#include "game/garage/IAffordable.h"
#include "game/garage/ResourceType.h"
#include "game/garage/TapGuard.h"
#include "game/garage/UpgradeType.h"

namespace zemba {

class Button;
class ResourceController;
class RewardedBuyButton;
class RichTextLabel;
class Transform;
struct RectLayout;

class UpgradeButton : public Component, public IAffordable {
public:
    static constexpr const char* coinSpriteText = garage_ui::MONEY_SPRITE_TAG;
    static constexpr float GREYED_ALPHA = 0.75f;

    UpgradeType upgradeType = UpgradeType::Speed;       // authored
    ResourceType resourceType = ResourceType::Money;    // authored
    std::vector<int> costs;                             // authored: costs[i] takes level i to i + 1
    Ref<RichTextLabel> costText;                        // authored
    Ref<RewardedBuyButton> rewardedButton;              // authored, required

    Event<int> UpgradeLeveledUpEvent;  // the new level, after each level-up

    // The paid button in `layout` under `parent`, with its rewarded button at its right.
    static UpgradeButton* Build(Transform& parent, const RectLayout& layout, UpgradeType type, std::vector<int> costs);

    int GetUpgradeLevel() const { return upgradeLevel; }
    int MaxLevel() const { return static_cast<int>(costs.size()); }
    const std::string& SaveName() const { return saveName; }
    bool CanAfford() const override;
    void OnPaidUpgradeTapped();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void UpdateVisualState();
    void OnResourceChanged(ResourceController* changed);
    void OnRewardClaimed(RewardedBuyButton* source);
    void PerformLevelUp();

    std::string saveName;
    int upgradeLevel = 0;
    Ref<ResourceController> resource;
    Button* button = nullptr;  // on this object
    bool spending = false;     // a paid upgrade is under way: its spend does not redraw
    TapGuard tapGuard;
};

}  // namespace zemba
