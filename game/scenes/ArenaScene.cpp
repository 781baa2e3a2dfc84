/*
 * Turns an arena's layout file into a running scene by creating its objects in code.
 * BuildArenaScene loads the layout once and hands it to one builder after another: light and
 * camera, the arena, the pools, the battle, the screens. The builders share the layout and the
 * instances that the components make reachable, and no variables besides. The player's car isn't
 * known while they run, so OnArenaReady is added to the set-up's event and connects the HUD and
 * the camera to it later.
 */
#include "game/scenes/ArenaScene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PrefabRegistry.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiEventSystem.h"
#include "game/battle/ArenaBuilder.h"
#include "game/battle/ArenaInitializer.h"
#include "game/battle/ArenaLayout.h"
#include "game/battle/BattleFlowUi.h"
#include "game/battle/BattleHud.h"
#include "game/battle/BattleReport.h"
#include "game/battle/EnginePowerDisplayer.h"
#include "game/battle/LevelDatabaseSO.h"
#include "game/battle/MeteorManager.h"
#include "game/battle/MeteorShowerTrigger.h"
#include "game/battle/MeteorTemplate.h"
#include "game/battle/OrbitCamController.h"
#include "game/battle/OrbitCamTarget.h"
#include "game/battle/PlayerDamageDisplayer.h"
#include "game/battle/PlayerHealthDisplayer.h"
#include "game/battle/TargetIndicators.h"
#include "game/car/CarTemplates.h"
#include "game/framework/CameraManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/Pooling.h"
#include "game/framework/UiBuilder.h"
#include "game/input/InputManager.h"
#include "game/input/TouchSurface.h"
#include "game/menu/MenuBuilder.h"
#include "game/rendering/AmbianceManager.h"
#include "game/tutorial/TutorialBuilder.h"
#include "game/vehicle/BattleElementsManager.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleUnit.h"
#include "game/voxel/PropTemplates.h"

