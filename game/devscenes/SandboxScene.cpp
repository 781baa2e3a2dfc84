#include "game/devscenes/SandboxScene.h"

#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/PrefabRegistry.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/random/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UiEventSystem.h"
#include "game/battle/ArenaBuilder.h"
#include "game/battle/OrbitCamController.h"
#include "game/battle/OrbitCamTarget.h"
#include "game/car/CarAssembly.h"
#include "game/car/CarEffectTemplates.h"
#include "game/devscenes/SandboxLayout.h"
#include "game/framework/CameraManager.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/framework/GameManager.h"
#include "game/framework/GameStarter.h"
#include "game/framework/Pooling.h"
#include "game/framework/UiBuilder.h"
#include "game/input/InputManager.h"
#include "game/input/JoystickManager.h"
#include "game/input/TouchSurface.h"
#include "game/menu/MenuBuilder.h"
#include "game/rendering/AmbianceManager.h"
#include "game/rendering/PrimitiveMeshes.h"
#include "game/vehicle/PlayerVehicleDriver.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleTuning.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "game/voxel/VoxelStateManipulator.h"

namespace zemba {

namespace {

// ---------------------------------------------------------------------------------------------------
// [SECTION] cars

// The player's engine: the looping engine clip, its pitch and volume rising with speed.
class EngineHum : public Component {
public:
    void Awake() override {
        source = GetComponent<AudioSource>();
        body = GetComponent<Rigidbody>();
    }
    void Update() override {
        if (!source || !body) return;
        const float speed = glm::length(body->velocity());
        source->SetPitch(0.8f + speed * 0.06f);
        source->SetVolume(0.25f + Math::Clamp01(speed / 20.0f) * 0.35f);
    }

private:
    AudioSource* source = nullptr;
    Rigidbody* body = nullptr;
};

// The test car's physics with a voxel body and tyres, once with the player's driver and once without.
void RegisterCarTemplates(const VehicleTuning& tuning) {
    CarBlueprint b;
    b.tuning = tuning;
    b.body = CarBodyBlueprint{};
    b.body->localPosition = {0.0f, -0.12f, 0.1f};
    b.tyreMesh = PrimitiveMeshes::Box({0.3f, 0.7f, 0.7f}, 1.0f);
    b.name = SANDBOX_PARKED_CAR;
    PrefabRegistry::Register(CarAssembly::Template(b));
    b.name = SANDBOX_PLAYER_CAR;
    b.driver = CarDriver::Player;
    PrefabRegistry::Register(CarAssembly::Template(b));
}

// The car at a spawn point of the layout, or null (one line said why) when its template is unknown.
GameObject* SpawnCar(const SandboxCar& spawn, const std::string& name, const VehicleTuning& tuning, const std::string& field) {
    const Prefab* carTemplate =
        PrefabRegistry::Find(spawn.carTemplate, ContentLoader::Resolve(SandboxLayout::FILE).string(), field + ".carTemplate");
    if (!carTemplate) return nullptr;
    CarSetup setup = CarSetup::FromTuning(tuning);
    for (const std::string& part : {spawn.chassis, spawn.bumper})
        if (auto cloud = VoxelCloudLoader::LoadContent(part)) setup.bodyClouds.push_back(cloud);
    setup.paint = spawn.paint;
    GameObject* root = CarAssembly::Spawn(*carTemplate, setup, spawn.position, Math::AngleAxis(spawn.yaw, Math::WORLD_UP)).root.Get();
    if (root) root->SetName(name);
    return root;
}

// The player's car, beyond its template: the camera's target, the engine's hum, exhaust puffs from
// the back and a speed streak behind the roof.
void DressPlayerCar(GameObject& player) {
    player.AddComponent<OrbitCamTarget>();
    auto* engine = player.AddComponent<AudioSource>();
    engine->clip = AudioClip::Get("engine_loop");
    engine->loop = true;
    engine->SetVolume(0.25f);
    engine->Play();
    player.AddComponent<EngineHum>();
    GameObject* exhaust = GameObject::Create("Exhaust", &player.transform());
    exhaust->transform().SetLocalPositionAndRotation({0.45f, 0.45f, -1.95f}, Math::AngleAxis(180.0f, Math::WORLD_UP));
    {
        CreationBatch batch;
        auto* smoke = exhaust->AddComponent<ParticleSystem>(200);
        smoke->startLifetime = 0.9f;
        smoke->startSpeed = 1.2f;
        smoke->startSize = 0.3f;
        smoke->startColor = {0.7f, 0.7f, 0.76f, 0.35f};
        smoke->rateOverTime = 22.0f;
        smoke->coneAngle = 18.0f;
        smoke->gravityModifier = -0.05f;
        smoke->colorOverLifetime = {true, {1, 1, 1, 1}, {1, 1, 1, 0}};
        smoke->sizeOverLifetime = {true, 0.6f, 2.2f};
    }
    GameObject* streak = GameObject::Create("Streak", &player.transform());
    streak->transform().SetLocalPosition({0.0f, 1.45f, -0.6f});
    auto* trail = streak->AddComponent<TrailRenderer>();
    trail->time = 0.45f;
    trail->startWidth = 0.35f;
    trail->endWidth = 0.0f;
    trail->startColor = {1.0f, 1.0f, 1.0f, 0.55f};
    trail->endColor = {1.0f, 1.0f, 1.0f, 0.0f};
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] UI

void BuildHud() {
    GameObject::Create("EventSystem")->AddComponent<UiEventSystem>();
    GameObject* canvas = UiBuilder::ScreenCanvas("HudCanvas", 0);
    Image* surface = UiBuilder::Panel("TouchSurface", canvas->transform(), RectLayout::Stretch(), {0, 0, 0, 0});
    surface->gameObject().AddComponent<TouchSurface>();
    RichTextLabel* title = UiBuilder::Label("Title", canvas->transform(), {{0.0f, 1.0f}, {0.0f, 1.0f}, {640, 90}, {330, -56}},
                                            "<color=#ffd23f>SANDBOX</color>\n<size=24>drag to steer - tap a parked car to carve it</size>", 40);
    title->alignment = TextAnchor::UpperLeft;
    title->SetRaycastTarget(false);

    GameObject* stickCanvas = UiBuilder::ScreenCanvas("JoystickCanvas", 1);
    stickCanvas->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    stickCanvas->AddComponent<CanvasVisibilityController>();
    CreationBatch batch;
    auto* joystick = stickCanvas->AddComponent<JoystickManager>();
    joystick->stickRange = 0.05f;
    joystick->screenRestPosition = {0.5f, 0.16f};
    joystick->stickResetSmoothing = 8.0f;
    Image* base = UiBuilder::Panel("Cradle", stickCanvas->transform(), {{0, 0}, {0, 0}, {170, 170}, {0, 0}}, {1, 1, 1, 0.9f}, "joystick_base");
    Image* arrow = UiBuilder::Panel("Arrow", base->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {60, 300}, {0, 0}}, {1, 1, 1, 0}, "");
    UiBuilder::Panel("Head", arrow->transform(), {{0.5f, 1.0f}, {0.5f, 1.0f}, {54, 60}, {0, -20}}, {1, 1, 1, 0.85f}, "arrow");
    Image* knob = UiBuilder::Panel("Knob", base->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {90, 90}, {0, 0}}, {1, 1, 1, 1}, "joystick_knob");
    for (Image* i : {base, arrow, knob}) i->SetRaycastTarget(false);
    joystick->cradle = &base->rectTransform();
    joystick->stick = &knob->rectTransform();
    joystick->directionIndicator = &arrow->rectTransform();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] components

