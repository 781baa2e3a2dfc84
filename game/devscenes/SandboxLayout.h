// The sandbox's layout, the first arena-style data file: content/scenes/sandbox.json. Floor, walls and
// blocks as every arena has them (game/battle/ArenaBuilder), the light and the camera, the spawn points
// of the player's car and the parked cars, each naming its car template and giving its CarConfig
// (part types by name, as level data writes them; the car assembly checks and clamps it), and the
// props (crates, barrels, pickups, a boost pad) by template name. The defaults written here are the
// shipped file's values, so a broken file still gives the sandbox as authored.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/storage/ContentLoader.h"
#include "game/battle/ArenaBuilder.h"
#include "game/vehicle/CarConfig.h"
#include "game/vehicle/CarPartsContent.h"

namespace zemba {

// The game's car without its turret, with the player's driver and without a driver, registered when
// the sandbox is built.
inline constexpr const char* SANDBOX_PLAYER_CAR = "Sandbox Player Car";
inline constexpr const char* SANDBOX_PARKED_CAR = "Sandbox Parked Car";

inline CarConfig SandboxConfig(ChassisType chassis, BumperType bumper, TireType tire, float health = 150.0f) {
    CarConfig c;
    c.chassisType = chassis;
    c.bumperType = bumper;
    c.tireType = tire;
    c.health = health;
    return c;
}

struct SandboxCar {
    std::string carTemplate = SANDBOX_PARKED_CAR;  // a registered template's name
    glm::vec3 position{0.0f};                         // on the ground
    float yaw = 0.0f;                                 // degrees; 0 faces +z, 90 faces +x
    glm::vec4 paint{1.0f};
    CarConfig car;
    bool operator==(const SandboxCar&) const = default;
};
ZEMBA_RECORD(SandboxCar, (carTemplate, Check::Name()), (position, Check::Between(-1000, 1000)),
             (yaw, Check::Between(-360, 360)), (paint, Check::Fraction()), car)

struct SandboxProp {
    std::string prop = "Crate";  // a registered template's name
    glm::vec3 position{0.0f};    // on the ground
    float yaw = 0.0f;
    bool operator==(const SandboxProp&) const = default;
};
ZEMBA_RECORD(SandboxProp, (prop, Check::Name()), (position, Check::Between(-1000, 1000)), (yaw, Check::Between(-360, 360)))

struct SandboxSun {
    glm::vec3 rotation{52.0f, -35.0f, 0.0f};  // Euler degrees
    bool operator==(const SandboxSun&) const = default;
};
ZEMBA_RECORD(SandboxSun, (rotation, Check::Between(-360, 360)))

struct SandboxCamera {
    float horizontal = 180.0f;  // orbit angles, degrees
    float vertical = 24.0f;
    float zoom = 9.5f;
    float smoothness = 6.0f;
    float fieldOfView = 55.0f;
    float farClipPlane = 300.0f;
    bool operator==(const SandboxCamera&) const = default;
};
ZEMBA_RECORD(SandboxCamera, (horizontal, Check::Between(-360, 360)), (vertical, Check::Between(-89, 89)),
             (zoom, Check::Between(0.5, 200)), (smoothness, Check::Between(0, 100)), (fieldOfView, Check::Between(1, 179)),
             (farClipPlane, Check::Between(1, 10000)))

struct SandboxLayout {
    static constexpr const char* FILE = "scenes/sandbox.json";

    ArenaFloor floor{30.0f, 20.0f, 5.0f, 0.55f, "Floor Tiles"};
    ArenaWalls walls{1.6f, 2.0f, "Arena Wall"};
    std::vector<ArenaBlock> blocks{{"Ramp", {-12.0f, 0.5f, 8.0f}, {6.0f, 0.6f, 10.0f}, 14.0f, "Arena Ramp"}};
    SandboxSun sun;
    SandboxCamera camera;
    SandboxCar player{SANDBOX_PLAYER_CAR, {0.0f, 0.0f, -14.0f}, 0.0f, {0.93f, 0.33f, 0.2f, 1.0f},
                      SandboxConfig(ChassisType::ChassisB, BumperType::BumperA, TireType::TireB, 100.0f)};
    std::vector<SandboxCar> parked{
        {SANDBOX_PARKED_CAR, {-4.5f, 0.0f, -4.0f}, 30.0f, {0.25f, 0.55f, 0.95f, 1.0f},
         SandboxConfig(ChassisType::ChassisA, BumperType::BumperB, TireType::TireA)},
        {SANDBOX_PARKED_CAR, {-5.0f, 0.0f, 3.0f}, 150.0f, {0.35f, 0.8f, 0.35f, 1.0f},
         SandboxConfig(ChassisType::ChassisC, BumperType::BumperC, TireType::TireD)},
        {SANDBOX_PARKED_CAR, {3.0f, 0.0f, 9.0f}, 75.0f, {0.95f, 0.78f, 0.2f, 1.0f},
         SandboxConfig(ChassisType::E_ChassisC, BumperType::BumperD, TireType::TireC)},
        {SANDBOX_PARKED_CAR, {-10.0f, 0.0f, -1.0f}, 20.0f, {0.6f, 0.6f, 0.65f, 1.0f},
         SandboxConfig(ChassisType::E_ChassisJ, BumperType::BumperE, TireType::TireE)},
        {SANDBOX_PARKED_CAR, {-13.0f, 0.0f, -12.0f}, 60.0f, {0.6f, 0.6f, 0.65f, 1.0f},
         SandboxConfig(ChassisType::E_ChassisG, BumperType::BumperA, TireType::TireB)}};
    std::vector<SandboxProp> props{{"Crate", {-2.5f, 0.0f, -9.0f}, 10.0f},   {"Crate", {-3.8f, 0.0f, -9.4f}, -15.0f},
                                   {"Crate", {-3.1f, 0.0f, -10.7f}, 40.0f}, {"Barrel", {7.5f, 0.0f, -9.0f}, 0.0f},
                                   {"Barrel", {8.3f, 0.0f, -8.2f}, 30.0f},  {"RepairPickup", {1.5f, 0.0f, -1.0f}, 0.0f},
                                   {"RepairPickup", {-1.5f, 0.0f, 0.5f}, 0.0f}, {"BoostPad", {0.0f, 0.0f, 14.0f}, 0.0f}};
    bool operator==(const SandboxLayout&) const = default;

    // Reads `path` (inside content/ unless absolute) and makes the checks that span fields.
    static SandboxLayout Load(const std::string& path = FILE);
};
ZEMBA_RECORD(SandboxLayout, floor, walls, (blocks, Check::Count(64)), sun, camera, player, (parked, Check::Count(16)),
             (props, Check::Count(64)))

}  // namespace zemba
