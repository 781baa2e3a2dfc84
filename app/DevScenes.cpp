#include "app/DevScenes.h"

#include <nlohmann/json.hpp>

#include "engine/core/RunReport.h"
#include "engine/core/Scene.h"
#include "game/devscenes/GarageViews.h"
#include "game/devscenes/StandInAdScene.h"
#include "game/devscenes/UiTestScene.h"

namespace zemba {

void RegisterDevScenes(const std::optional<SandboxCarParts>& playerParts) {
    RunReport::AddSection("sandbox", [] { return nlohmann::ordered_json{{"hits", SandboxHitter::totalHits}}; });
    auto sandbox = [playerParts](SandboxShot shot, int taps) {
        return [=] { BuildSandboxScene(SandboxSettings{shot, taps, playerParts}); };
    };
    SceneManager::Register(DEV_SCENE_INDEX, "sandbox", sandbox(SandboxShot::None, 0));
    SceneManager::Register(DEV_SCENE_INDEX + 1, "ui-test", BuildUiTestScene);
    SceneManager::Register(DEV_SCENE_INDEX + 2, "sandbox-demo", sandbox(SandboxShot::Demo, 0));
    SceneManager::Register(DEV_SCENE_INDEX + 3, "sandbox-carved", sandbox(SandboxShot::Taps, 10));
    SceneManager::Register(DEV_SCENE_INDEX + 4, "stand-in-ad", BuildStandInAdScene);
    SceneManager::Register(DEV_SCENE_INDEX + 5, "sandbox-burst", sandbox(SandboxShot::Burst, 0));
    SceneManager::Register(DEV_SCENE_INDEX + 6, "sandbox-wreck", sandbox(SandboxShot::Wreck, 0));
    SceneManager::Register(DEV_SCENE_INDEX + 7, "sandbox-repair", sandbox(SandboxShot::Repair, 0));
    SceneManager::Register(DEV_SCENE_INDEX + 8, "car-gallery", BuildCarGalleryScene);
    const std::pair<GarageView, const char*> garageViews[] = {
        {GarageView::Vehicle, "garage-vehicle"}, {GarageView::Battle, "garage-battle"}, {GarageView::Turret, "garage-turret"},
        {GarageView::TryOn, "garage-tryon"},     {GarageView::Payout, "garage-payout"}, {GarageView::Bonus, "garage-bonus"},
        {GarageView::Upgrades, "garage-upgrades"}};
    int next = DEV_SCENE_INDEX + 20;
    for (const auto& [view, name] : garageViews) SceneManager::Register(next++, name, [view] { BuildGarageView(view); });
}

}  // namespace zemba
