// The sandbox's layout, the first arena-style data file: content/scenes/sandbox.json. Floor, walls and
// blocks as every arena has them (game/battle/ArenaBuilder), the light and the camera, and the spawn
// points of the player's car and the parked cars, each naming its car template. The defaults written
// here are the shipped file's values, so a broken file still gives the sandbox as authored.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/storage/ContentLoader.h"
#include "game/battle/ArenaBuilder.h"

namespace zemba {

// The car templates the sandbox registers when it is built.
inline constexpr const char* SANDBOX_PLAYER_CAR = "Sandbox Player Car";
inline constexpr const char* SANDBOX_PARKED_CAR = "Sandbox Parked Car";

struct SandboxCar {
    std::string carTemplate = SANDBOX_PARKED_CAR;  // a registered template's name
    glm::vec3 position{0.0f};                         // on the ground
    float yaw = 0.0f;                                 // degrees; 0 faces +z, 90 faces +x
    glm::vec4 paint{1.0f};
    std::string chassis = "chassis_scout";  // voxel clouds in content/voxels/
    std::string bumper = "bumper_roller";
    bool operator==(const SandboxCar&) const = default;
};
ZEMBA_RECORD(SandboxCar, (carTemplate, Check::Name()), (position, Check::Between(-1000, 1000)),
             (yaw, Check::Between(-360, 360)), (paint, Check::Fraction()), (chassis, Check::Name()),
             (bumper, Check::Name()))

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
    SandboxCar player{SANDBOX_PLAYER_CAR, {0.0f, 0.0f, -14.0f}, 0.0f, {0.93f, 0.33f, 0.2f, 1.0f}, "chassis_brawler", "bumper_plow"};
    std::vector<SandboxCar> parked{
        {SANDBOX_PARKED_CAR, {5.0f, 0.0f, -2.0f}, -30.0f, {0.25f, 0.55f, 0.95f, 1.0f}, "chassis_scout", "bumper_roller"},
        {SANDBOX_PARKED_CAR, {-5.0f, 0.0f, 3.0f}, 150.0f, {0.35f, 0.8f, 0.35f, 1.0f}, "chassis_hauler", "bumper_spikes"},
        {SANDBOX_PARKED_CAR, {2.0f, 0.0f, 9.0f}, 75.0f, {0.95f, 0.78f, 0.2f, 1.0f}, "chassis_brawler", "bumper_plow"}};
    bool operator==(const SandboxLayout&) const = default;

    // Reads `path` (inside content/ unless absolute) and makes the checks that span fields.
    static SandboxLayout Load(const std::string& path = FILE);
};
ZEMBA_RECORD(SandboxLayout, floor, walls, (blocks, Check::Count(64)), sun, camera, player, (parked, Check::Count(16)))

}  // namespace zemba
