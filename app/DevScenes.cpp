/*
 * Fills the scene table with the development scenes, each a build function under an index and a
 * name, and adds the "sandbox" and "duel" sections to the run report. The indices are offsets from
 * DEV_SCENE_INDEX in one unbroken row: 0 to 11 written out, 12 to 21 counted through the tutorial,
 * 22 and 23 for the duel, 24 to 30 counted through the garage views. The build functions hold
 * copies of their settings, so they do not depend on this call's locals.
 */
#include "app/DevScenes.h"

#include <nlohmann/json.hpp>

#include "engine/core/RunReport.h"
#include "engine/core/Scene.h"
#include "game/devscenes/ArenaShots.h"
#include "game/devscenes/DuelTestScene.h"
#include "game/devscenes/GarageViews.h"
#include "game/devscenes/StandInAdScene.h"
#include "game/devscenes/TutorialScene.h"
#include "game/devscenes/UiTestScene.h"

namespace zemba {

void RegisterDevScenes(const std::optional<SandboxCarParts>& playerParts) {
    // The hit count is read when the section is called, not here, so the report shows the total at
    // that moment.
    RunReport::AddSection("sandbox", [] { return nlohmann::ordered_json{{"hits", SandboxHitter::totalHits}}; });
    // Makes a build function for one sandbox variant. The parts are captured by value since
    // playerParts is a reference that may be gone by the time the scene is built.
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
    // The inner capture copies the arena entry itself, although it arrives as a reference.
    auto arena = [](const ArenaSceneEntry& entry, ArenaShot shot) { return [=] { BuildArenaShotScene(entry, shot); }; };
    SceneManager::Register(DEV_SCENE_INDEX + 9, "arena-victory", arena(ARENA_SCENES[0], ArenaShot::Victory));
    SceneManager::Register(DEV_SCENE_INDEX + 10, "arena-respawn", arena(ARENA_SCENES[1], ArenaShot::Respawn));
    SceneManager::Register(DEV_SCENE_INDEX + 11, "arena-meteors", arena(ARENA_SCENES[2], ArenaShot::Meteors));
    // Each tutorial step with its hand and message: the visit, then the hands followed so far.
    const struct {
        const char* name;
        TutorialShot shot;
    } tutorialSteps[] = {{"tutorial-1", {1, 0}},  {"tutorial-2a", {2, 0}}, {"tutorial-2b", {2, 1}},
                         {"tutorial-2c", {2, 2}}, {"tutorial-2d", {2, 3}}, {"tutorial-3a", {3, 0}},
                         {"tutorial-3b", {3, 1}}, {"tutorial-3c", {3, 2}}, {"tutorial-3d", {3, 3}}};
    // The nine steps take offsets 12 to 20 and "tutorial-drag" the next, 21. A tenth step would
    // push it onto 22, which "duel-test" uses, so the later offsets must move along with this
    // list.
    int index = DEV_SCENE_INDEX + 12;
    for (const auto& step : tutorialSteps)
        SceneManager::Register(index++, step.name, [shot = step.shot] { BuildTutorialScene(shot); });
    SceneManager::Register(index, "tutorial-drag", BuildDragHintScene);
    SceneManager::Register(DEV_SCENE_INDEX + 22, "duel-test", [] { BuildDuelTestScene(DuelShot::None); });
    SceneManager::Register(DEV_SCENE_INDEX + 23, "duel-test-shot", [] { BuildDuelTestScene(DuelShot::InFlight); });
    RunReport::AddSection("duel", [] {
        const DuelScore& score = DuelReferee::last;
        // Made an array explicitly, so a score without cars is reported as an empty list and not
        // as null.
        nlohmann::ordered_json cars = nlohmann::ordered_json::array();
        for (const DuelCarScore& car : score.cars)
            cars.push_back({{"name", car.name}, {"hitsTaken", car.hitsTaken}, {"hp", car.hp}});
        return nlohmann::ordered_json{{"decided", score.decided}, {"winner", score.winner}, {"frames", score.frames},
                                      {"seconds", score.seconds}, {"cars", cars}};
    });
    const std::pair<GarageView, const char*> garageViews[] = {
        {GarageView::Vehicle, "garage-vehicle"}, {GarageView::Battle, "garage-battle"}, {GarageView::Turret, "garage-turret"},
        {GarageView::TryOn, "garage-tryon"},     {GarageView::Payout, "garage-payout"}, {GarageView::Bonus, "garage-bonus"},
        {GarageView::Upgrades, "garage-upgrades"}};
    // Offsets follow the array's order, from 24 for "garage-vehicle" to 30 for "garage-upgrades";
    // a view inserted in the middle shifts the index of those after it.
    int next = DEV_SCENE_INDEX + 24;
    for (const auto& [view, name] : garageViews) SceneManager::Register(next++, name, [view] { BuildGarageView(view); });
}

}  // namespace zemba