void SandboxCarver::Start() {
    if (InputManager* m = InputManager::instance()) {
        input = m;
        endListener = m->TouchEndEvent.Add(this, &SandboxCarver::OnTouchEnd);
    }
}

void SandboxCarver::OnDestroy() {
    if (InputManager* m = input.Get()) m->TouchEndEvent.Remove(endListener);
}

void SandboxCarver::OnTouchEnd(InputManager::TouchData data) {
    if (glm::length(data.absoluteDelta) > maxTapTravel) return;
    if (InputManager* m = input.Get()) CarveAt(glm::vec2(m->fingerScreenPos));
}

bool SandboxCarver::CarveAt(glm::vec2 screen) {
    Camera* cam = Camera::main();
    if (!cam) return false;
    const Ray ray = cam->ScreenPointToRay(screen.x, screen.y);
    RaycastHit hit;
    QueryFilter filter;
    filter.layerMask = Physics::GetMask({"Car"});
    if (!Physics::Raycast(ray.origin, ray.direction, hit, 200.0f, filter) || !hit.collider) return false;
    GameObject& car = hit.collider->gameObject();
    if (car.GetComponentInParent<PlayerVehicleDriver>()) return false;  // only the parked ones
    Transform* root = car.transform().root();
    VoxelStateManipulator* manipulator = root->gameObject().GetComponentInChildren<VoxelStateManipulator>();
    if (!manipulator) return false;
    manipulator->CarveVoxels(hit.point, carveRatio);
    ++carves;
    ++totalCarves;
    return true;
}

