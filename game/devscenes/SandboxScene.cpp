/*
 * Builds two scenes on the shared stage: a lab with a car to drive among parked ones, and a
 * gallery row with one car for each chassis. In the lab a touch goes from InputManager to
 * SandboxHitter, which casts a ray from the finger and damages the parked car it meets; when that
 * car is destroyed, its SandboxRespawner waits and brings it back. For screenshots SandboxScript
 * plays the finger through InputSystem and learns from the static SandboxHitter::totalHits whether
 * its taps landed. Both builders register the templates before they spawn anything by name.
 */
#include "game/devscenes/SandboxScene.h"

#include <string>
#include <vector>

#include <glm/geometric.hpp>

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
#include "game/battle/ArenaBuilder.h"
#include "game/battle/OrbitCamController.h"
#include "game/battle/OrbitCamTarget.h"
#include "game/car/CarAssembly.h"
#include "game/car/CarTemplates.h"
#include "game/devscenes/DevStage.h"
#include "game/devscenes/SandboxLayout.h"
#include "game/input/InputManager.h"
#include "game/menu/MenuBuilder.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/PlayerVehicleDriver.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleUnit.h"
#include "game/voxel/PropTemplates.h"

namespace zemba {

namespace {

// ---------------------------------------------------------------------------------------------------
// [SECTION] cars

// The game's templates, the parked car (the player's without a driver) and the props.
// The lab's cars carry no turret, so what hits a parked car is the finger.
void RegisterTemplates() {
    CarTemplates::Register();
    PropTemplates::Register();
    // Both templates start from the game's blueprint and differ in name and driver only. The
    // turret has to go before the blueprint is moved into the template.
    for (auto [name, driver] : {std::pair{SANDBOX_PLAYER_CAR, CarDriver::Player}, std::pair{SANDBOX_PARKED_CAR, CarDriver::None}}) {
        CarBlueprint b = CarTemplates::Blueprint(name, driver);
        b.turretRig = nullptr;
        PrefabRegistry::Register(CarAssembly::Template(std::move(b)));
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] components

std::optional<SandboxCarParts> SandboxCarParts::Parse(std::string_view text, std::string& error) {
    SandboxCarParts parts;
    std::string_view rest = text;
    // Hands out the text up to the next comma and drops it from `rest`. With no comma left it
    // gives all that remains, and after that empty names: "ChassisB,BumperA" yields an empty tire.
    auto next = [&]() {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        return item;
    };
    const std::string_view chassis = next(), bumper = next(), tire = next();
    const auto c = PartTypeFromName<ChassisType>(chassis);
    const auto b = PartTypeFromName<BumperType>(bumper);
    const auto t = PartTypeFromName<TireType>(tire);
    // Three calls to next() cannot notice a fourth item, so the commas are counted separately. The
    // count is tested first, so a wrong number of items is reported as such and not as a bad name.
    const std::size_t commas = static_cast<std::size_t>(std::count(text.begin(), text.end(), ','));
    if (commas != 2) {
        error = "--car needs chassis,bumper,tire (such as ChassisB,BumperA,TireC), not '" + std::string(text) + "'";
    } else if (!c) {
        error = "--car: '" + std::string(chassis) + "' is not a chassis (ChassisA..ChassisE, E_ChassisA..E_ChassisG, E_ChassisJ)";
    } else if (!b) {
        error = "--car: '" + std::string(bumper) + "' is not a bumper (BumperA..BumperE)";
    } else if (!t) {
        error = "--car: '" + std::string(tire) + "' is not a tire (TireA..TireE)";
    } else {
        parts.chassisType = *c;
        parts.bumperType = *b;
        parts.tireType = *t;
        return parts;
    }
    return std::nullopt;
}

void SandboxHitter::Start() {
    if (InputManager* m = InputManager::instance()) {
        // The manager is remembered so that OnDestroy removes the listeners from the one they were
        // added to, if it still exists.
        input = m;
        startListener = m->TouchStartEvent.Add(this, &SandboxHitter::OnTouchStart);
        endListener = m->TouchEndEvent.Add(this, &SandboxHitter::OnTouchEnd);
    }
}

void SandboxHitter::OnDestroy() {
    if (InputManager* m = input.Get()) {
        m->TouchStartEvent.Remove(startListener);
        m->TouchEndEvent.Remove(endListener);
    }
}

void SandboxHitter::OnTouchStart(InputManager::TouchData) { touchStart = Time::time(); }

void SandboxHitter::OnTouchEnd(InputManager::TouchData data) {
    // A finger that travelled further than maxTapTravel was steering, so its release hits nothing.
    if (glm::length(data.absoluteDelta) > maxTapTravel) return;
    // The touch is judged on release: the spot is where the finger is then, and the time since
    // touchStart decides between a tap and a wrecking hold.
    if (InputManager* m = input.Get()) HitAt(glm::vec2(m->fingerScreenPos), Time::time() - touchStart >= longPressSeconds);
}

// Returns true only when damage was dealt. No camera, nothing within 200 units, the player's car,
// an object that is no vehicle and a car already wrecked all give false and count no hit.
bool SandboxHitter::HitAt(glm::vec2 screen, bool destroy) {
    Camera* cam = Camera::main();
    if (!cam) return false;
    const Ray ray = cam->ScreenPointToRay(screen.x, screen.y);
    RaycastHit hit;
    QueryFilter filter;
    // Both layers stop the ray, and only the nearest hit is looked at. A box in front of a car
    // therefore shields it, and the tap misses.
    filter.layerMask = Physics::GetMask({"Car", "VoxelBox"});
    if (!Physics::Raycast(ray.origin, ray.direction, hit, 200.0f, filter) || !hit.collider) return false;
    // The collider may sit on a piece deep inside the car, while the receiver, unit and driver are
    // looked up on the root.
    GameObject& car = hit.collider->gameObject().transform().root()->gameObject();
    if (car.GetComponent<PlayerVehicleDriver>()) return false;  // only the parked ones
    auto* receiver = car.GetComponent<CollisionDamageReceiver>();
    auto* unit = car.GetComponent<VehicleUnit>();
    if (!receiver || !unit || !unit->IsValid()) return false;
    CollisionDamage damage;
    // A hold deals a thousand times the full health, 150,000 for a unit with 150, so that it
    // wrecks the car even if the receiver lowers the damage.
    damage.damage = destroy ? unit->maxHP * 1000.0f : tapDamage;
    damage.point = hit.point;
    damage.direction = ray.direction;
    damage.source = &gameObject();
    receiver->TakeDamage(damage);
    ++hits;
    ++totalHits;
    return true;
}

void SandboxRespawner::Awake() {
    unit = GetComponent<VehicleUnit>();
    if (unit) unit->VehicleUnitDestroyedEvent.Add(this, &SandboxRespawner::OnDestroyed);
}

void SandboxRespawner::OnDestroy() {
    if (unit) unit->VehicleUnitDestroyedEvent.Remove(this, &SandboxRespawner::OnDestroyed);
}

void SandboxRespawner::OnDestroyed(VehicleUnit*) { StartRoutine(RespawnLater()); }

Routine SandboxRespawner::RespawnLater() {
    co_await WaitForSeconds{RESPAWN_DELAY};
    // Checked again after the wait, because by then the unit may be gone or already back in play.
    if (unit && !unit->IsValid()) unit->Respawn();
}

void SandboxScript::Start() { StartRoutine(Run()); }

// Plays one shot from start to end. Burst, Wreck and Repair move the camera to the first parked
// car, press it and stop; the other shots, and a close-up with no parked car, end with the
// steering drag.
Routine SandboxScript::Run() {
    InputSystem* input = InputSystem::current();
    if (!input) co_return;
    std::vector<Transform*> parked;
    for (VehicleController* vc : GameObject::FindObjectsOfType<VehicleController>())
        if (!vc->GetComponent<PlayerVehicleDriver>()) parked.push_back(&vc->transform());
    const bool closeUp = shot == SandboxShot::Burst || shot == SandboxShot::Wreck || shot == SandboxShot::Repair;
    if (closeUp && !parked.empty()) {
        // The camera on the first parked car, seen from its front left; the player's car stays put.
        for (PlayerVehicleDriver* driver : GameObject::FindObjectsOfType<PlayerVehicleDriver>()) driver->SetEnabled(false);
        if (OrbitCamController* orbit = OrbitCamController::instance()) {
            orbit->horizontal = 35.0f;
            orbit->vertical = 22.0f;
            orbit->zoom = 11.5f;
            orbit->SetTarget(parked.front()->gameObject().AddComponent<OrbitCamTarget>());
        }
    }
    // Aiming goes through the camera, so a few frames pass after its target may have changed
    // before the first screen point is worked out.
    for (int i = 0; i < 4; ++i) co_await NextFrame{};
    // A point scattered over the car's body, on screen.
    auto aim = [](Transform& car) {
        const glm::vec3 local{Random::Range(-0.6f, 0.6f), Random::Range(0.3f, 0.7f), Random::Range(-1.4f, 1.4f)};
        const glm::vec3 s = Camera::main() ? Camera::main()->WorldToScreenPoint(car.TransformPoint(local)) : glm::vec3(0.0f);
        return glm::vec2(s.x, s.y);
    };
    // Captures by reference, which holds because each press is awaited before Run goes on. The
    // frame after the release keeps it apart from the next press, which uses the same finger
    // number.
    auto press = [&](glm::vec2 at, int heldFrames) -> Routine {
        input->FingerDown(1, at);
        for (int f = 0; f < heldFrames; ++f) co_await NextFrame{};
        input->FingerUp(1, at);
        co_await NextFrame{};
    };
    if (shot == SandboxShot::Taps) {
        // A tap that lands on nothing (the player's car in the way) is tried again elsewhere.
        const int wanted = SandboxHitter::totalHits + taps;
        // The cars are tapped in turn, with up to three tries for each wanted hit: with `taps` at
        // 5 there are at most 15 presses, fewer once totalHits has risen by 5.
        for (int i = 0; i < taps * 3 && !parked.empty() && SandboxHitter::totalHits < wanted; ++i)
            co_await press(aim(*parked[static_cast<std::size_t>(i) % parked.size()]), 1);
    } else if (closeUp && !parked.empty()) {
        Transform& victim = *parked.front();
        if (shot == SandboxShot::Burst) {
            for (int i = 0; i < 6; ++i) co_await press(aim(victim), 1);
        } else {
            // Turns 0.6 seconds into a number of frames, 36 at 60 frames a second, for the hitter
            // to compare with longPressSeconds. The lower bound on the frame time prevents a
            // division by zero and keeps the hold to about 600 frames.
            const int held = static_cast<int>(std::ceil(0.6f / std::max(Time::deltaTime(), 1e-3f)));
            co_await press(aim(victim), held);
        }
        // Leaves before the drag, which would put a finger down again in the close-up.
        co_return;
    }
    // Then a steady drag to the right: the car turns and the joystick shows it.
    const glm::vec2 start{static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.22f};
    input->FingerDown(1, start);
    co_await NextFrame{};
    // The finger moves in 20 equal steps, a quarter of the way at step 5, and is not lifted at the
    // end, so the steering is still held when the script is over.
    for (int i = 1; i <= 20; ++i) {
        input->FingerMove(1, start + glm::vec2(dragScreenWidths * static_cast<float>(Screen::width()) * static_cast<float>(i) / 20.0f, 0.0f));
        co_await NextFrame{};
    }
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] the scene

void BuildSandboxScene(const SandboxSettings& settings) {
    const SandboxLayout layout = SandboxLayout::Load();
    RegisterTemplates();
    Camera* camera = BuildDevStage(layout.floor, layout.walls, layout.blocks, layout.sun, layout.camera);
    auto* orbit = camera->gameObject().AddComponent<OrbitCamController>();
    orbit->horizontal = layout.camera.horizontal;
    orbit->vertical = layout.camera.vertical;
    orbit->zoom = layout.camera.zoom;
    orbit->smoothness = layout.camera.smoothness;

    // A copy, since the layout is const. The parts from the settings replace the three types only;
    // health, paint and place stay as the layout has them.
    SandboxCar player = layout.player;
    if (settings.playerParts) {
        player.car.chassisType = settings.playerParts->chassisType;
        player.car.bumperType = settings.playerParts->bumperType;
        player.car.tireType = settings.playerParts->tireType;
    }
    if (GameObject* car = SpawnCar(player, SandboxLayout::FILE, "Player Car", "player")) DressPlayerCar(*car);
    for (std::size_t i = 0; i < layout.parked.size(); ++i)
        if (GameObject* car = SpawnCar(layout.parked[i], SandboxLayout::FILE, "Parked Car " + std::to_string(i + 1), "parked[" + std::to_string(i) + "]"))
            car->AddComponent<SandboxRespawner>();
    const std::string file = ContentLoader::Resolve(SandboxLayout::FILE).string();
    for (std::size_t i = 0; i < layout.props.size(); ++i) {
        const SandboxProp& p = layout.props[i];
        // A prop whose template is unknown is left out and the rest are still placed.
        if (const Prefab* prop = PrefabRegistry::Find(p.prop, file, "props[" + std::to_string(i) + "].prop"))
            Instantiate(*prop, p.position, Math::AngleAxis(p.yaw, Math::WORLD_UP));
    }

    BuildDrivingHud("<color=#ffd23f>CAR LAB</color>\n<size=24>drag to steer - tap a parked car to hit it, hold to wreck it</size>");
    // A scripted finger taps where the cars happen to be, and must not land on the pause button.
    if (settings.shot == SandboxShot::None) MenuBuilder::BuildPauseOverlay();
    GameObject* tools = GameObject::Create("Sandbox");
    tools->AddComponent<SandboxHitter>();
    if (settings.shot != SandboxShot::None) {
        auto* script = tools->AddComponent<SandboxScript>();
        script->shot = settings.shot;
        script->taps = settings.taps;
    }
}

void BuildCarGalleryScene() {
    SandboxLayout layout = SandboxLayout::Load();
    // The ramp and other blocks would stand among the row. Both changes to the layout must come
    // before BuildDevStage, which reads them.
    layout.blocks.clear();
    layout.camera.fieldOfView = 50.0f;
    RegisterTemplates();
    Camera* camera = BuildDevStage(layout.floor, layout.walls, layout.blocks, layout.sun, layout.camera);
    // Left to right in the order of their values, each turned a little to show its side, seen from the
    // front and a little above: the whole row in one picture.
    constexpr float SPACING = 3.4f;
    const int count = PartTypeCount<ChassisType>();
    for (int i = 0; i < count; ++i) {
        const auto chassis = static_cast<ChassisType>(i);
        // The camera looks towards -z, so +x is on the picture's left and x falls as i grows. With
        // five cars, the first stands at 2 * 3.4 - 1.2 = 5.6, the middle one at -1.2 and the last
        // at -8. Bumpers and tires wrap round when there are more chassis than types of them.
        SandboxCar spawn{SANDBOX_PARKED_CAR, {(0.5f * static_cast<float>(count - 1) - static_cast<float>(i)) * SPACING - 1.2f, 0.0f, 0.0f}, 22.0f,
                         IsPlayerChassis(chassis) ? layout.player.paint : CarTemplatesSO::Shared().opponentPaint,
                         SandboxConfig(chassis, static_cast<BumperType>(i % PartTypeCount<BumperType>()),
                                       static_cast<TireType>(i % PartTypeCount<TireType>()))};
        SpawnCar(spawn, SandboxLayout::FILE, std::string(PartTypeName(chassis)), "gallery");
    }
    const glm::vec3 eye{0.0f, 7.0f, 30.0f};
    // No orbit controller is added in this scene, so the camera keeps the pose set here.
    camera->transform().SetPositionAndRotation(eye, Math::LookRotation(glm::normalize(glm::vec3(0.0f, 0.8f, 0.0f) - eye)));
}

}  // namespace zemba
