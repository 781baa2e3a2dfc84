/*
 * Loads the duel's layout, builds the yard and its cars from it and judges the fight. The scene
 * builder goes through the shared stage, gives each opponent that has a driver its brain and
 * creates the referee after the cars. The referee subscribes to the damage event of the units it
 * finds at its start, then checks each frame until at most one is left. Its result sits in the
 * static DuelReferee::last, which outlives the scene's objects and is cleared when the next
 * referee starts.
 */
#include "game/devscenes/DuelTestScene.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "game/autopilot/Autopilot.h"
#include "game/battle/OrbitCamController.h"
#include "game/car/CarTemplates.h"
#include "game/devscenes/DevStage.h"
#include "game/framework/GameManager.h"
#include "game/vehicle/AIConfigDatabaseSO.h"
#include "game/vehicle/AIVehicleDriver.h"
#include "game/vehicle/BattleElementsManager.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {

DuelTestLayout DuelTestLayout::Load(const std::string& path) {
    DuelTestLayout layout = ContentLoader::Load<DuelTestLayout>(path);
    const std::string file = ContentLoader::Resolve(path).string();
    ArenaBuilder::CheckTiles(layout.floor, file, "floor.tileSize");
    // A layout without flee points is replaced by the in-class defaults, four corners 20 units out
    // along x and z.
    if (layout.fleePoints.empty()) {
        ContentLoader::Warn(file, "fleePoints", "holds no point", "using the default flee points");
        layout.fleePoints = DuelTestLayout{}.fleePoints;
    }
    return layout;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] the referee

void DuelReferee::Start() {
    last = DuelScore{};
    startTime = Time::time();
    // Entries and last.cars grow together, so one index means the same car in both. The listener
    // captures that index and not a pointer, because a later push_back may move the elements.
    // Units that appear after this loop are not scored.
    for (VehicleUnit* unit : GameObject::FindObjectsOfType<VehicleUnit>()) {
        const std::size_t index = entries.size();
        last.cars.push_back({unit->gameObject().name(), 0, unit->currentHP});
        entries.push_back({unit, unit->VehicleUnitDamagedEvent.Add([index](VehicleUnit*, CollisionDamage) {
                               ++last.cars[index].hitsTaken;
                           })});
    }
}

// A listener left behind would keep adding hits to `last`, under an index that may stand for
// another car once the next fight has reset it. Units already gone are skipped.
void DuelReferee::OnDestroy() {
    for (const Entry& e : entries)
        if (VehicleUnit* unit = e.unit.Get()) unit->VehicleUnitDamagedEvent.Remove(e.damaged);
}

void DuelReferee::Update() {
    if (last.decided) return;
    // Counted before the level check, so frames that pass while the level is inactive are
    // included.
    ++frames;
    const GameManager* game = GameManager::instance();
    if (!game || !game->isLevelActive) return;
    int alive = 0;
    const VehicleUnit* survivor = nullptr;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const VehicleUnit* unit = entries[i].unit.Get();
        // A car whose object is gone scores 0 health. The values are final on the deciding frame,
        // since later updates return at the top.
        last.cars[i].hp = unit ? unit->currentHP : 0.0f;
        if (unit && unit->IsValid()) {
            ++alive;
            survivor = unit;
        }
    }
    // With three cars, 3 or 2 alive means the fight goes on, 1 names the winner and 0 leaves the
    // name empty. If only one car could be spawned, the first active frame decides.
    if (alive > 1) return;
    last.decided = true;
    last.winner = survivor ? survivor->gameObject().name() : std::string();
    last.frames = frames;
    last.seconds = Time::time() - startTime;
    Autopilot::ReportFightOver();
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] the scene

void BuildDuelTestScene(DuelShot shot) {
    DuelTestLayout layout = DuelTestLayout::Load();
    if (shot == DuelShot::InFlight) {
        layout.camera = layout.shotCamera;
        // Spot 0 is the player's and spot i belongs to opponent i - 1, so two opponents use spots
        // 0 to 2. Surplus spots are ignored, and a car without a spot keeps its normal place.
        for (std::size_t i = 0; i < layout.shotSpots.size() && i <= layout.opponents.size(); ++i) {
            SandboxCar& car = i == 0 ? layout.player : layout.opponents[i - 1].car;
            car.position = layout.shotSpots[i].position;
            car.yaw = layout.shotSpots[i].yaw;
        }
    }
    CarTemplates::Register();
    BattleElementsManager* registry = nullptr;
    Camera* camera = BuildDevStage(layout.floor, layout.walls, layout.blocks, layout.sun, layout.camera, &registry);
    auto* orbit = camera->gameObject().AddComponent<OrbitCamController>();
    orbit->horizontal = layout.camera.horizontal;
    orbit->vertical = layout.camera.vertical;
    orbit->zoom = layout.camera.zoom;
    orbit->smoothness = layout.camera.smoothness;

    GameObject* flee = GameObject::Create("FleePoints");
    for (std::size_t i = 0; i < layout.fleePoints.size(); ++i)
        GameObject::Create("FleePoint " + std::to_string(i + 1), &flee->transform())->transform().SetPosition(layout.fleePoints[i]);
    if (registry) registry->fleePointsParent = &flee->transform();

    if (GameObject* car = SpawnCar(layout.player, DuelTestLayout::FILE, "Player Car", "player")) DressPlayerCar(*car);
    const AIConfigDatabaseSO brains = AIConfigDatabaseSO::Load();
    for (std::size_t i = 0; i < layout.opponents.size(); ++i) {
        const DuelOpponent& o = layout.opponents[i];
        const std::string field = "opponents[" + std::to_string(i) + "].car";
        GameObject* car = SpawnCar(o.car, DuelTestLayout::FILE, "Opponent " + std::to_string(i + 1), field);
        // An opponent that failed to spawn, or has no computer driver, is passed over and the
        // scene is built without it.
        if (AIVehicleDriver* driver = car ? car->GetComponent<AIVehicleDriver>() : nullptr)
            brains.ConfigureDriver(*driver, o.aiBrainIndex);
    }

    BuildDrivingHud("<color=#ffd23f>DUEL TEST</color>\n<size=24>the autopilot against two computer drivers</size>");
    // Created after the cars, since its Start collects the units that exist by then.
    GameObject::Create("DuelReferee")->AddComponent<DuelReferee>();
    // Whatever the command line says, the player's car here is the autopilot's (a replay's fingers aside).
    Autopilot::Ensure({});
}

}  // namespace zemba
