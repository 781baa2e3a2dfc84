// The car lab: a developer scene to drive the game's car in and try what cars do. A tiled floor walled
// in, a ramp, the player's car (the game's "PlayerCar" without its turret, from its CarConfig: drag to
// steer at full throttle, orbit camera, joystick), parked cars of several chassis (opponents' included), crates and barrels
// that shatter, repair pickups and a boost pad. A tap on a parked car hits it through its damage
// receiver (cubes fly off), a long press destroys it (its skeleton and wheels are thrown) and two
// seconds later it respawns, its cubes flying back in. Its layout is content/scenes/sandbox.json
// (SandboxLayout); the parked cars are the player's car without a driver ("Sandbox Parked Car").
//
// Scripted variants drive the finger for screenshots (SandboxShot), and the car gallery shows every
// chassis in a row.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/input/InputManager.h"
#include "game/vehicle/CarParts.h"

namespace zemba {

class VehicleUnit;

// The player's car's parts asked for on the command line (--car chassis,bumper,tire), over the layout's.
struct SandboxCarParts {
    ChassisType chassisType = ChassisType::ChassisA;
    BumperType bumperType = BumperType::BumperA;
    TireType tireType = TireType::TireA;

    // "E_ChassisB,BumperC,TireA": enumerator names, in that order. None, with the problem in `error`,
    // for anything else.
    static std::optional<SandboxCarParts> Parse(std::string_view text, std::string& error);
    bool operator==(const SandboxCarParts&) const = default;
};

// Taps and long presses on parked cars: a touch that ends within a short distance of where it began
// hits the car under it, or destroys it when it was held for `longPressSeconds`.
class SandboxHitter : public Component {
public:
    float tapDamage = 12.0f;  // hit points, before armour
    float maxTapTravel = 0.02f;   // screen widths
    float longPressSeconds = 0.5f;
    int hits = 0;
    static inline int totalHits = 0;  // over the run, for the run report

    void Start() override;
    void OnDestroy() override;
    // Hits (or destroys) whatever parked car lies under the screen point; true when one was there.
    bool HitAt(glm::vec2 screenPixels, bool destroy);

private:
    void OnTouchStart(InputManager::TouchData data);
    void OnTouchEnd(InputManager::TouchData data);
    Ref<InputManager> input;
    ListenerId startListener = 0;
    ListenerId endListener = 0;
    float touchStart = 0.0f;
};

// Brings its car back RESPAWN_DELAY after it was destroyed.
class SandboxRespawner : public Component {
public:
    static constexpr float RESPAWN_DELAY = 2.0f;
    void Awake() override;
    void OnDestroy() override;

private:
    void OnDestroyed(VehicleUnit* destroyed);
    Routine RespawnLater();
    VehicleUnit* unit = nullptr;
};

// What a scripted finger does, for the screenshots.
enum class SandboxShot {
    None,    // the sandbox as a player meets it
    Demo,    // a steady drag to the right
    Taps,    // `taps` taps on the parked cars, round-robin, then the drag
    Burst,   // taps in quick succession on the first parked car: cubes in the air
    Wreck,   // a long press on the first parked car: its wreck in the air
    Repair,  // the same, then the respawn: cubes flying back in
};

struct SandboxSettings {
    SandboxShot shot = SandboxShot::None;
    int taps = 0;
    std::optional<SandboxCarParts> playerParts;
};

// The scripted finger. The shots that look at the first parked car put the camera on it and leave the
// player's car standing.
class SandboxScript : public Component {
public:
    SandboxShot shot = SandboxShot::Demo;
    int taps = 0;
    float dragScreenWidths = 0.06f;
    void Start() override;

private:
    Routine Run();
};

void BuildSandboxScene(const SandboxSettings& settings);
// Every chassis in a row with a bumper and tires, front on: the 13 car bodies side by side.
void BuildCarGalleryScene();

}  // namespace zemba
