/*
 * Assembles the garage's menu, shop and economy pieces on one canvas and lays the tutorials over
 * them. BuildTutorialGarage makes the pieces first, then passes the finished ones to the tutorials
 * as targets. BuildTutorialScene stores the done keys before building that garage, then adds a
 * follower that clicks whatever a tutorial hand points at, so the steps advance without a player.
 * The drag hint scene shares the sky backdrop but has a HUD canvas of its own.
 */
#include "game/devscenes/TutorialScene.h"

#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEventSystem.h"
#include "game/battle/BattleHud.h"
#include "game/devscenes/UiTestScene.h"
#include "game/garage/CurrencyRewarder.h"
#include "game/garage/GarageEconomy.h"
#include "game/garage/ResourceController.h"
#include "game/garage/ResourceManager.h"
#include "game/garage/ShopCatalogue.h"
#include "game/tutorial/GarageTutorials.h"
#include "game/tutorial/TutorialHand.h"

namespace zemba {
namespace {

constexpr int STEP_FRAMES = 30;  // between two taps: the panels and hands settle

// Follows the tutorial hands as a player would: every STEP_FRAMES frames it taps what the shown hand
// points at, `taps` times.
class TutorialHandFollower : public Component {
public:
    int taps = 0;
    void Update() override {
        // The test on taps comes first, so the frame count stands still once no taps are left.
        // With taps at 2 and a hand shown throughout, the clicks fall on the 30th and 60th
        // updates.
        if (taps <= 0 || ++frames < STEP_FRAMES) return;
        frames = 0;
        for (TutorialHand* hand : GameObject::FindObjectsOfType<TutorialHand>()) {
            RectTransform* target = hand->target();
            if (!target) continue;
            std::array<glm::vec2, 4> corners{};
            // The corners are read from the layout, which may be out of date after a panel has
            // just opened or moved.
            Canvas::ForceUpdateCanvases();
            if (!target->GetScreenCorners(corners)) continue;
            // Corners 0 and 2 are opposite, so their mean is the target's middle: (100, 200) and
            // (300, 260) give (200, 230).
            if (UiEventSystem* events = UiEventSystem::current()) events->Click((corners[0] + corners[2]) * 0.5f);
            --taps;
            // One tap per turn: the click may change which hand is shown, so the list is searched
            // afresh next time.
            return;
        }
    }

private:
    int frames = 0;
};

}  // namespace

TutorialGarage BuildTutorialGarage(Component* preview, int startingMoney) {
    CreationBatch batch;
    TutorialGarage g;
    g.canvas = MenuBuilder::Canvas("Garage Canvas", 0);
    g.menu = MenuBuilder::BuildGarageMenu(*g.canvas, MainCanvasType::Battle);
    // The tabs go inside the Vehicle panel, so the menu must exist by now. Pages 0, 1 and 2 take
    // the chassis, bumper and tire cards below.
    g.tabs = MenuBuilder::BuildShopTabs(*g.menu.panels[static_cast<std::size_t>(MainCanvasType::Vehicle)].content);
    const ShopCatalogue& catalogue = ShopCatalogue::Shared();
    const GarageEconomy& economy = GarageEconomy::Shared();
    ResourceManager* resources = GarageBuilder::BuildCurrencyCounter(g.canvas->transform(), startingMoney);
    g.money = resources->GetComponentInChildren<ResourceController>(true);
    GarageBuilder::BuildTurretUpgrades();
    GarageBuilder::BuildCardRow<ChassisType>(*g.tabs.pages[0], preview, catalogue, economy);
    GarageBuilder::BuildCardRow<BumperType>(*g.tabs.pages[1], preview, catalogue, economy);
    GarageBuilder::BuildCardRow<TireType>(*g.tabs.pages[2], preview, catalogue, economy);
    g.turretCards = GarageBuilder::BuildCardRow<TurretType>(*g.menu.panels[static_cast<std::size_t>(MainCanvasType::Turret)].content,
                                                            preview, catalogue, economy);
    g.battle = GarageBuilder::BuildBattlePanel(*g.menu.panels[static_cast<std::size_t>(MainCanvasType::Battle)].content, preview);
    GarageBuilder::BuildShop(*g.canvas, preview);
    CurrencyRewarder* bonus = CurrencyRewarder::Build(g.canvas->transform(), {{1.0f, 1.0f}, {1.0f, 1.0f}, {420.0f, 150.0f}, {-230.0f, -90.0f}},
                                                      CurrencyBonusSettings{}, {0.0f, 0.6f, 0.0f});
    g.rewardPanel = &bonus->gameObject();
    // Comes last because its targets are the pieces stored in g above.
    g.tutorials = TutorialBuilder::BuildGarageTutorials(
        GarageTutorialTargets::From(g.menu, g.tabs, g.battle, g.turretCards, g.rewardPanel));
    return g;
}

void BuildTutorialScene(TutorialShot shot) {
    // The earlier tutorials done, this one and the later ones not: the visit it shows.
    const char* keys[] = {FirstTutorial::doneKey, SecondTutorial::doneKey, ThirdTutorial::doneKey};
    // With visit 2, i = 0 stores 1, while i = 1 and i = 2 store 0. The zeros are written too,
    // replacing whatever an earlier run left in the preferences.
    for (int i = 0; i < 3; ++i) Prefs::SetInt(keys[i], i + 1 < shot.visit ? 1 : 0);
    Prefs::Save();
    GameObject::Create("EventSystem")->AddComponent<UiEventSystem>();
    BuildSkyBackdrop();
    BuildTutorialGarage(nullptr, 40);
    GameObject::Create("TutorialHandFollower")->AddComponent<TutorialHandFollower>()->taps = shot.taps;
}

void BuildDragHintScene() {
    BuildSkyBackdrop();
    GameObject* hud = BuildHudCanvas("HUD", 10);
    TutorialBuilder::BuildArenaDragHint(hud->transform());
}

}  // namespace zemba
