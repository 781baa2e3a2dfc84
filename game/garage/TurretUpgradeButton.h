// The upgrade button on a turret card: hidden until the turret is unlocked (bought on the card's buy
// button, paid or rewarded, which sets level 0), then it raises the level one step at a time for the
// price of the current level in the turret's configuration, up to the last level ("MAX"). An upgrade
// rebuilds the preview car with its effects and sends "turretUpgraded:{turret}:{level}"
// ("turretUpgraded:Sniper:2"). While the card's turret is not unlocked the button sets the buy
// button's price to the configuration's unlock cost.
//
// The level is saved before the spent count is committed, so a killed game keeps the upgrade rather
// than the money without it. A turret whose buy button is owned always has at least level 0: a level
// file lost or damaged after a purchase never asks the player to pay for the turret again. Taps that
// arrive together (the same frame or the next) upgrade once.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/garage/GarageUiStyle.h"
#include "game/garage/TapGuard.h"
#include "game/turret/TurretConfiguration.h"

namespace zemba {

class BuyableButton;
class Button;
class ResourceController;
class RichTextLabel;
class Transform;
struct RectLayout;

class TurretUpgradeButton : public Component {
public:
    static constexpr const char* moneySpriteTag = garage_ui::MONEY_SPRITE_TAG;
    static constexpr float GREYED_ALPHA = 0.75f;

    // ---- authored ----
    const TurretConfigurationDatabaseSO* turretDatabase = &TurretConfigurationDatabaseSO::Shared();
    Ref<RichTextLabel> costText;
    // The car preview (an IPartPreview) rebuilt after an upgrade.
    Ref<Component> preview;

    // The button in `layout` under `parent` (the card, beside its buy button).
    static TurretUpgradeButton* Build(Transform& parent, const RectLayout& layout, Component* preview);

    TurretType Type() const { return type; }
    // The price of the next step at `level`: the unlock cost at -1, the level's upgrade cost below the
    // last level, -1 at the last level.
    int GetUpgradeCost(int level) const;
    void OnUpgradeTapped();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Routine SetUp();
    void UpdateLabel();
    void OnUnlocked(BuyableButton* buy, bool isRewarded);
    void OnResourceChanged(ResourceController* changed);
    int CurrentLevel() const;

    TurretType type = TurretType::MachineGun;  // the card's turret
    Ref<ResourceController> resource;
    Ref<BuyableButton> buyButton;  // the card's buy (unlock) button
    Button* button = nullptr;      // on this object
    TapGuard tapGuard;
};

}  // namespace zemba
