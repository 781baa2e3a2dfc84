// The battle HUD's pieces as an arena scene places them: each builder makes its piece under the HUD
// canvas with its component on the piece's root, anchored so that one layout serves a phone held
// upright and a landscape desktop window (pieces hug the screen's edges and corners; sizes are in
// canvas units for a short side of HUD_SHORT_SIDE units). No HUD graphic takes pointers, so a finger
// that lands on the gauge still steers.
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "game/framework/Pooling.h"
#include "game/framework/UiBuilder.h"

namespace zemba {

class DamageDisplayer;
class EnginePowerDisplayer;
class FoeCounterDisplayer;
class Image;
class PlayerHealthDisplayer;

inline constexpr float HUD_SHORT_SIDE = 720.0f;  // canvas units across the screen's shorter side

// Screen pixels per canvas unit for a screen of that size.
float HudScaleFactor(int screenWidth, int screenHeight);
// A screen-space canvas scaled by HudScaleFactor for the current screen.
GameObject* BuildHudCanvas(const std::string& name = "BattleHud", int sortingOrder = 10);

// "DamageCounter": a floating damage number, and its pool (a data asset for the life of the process).
Prefab DamageCounterPrefab();
const PoolRecipe& DamageCounterRecipe();

// Default places of the pieces.
RectLayout SpeedGaugeLayout();   // bottom-right corner
RectLayout FoeCounterLayout();   // top centre
RectLayout SurviveBannerLayout(); // centre, a little high

// A full-canvas layer the damage numbers are placed on; build it last so they draw over the rest.
// The caller lists `counterRecipe` among the scene's pools.
DamageDisplayer* BuildDamageDisplayer(Transform& hudCanvas, const PoolRecipe& counterRecipe = DamageCounterRecipe());
// The health bar; it stays where it is built until Initialize gives it the player's car to follow.
PlayerHealthDisplayer* BuildPlayerHealthDisplayer(Transform& hudCanvas);
EnginePowerDisplayer* BuildEnginePowerDisplayer(Transform& hudCanvas, const RectLayout& layout = SpeedGaugeLayout());
FoeCounterDisplayer* BuildFoeCounterDisplayer(Transform& hudCanvas, const RectLayout& layout = FoeCounterLayout());
// The meteor shower's "SURVIVE!" banner, faded as a whole through its canvas group; inactive until
// the shower shows it.
Image* BuildSurviveBanner(Transform& hudCanvas, const RectLayout& layout = SurviveBannerLayout());

// The HUD canvas with every piece at its default place, damage numbers on top.
struct BattleHud {
    GameObject* canvas = nullptr;
    PlayerHealthDisplayer* health = nullptr;
    EnginePowerDisplayer* speedGauge = nullptr;
    FoeCounterDisplayer* foeCounter = nullptr;
    DamageDisplayer* damage = nullptr;
};
BattleHud BuildBattleHud(const PoolRecipe& counterRecipe = DamageCounterRecipe());

}  // namespace zemba
