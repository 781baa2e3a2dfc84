// Build index 1: the garage. The preview car on its turntable in a small garage hall, the three shots
// the panels switch between, and the menu for a phone held upright (in a landscape window the panels
// stay a phone-wide column at the right): the bottom bar, the vehicle panel with the chassis, bumper and
// tire cards, the battle panel with the next level, the stat upgrade rows and the battle button, and
// the turret panel with the turret cards and their upgrades; over them the Money counter, the currency
// bonus, the settings and sound buttons, the badges, and the payout popup that credits the last battle.
#pragma once

#include <array>

#include "game/garage/GarageBuilder.h"
#include "game/menu/MenuBuilder.h"

namespace zemba {

class CarPreviewManager;
class CurrencyRewarder;
class MainMenuInitializer;
class ResourceManager;
class ShopCosmeticsManager;
class TurretUpgradeManager;
class UpgradeManager;
struct BattlePanel;

// What the garage is made of, for what is added on top of it (the tutorials) and for its tests.
struct GarageScene {
    GameObject* canvas = nullptr;
    GarageMenu menu;
    ShopTabs tabs;
    CarPreviewManager* preview = nullptr;
    ResourceManager* money = nullptr;
    CurrencyRewarder* bonus = nullptr;
    ShopCosmeticsManager* shop = nullptr;
    TurretUpgradeManager* turretUpgrades = nullptr;
    UpgradeManager* statUpgrades = nullptr;
    GameObject* battleButton = nullptr;
    BattlePanel battle;
    std::array<ShopCardPieces<TurretType>, 5> turretCards{};
    MainMenuInitializer* startup = nullptr;
};

// The garage, showing `starting` first. Build it inside the scene's creation batch.
GarageScene BuildGarage(MainCanvasType starting = MainCanvasType::Vehicle);
void BuildGarageScene();
// A garage is on show and takes taps: the buttons of its starting panel are interactable.
bool GarageTakesTaps();

}  // namespace zemba