namespace zemba {
namespace {

glm::quat Yaw(float degrees) { return Math::AngleAxis(degrees, Math::WORLD_UP); }

// Children of one parent at the given places, for the set-up's spawn points and the flee points.
Transform& Points(const std::string& name, const std::vector<ArenaPoint>& points) {
    GameObject* parent = GameObject::Create(name);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The index goes into the name, so three places under Spawn Point become Spawn Point 0, 1
        // and 2, in the order of the list.
        GameObject* point = GameObject::Create(name + " " + std::to_string(i), &parent->transform());
        point->transform().SetPositionAndRotation(points[i].position, Yaw(points[i].yaw));
    }
    // An empty list still gives a parent, only one without children, so callers can take its
    // address without a check.
    return parent->transform();
}

void BuildLook(const ArenaLayout& layout) {
    auto* ambiance = GameObject::Create("Ambiance")->AddComponent<AmbianceManager>();
    const ArenaAmbiance& a = layout.ambiance;
    ambiance->shadowColor = a.shadowColor;
    ambiance->shadeColor = a.shadeColor;
    ambiance->horizonColor = a.horizonColor;
    ambiance->skyColor = a.skyColor;
    ambiance->fogColor = a.fogColor;
    ambiance->linearFogStart = a.linearFogStart;
    ambiance->linearFogDepth = a.linearFogDepth;

    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetRotation(Math::EulerToQuat(layout.sun.rotation));
    auto* light = sun->AddComponent<DirectionalLight>();
    light->color = layout.sun.color;
    light->intensity = layout.sun.intensity;
}

// The main camera with the follow rig; until the player's car exists it looks at the first spawn
// point from where the rig will hang.
void BuildCamera(const ArenaLayout& layout) {
    GameObject* camObject = GameObject::Create("Main Camera");
    Camera* camera = camObject->AddComponent<Camera>();
    camera->fieldOfView = layout.camera.fieldOfView;
    camera->farClipPlane = layout.camera.farClipPlane;
    Camera::SetMain(camera);
    GameObject::Create("CameraManager")->AddComponent<CameraManager>()->mainCam = camera;
    auto* orbit = camObject->AddComponent<OrbitCamController>();
    orbit->horizontal = layout.camera.horizontal;
    orbit->vertical = layout.camera.vertical;
    orbit->zoom = layout.camera.zoom;
    orbit->smoothness = layout.camera.smoothness;
    // A layout without spawn points starts from a default ArenaPoint, since front() on an empty
    // vector is undefined.
    const ArenaPoint start = layout.spawnPoints.empty() ? ArenaPoint{} : layout.spawnPoints.front();
    // Only x and z come from the spawn point: the focus is one unit above height 0 whatever the
    // point's own height.
    const glm::vec3 focus = glm::vec3(start.position.x, 0.0f, start.position.z) + glm::vec3(0.0f, 1.0f, 0.0f);
    // The rig's horizontal angle is added to the spawn yaw, so the view turns with the start
    // direction. With yaw 0, horizontal 180, vertical 30 and zoom 10 the offset is about (0, 5,
    // -8.66): above the focus and on its -z side.
    const float h = glm::radians(start.yaw + layout.camera.horizontal), v = glm::radians(layout.camera.vertical);
    const glm::vec3 eye = focus + layout.camera.zoom * glm::vec3(std::sin(h) * std::cos(v), std::sin(v), std::cos(h) * std::cos(v));
    // The zoom must not be 0: eye and focus would coincide, and normalizing the zero vector
    // between them divides by zero.
    camObject->transform().SetPositionAndRotation(eye, Math::LookRotation(glm::normalize(focus - eye)));
}

void BuildArena(const ArenaLayout& layout) {
    PropTemplates::Register();
    ArenaBuilder::Floor(layout.floor);
    ArenaBuilder::Walls(layout.floor.halfSize, layout.walls);
    for (const ArenaBlock& block : layout.blocks) ArenaBuilder::Block(block);
    for (std::size_t i = 0; i < layout.props.size(); ++i) {
        const ArenaProp& p = layout.props[i];
        // The layout's source and a path such as props[3].prop go along with the name, to tell
        // where it stands in the file. A name without a prefab is passed over and the remaining
        // props are still placed.
        if (const Prefab* prop = PrefabRegistry::Find(p.prop, layout.source, "props[" + std::to_string(i) + "].prop"))
            Instantiate(*prop, p.position, Yaw(p.yaw));
    }
}

// Every recipe the scene's pieces take from, each once.
void BuildPools(bool meteors) {
    // Recipes are compared by address and the first of each keeps its place: A, B, A, C becomes A,
    // B, C. Two separate recipes with equal contents would both stay.
    std::vector<const PoolRecipe*> recipes = CarTemplates::PoolRecipes();
    recipes.push_back(&DamageCounterRecipe());
    recipes.push_back(&TargetArrowRecipe());
    // Goes with the MeteorManager that BuildScreens makes under the same layout flag; the two
    // conditions have to change together.
    if (meteors) recipes.push_back(&MeteorRecipe());
    std::vector<const PoolRecipe*> once;
    for (const PoolRecipe* r : recipes)
        if (std::find(once.begin(), once.end(), r) == once.end()) once.push_back(r);
    GameObject::Create("Pools")->AddComponent<PoolingManager>()->poolRecipes = std::move(once);
}

// What the set-up's ready event hands the rest of the scene: the HUD and the camera learn which car
// is the player's, and the meteors the running level's settings.
void OnArenaReady(const ArenaCars& cars) {
    // Comes before the player check, so the meteors get the level's settings even when the
    // player's reference is empty.
    if (MeteorManager* meteors = MeteorManager::instance())
        if (const ArenaInitializer* arena = ArenaInitializer::instance()) meteors->levelMeteorConfig = arena->config.levelData.meteorConfig;
    // With an empty reference there is nothing to follow or display, and the HUD and the camera
    // stay unconnected.
    VehicleUnit* player = cars.player.Get();
    if (!player) return;
    GameObject& car = player->gameObject();
    // Added only when missing, so a second ready event for the same car doesn't leave it with two.
    if (!car.GetComponent<PlayerDamageDisplayer>()) car.AddComponent<PlayerDamageDisplayer>();
    if (PlayerHealthDisplayer* health = PlayerHealthDisplayer::instance()) health->Initialize(player);
    if (EnginePowerDisplayer* gauge = EnginePowerDisplayer::instance()) gauge->Initialize(cars.playerController.Get());
    if (OrbitCamController* orbit = OrbitCamController::instance()) {
        auto* target = car.GetComponent<OrbitCamTarget>();
        // A target the car already carries is used as it is; only a car without one gets a new
        // one.
        orbit->SetTarget(target ? target : car.AddComponent<OrbitCamTarget>());
    }
}

void BuildBattle(const ArenaSceneEntry& entry, const ArenaLayout& layout) {
    const LevelDatabaseSO& levels = LevelDatabaseSO::Shared();
    auto* registry = GameObject::Create("BattleElementsManager")->AddComponent<BattleElementsManager>();
    std::vector<ArenaPoint> flee;
    // Flee points are plain positions in the layout, so they take yaw 0 to pass through Points.
    for (const glm::vec3& p : layout.fleePoints) flee.push_back({p, 0.0f});
    registry->fleePointsParent = &Points("Flee Point", flee);

    auto* arena = GameObject::Create("ArenaInitializer")->AddComponent<ArenaInitializer>();
    arena->levelDatabase = levels;
    arena->aiConfigDatabase = AIConfigDatabaseSO::Load();
    arena->config = ArenaInitializer::DefaultConfigFor(entry.buildIndex, levels);
    arena->spawnPointsParent = &Points("Spawn Point", layout.spawnPoints);
    // The handler captures nothing and finds the HUD, the camera and the meteors through their
    // instances when the event fires, so BuildScreens can create its pieces after this line.
    arena->ArenaReadyEvent.Add(OnArenaReady);

    GameObject::Create("BattleReport")->AddComponent<BattleReport>()->arenaName = entry.name;
}

void BuildScreens(const ArenaLayout& layout) {
    GameObject::Create("EventSystem")->AddComponent<UiEventSystem>();
    // Below every other canvas: a drag anywhere the HUD leaves free steers.
    GameObject* touch = UiBuilder::ScreenCanvas("TouchCanvas", 0);
    UiBuilder::Panel("TouchSurface", touch->transform(), RectLayout::Stretch(), {0, 0, 0, 0})->gameObject().AddComponent<TouchSurface>();

    // The arrows under the HUD's own pieces, so the gauge and the damage numbers read over them.
    BuildTargetIndicatorManager();
    // Order 9 lies between the touch canvas at 0 and the battle flow canvas at 20.
    BuildTargetTrackerManager(BuildHudCanvas("ArrowCanvas", 9)->transform());
    const BattleHud hud = BuildBattleHud();
    TutorialBuilder::BuildArenaDragHint(hud.canvas->transform());
    // Without meteors neither the manager nor the trigger is made, which is why OnArenaReady
    // checks for the instance first.
    if (layout.meteors.enabled) {
        MeteorManager* meteors = BuildMeteorManager(hud.canvas->transform());
        meteors->duelShadeColor = layout.meteors.duelShadeColor;
        GameObject::Create("MeteorShowerTrigger")->AddComponent<MeteorShowerTrigger>()->delay = layout.meteors.delay;
    }

    GameObject* flow = BuildHudCanvas("BattleFlowCanvas", 20);
    BattleFlowUi::Countdown(flow->transform());
    BattleFlowUi::RespawnPanel(flow->transform());
    BattleFlowUi::ResultsScreen(flow->transform(), layout.showRetryOnFail);
    MenuBuilder::BuildPauseOverlay();
    MenuBuilder::BuildBattleMusic(nullptr);
}

}  // namespace

void BuildArenaScene(const ArenaSceneEntry& entry) {
    // Loaded before the first object is created and held to the end of the function, since each
    // builder below takes its data from it.
    const ArenaLayout layout = ArenaLayout::Load(entry.file, entry.buildIndex, LevelDatabaseSO::Shared());
    // Declared after the layout, so when the function ends the batch is destroyed first, with the
    // layout still there and the fields that the builders set after each AddComponent filled in.
    CreationBatch batch;
    GameObject::Create("GameManager")->AddComponent<GameManager>();
    GameObject::Create("InputManager")->AddComponent<InputManager>()->frameDeltaSmoothing = 0.1f;
    BuildLook(layout);
    BuildCamera(layout);
    BuildArena(layout);
    BuildPools(layout.meteors.enabled);
    BuildBattle(entry, layout);
    BuildScreens(layout);
}

}  // namespace zemba