void SandboxScript::Start() { StartRoutine(Run()); }

Routine SandboxScript::Run() {
    InputSystem* input = InputSystem::current();
    if (!input) co_return;
    for (int i = 0; i < 4; ++i) co_await NextFrame{};
    // Taps on the parked cars, round-robin, each at a point scattered over the car's body.
    std::vector<Transform*> parked;
    for (VehicleController* vc : GameObject::FindObjectsOfType<VehicleController>())
        if (!vc->GetComponent<PlayerVehicleDriver>()) parked.push_back(&vc->transform());
    // A tap that lands on nothing (the player's car in the way) is tried again elsewhere.
    const int wanted = SandboxCarver::totalCarves + taps;
    for (int i = 0; i < taps * 3 && !parked.empty() && SandboxCarver::totalCarves < wanted; ++i) {
        Transform* car = parked[static_cast<std::size_t>(i) % parked.size()];
        const glm::vec3 local{Random::Range(-0.6f, 0.6f), Random::Range(0.3f, 0.7f), Random::Range(-1.4f, 1.4f)};
        const glm::vec3 s = Camera::main() ? Camera::main()->WorldToScreenPoint(car->TransformPoint(local)) : glm::vec3(0.0f);
        input->FingerDown(1, {s.x, s.y});
        co_await NextFrame{};
        input->FingerUp(1, {s.x, s.y});
        co_await NextFrame{};
    }
    // Then a steady drag to the right: the car turns and the joystick shows it.
    const glm::vec2 start{static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.22f};
    input->FingerDown(1, start);
    co_await NextFrame{};
    for (int i = 1; i <= 20; ++i) {
        input->FingerMove(1, start + glm::vec2(dragScreenWidths * static_cast<float>(Screen::width()) * static_cast<float>(i) / 20.0f, 0.0f));
        co_await NextFrame{};
    }
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] the scene

void BuildSandboxScene(int scriptedTaps, bool scripted) {
    const SandboxLayout layout = SandboxLayout::Load();
    const VehicleTuning tuning = VehicleTuning::Load("tuning/test_car.json");
    RegisterCarTemplates(tuning);

    GameObject::Create("GameManager")->AddComponent<GameManager>();
    GameObject::Create("GameStarter")->AddComponent<GameStarter>()->autoStart = true;
    GameObject::Create("InputManager")->AddComponent<InputManager>()->frameDeltaSmoothing = 0.1f;
    GameObject::Create("Ambiance")->AddComponent<AmbianceManager>();
    {
        CreationBatch batch;
        GameObject::Create("Pools")->AddComponent<PoolingManager>()->poolRecipes = CarFeedbackPoolRecipes();
    }
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetRotation(Math::EulerToQuat(layout.sun.rotation));
    sun->AddComponent<DirectionalLight>();

    GameObject* camObject = GameObject::Create("Main Camera");
    Camera* camera = camObject->AddComponent<Camera>();
    camera->fieldOfView = layout.camera.fieldOfView;
    camera->farClipPlane = layout.camera.farClipPlane;
    Camera::SetMain(camera);
    auto* orbit = camObject->AddComponent<OrbitCamController>();
    orbit->horizontal = layout.camera.horizontal;
    orbit->vertical = layout.camera.vertical;
    orbit->zoom = layout.camera.zoom;
    orbit->smoothness = layout.camera.smoothness;
    GameObject::Create("CameraManager")->AddComponent<CameraManager>()->mainCam = camera;

    ArenaBuilder::Floor(layout.floor);
    ArenaBuilder::Walls(layout.floor.halfSize, layout.walls);
    for (const ArenaBlock& block : layout.blocks) ArenaBuilder::Block(block);

    if (GameObject* player = SpawnCar(layout.player, "Player Car", tuning, "player")) DressPlayerCar(*player);
    for (std::size_t i = 0; i < layout.parked.size(); ++i)
        SpawnCar(layout.parked[i], "Parked Car " + std::to_string(i + 1), tuning, "parked[" + std::to_string(i) + "]");

    BuildHud();
    // A scripted finger taps where the cars happen to be, and must not land on the pause button.
    if (!scripted) MenuBuilder::BuildPauseOverlay();
    GameObject* tools = GameObject::Create("Sandbox");
    tools->AddComponent<SandboxCarver>();
    if (scripted) tools->AddComponent<SandboxScript>()->taps = scriptedTaps;
}

}  // namespace zemba
