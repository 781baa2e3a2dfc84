/*
 * Puts together, in code, the parts that developer scenes with cars have in common. The scenes
 * here call BuildDevStage first and put their own control on the camera it returns, then spawn
 * their cars with SpawnCar, dress the player's with DressPlayerCar and, where there is driving,
 * add BuildDrivingHud. SpawnCar finds its template by name, so the templates must be registered
 * before it runs. Nothing is remembered here between calls; what they make lives in the scene's
 * objects.
 */
#include "game/devscenes/DevStage.h"

#include "engine/core/GameObject.h"
#include "engine/core/PrefabRegistry.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UiEventSystem.h"
#include "game/battle/OrbitCamTarget.h"
#include "game/car/CarAssembly.h"
#include "game/car/CarTemplates.h"
#include "game/framework/CameraManager.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/framework/GameManager.h"
#include "game/framework/GameStarter.h"
#include "game/framework/Pooling.h"
#include "game/framework/UiBuilder.h"
#include "game/input/InputManager.h"
#include "game/input/JoystickManager.h"
#include "game/input/TouchSurface.h"
#include "game/rendering/AmbianceManager.h"
#include "game/vehicle/BattleElementsManager.h"

namespace zemba {

// Of the camera layout only the field of view and the far plane are used here. The orbit angles,
// zoom and smoothness are left to the caller, who either hands them to an OrbitCamController or
// places the camera itself, as the gallery does.
Camera* BuildDevStage(const ArenaFloor& floor, const ArenaWalls& walls, const std::vector<ArenaBlock>& blocks,
                      const SandboxSun& sunLayout, const SandboxCamera& cameraLayout, BattleElementsManager** registry) {
    GameObject::Create("GameManager")->AddComponent<GameManager>();
    GameObject::Create("GameStarter")->AddComponent<GameStarter>()->autoStart = true;
    GameObject::Create("InputManager")->AddComponent<InputManager>()->frameDeltaSmoothing = 0.1f;
    GameObject::Create("Ambiance")->AddComponent<AmbianceManager>();
    BattleElementsManager* cars = AddCarManagers();
    // A caller with no use for the registry passes null, or leaves the argument out.
    if (registry) *registry = cars;
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetRotation(Math::EulerToQuat(sunLayout.rotation));
    sun->AddComponent<DirectionalLight>();

    GameObject* camObject = GameObject::Create("Main Camera");
    Camera* camera = camObject->AddComponent<Camera>();
    camera->fieldOfView = cameraLayout.fieldOfView;
    camera->farClipPlane = cameraLayout.farClipPlane;
    // Code that asks for Camera::main(), such as the sandbox's tap ray, gets this camera.
    Camera::SetMain(camera);
    GameObject::Create("CameraManager")->AddComponent<CameraManager>()->mainCam = camera;

    ArenaBuilder::Floor(floor);
    // The walls take their extent from the floor's half size, so a layout states it once and the
    // two cannot disagree.
    ArenaBuilder::Walls(floor.halfSize, walls);
    for (const ArenaBlock& block : blocks) ArenaBuilder::Block(block);
    return camera;
}

BattleElementsManager* AddCarManagers() {
    // The batch lasts until the function returns, so it covers setting poolRecipes as well as
    // creating both managers. Keep that assignment inside it.
    CreationBatch batch;
    GameObject::Create("Pools")->AddComponent<PoolingManager>()->poolRecipes = CarTemplates::PoolRecipes();
    return GameObject::Create("BattleElementsManager")->AddComponent<BattleElementsManager>();
}

void DressPlayerCar(GameObject& player) {
    player.AddComponent<OrbitCamTarget>();
    GameObject* exhaust = GameObject::Create("Exhaust", &player.transform());
    // In the car's space +z is ahead, so this point lies 1.95 behind the centre and a little to
    // one side. The half turn makes the object's own forward axis point backwards, away from the
    // car.
    exhaust->transform().SetLocalPositionAndRotation({0.45f, 0.45f, -1.95f}, Math::AngleAxis(180.0f, Math::WORLD_UP));
    {
        // The inner scope closes this batch after the last smoke setting and before the streak is
        // made; a new setting belongs inside it.
        CreationBatch batch;
        auto* smoke = exhaust->AddComponent<ParticleSystem>(200);
        smoke->startLifetime = 0.9f;
        smoke->startSpeed = 1.2f;
        smoke->startSize = 0.3f;
        smoke->startColor = {0.7f, 0.7f, 0.76f, 0.35f};
        // At 22 puffs a second, each living 0.9 seconds, about 20 are in the air at a time.
        smoke->rateOverTime = 22.0f;
        smoke->coneAngle = 18.0f;
        smoke->gravityModifier = -0.05f;
        // Each puff keeps its colour but fades to nothing while it grows, so it thins out instead
        // of popping away.
        smoke->colorOverLifetime = {true, {1, 1, 1, 1}, {1, 1, 1, 0}};
        smoke->sizeOverLifetime = {true, 0.6f, 2.2f};
    }
    GameObject* streak = GameObject::Create("Streak", &player.transform());
    streak->transform().SetLocalPosition({0.0f, 1.45f, -0.6f});
    auto* trail = streak->AddComponent<TrailRenderer>();
    trail->time = 0.45f;
    trail->startWidth = 0.35f;
    // Width and alpha both end at zero, so the streak tapers and fades out with no visible cut at
    // its tail.
    trail->endWidth = 0.0f;
    trail->startColor = {1.0f, 1.0f, 1.0f, 0.55f};
    trail->endColor = {1.0f, 1.0f, 1.0f, 0.0f};
}

// Uses two canvases: one holds the touch surface and the title, the other the joystick. The
// surface is an invisible panel stretched over the screen, and everything drawn with it must let
// touches through or steering would fail in that spot.
void BuildDrivingHud(const std::string& text) {
    GameObject::Create("EventSystem")->AddComponent<UiEventSystem>();
    GameObject* canvas = UiBuilder::ScreenCanvas("HudCanvas", 0);
    Image* surface = UiBuilder::Panel("TouchSurface", canvas->transform(), RectLayout::Stretch(), {0, 0, 0, 0});
    surface->gameObject().AddComponent<TouchSurface>();
    if (!text.empty()) {
        RichTextLabel* title = UiBuilder::Label("Title", canvas->transform(), {{0.0f, 1.0f}, {0.0f, 1.0f}, {900, 90}, {460, -56}}, text, 40);
        title->alignment = TextAnchor::UpperLeft;
        title->SetRaycastTarget(false);
    }

    GameObject* stickCanvas = UiBuilder::ScreenCanvas("JoystickCanvas", 1);
    // The whole joystick canvas ignores raycasts, so a finger that comes down on the stick still
    // reaches the touch surface.
    stickCanvas->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    stickCanvas->AddComponent<CanvasVisibilityController>();
    // Stays open to the end of the function, because the joystick's last three fields point at
    // images that are built after it.
    CreationBatch batch;
    auto* joystick = stickCanvas->AddComponent<JoystickManager>();
    joystick->stickRange = 0.05f;
    joystick->screenRestPosition = {0.5f, 0.16f};
    joystick->stickResetSmoothing = 8.0f;
    Image* base = UiBuilder::Panel("Cradle", stickCanvas->transform(), {{0, 0}, {0, 0}, {170, 170}, {0, 0}}, {1, 1, 1, 0.9f}, "joystick_base");
    // The arrow panel is fully transparent and only its head, a child at the top end, can be seen.
    // The joystick is given the panel as its direction indicator, and the head moves along with
    // it.
    Image* arrow = UiBuilder::Panel("Arrow", base->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {60, 300}, {0, 0}}, {1, 1, 1, 0}, "");
    UiBuilder::Panel("Head", arrow->transform(), {{0.5f, 1.0f}, {0.5f, 1.0f}, {54, 60}, {0, -20}}, {1, 1, 1, 0.85f}, "arrow");
    Image* knob = UiBuilder::Panel("Knob", base->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {90, 90}, {0, 0}}, {1, 1, 1, 1}, "joystick_knob");
    for (Image* i : {base, arrow, knob}) i->SetRaycastTarget(false);
    joystick->cradle = &base->rectTransform();
    joystick->stick = &knob->rectTransform();
    joystick->directionIndicator = &arrow->rectTransform();
}

// Also returns null when the assembly yields no root object, so callers must test the result
// before using it. The yaw turns the car about the world's up axis.
GameObject* SpawnCar(const SandboxCar& spawn, std::string_view layoutFile, const std::string& name, const std::string& field) {
    const Prefab* carTemplate =
        PrefabRegistry::Find(spawn.carTemplate, ContentLoader::Resolve(std::string(layoutFile)).string(), field + ".carTemplate");
    if (!carTemplate) return nullptr;
    const Car car = CarAssembly::Spawn(*carTemplate, spawn.car, spawn.position, Math::AngleAxis(spawn.yaw, Math::WORLD_UP));
    GameObject* root = car.root.Get();
    if (!root) return nullptr;
    root->SetName(name);
    // Still before it is initialised: the scene is being built.
    if (CarInitializer* initializer = car.initializer.Get()) initializer->paint = spawn.paint;
    return root;
}

}  // namespace zemba
