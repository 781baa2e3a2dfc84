// An arena as a designer writes it: content/arenas/<name>.json. The pieces every arena is made of
// (floor, walls, blocks for ramps and cover), the props by template name (breakable crates and barrels,
// repair pickups, boost pads), the spawn points (the player's car at the first, the opponents in order
// at the rest), the flee points the computer drivers run to, the light, the ambiance, the follow camera,
// and for a duel arena the meteor shower's trigger. Each field's default and range stand beside it; a
// bad value is one line naming the file and the field and keeps its default.
//
// What one field cannot say is checked against the level catalogue when the file is loaded: an arena
// without a spawn point, with fewer spawn points than the most crowded of its levels needs (its
// opponents and the player's car), or without a flee point cannot hold its battles, so its cars are
// refused with one line naming the file: the arena is still built, without spawn and flee points, and
// the set-up then creates no car.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/storage/ContentLoader.h"
#include "game/battle/ArenaBuilder.h"

namespace zemba {

struct LevelDatabaseSO;

struct ArenaPoint {
    glm::vec3 position{0.0f};  // on the ground; the set-up puts cars on the floor whatever the height
    float yaw = 0.0f;          // degrees; 0 faces +z, 90 faces +x
    bool operator==(const ArenaPoint&) const = default;
};
ZEMBA_RECORD(ArenaPoint, (position, Check::Between(-1000, 1000)), (yaw, Check::Between(-360, 360)))

struct ArenaProp {
    std::string prop = "Crate";  // a registered template's name: Crate, Barrel, RepairPickup, BoostPad
    glm::vec3 position{0.0f};
    float yaw = 0.0f;
    bool operator==(const ArenaProp&) const = default;
};
ZEMBA_RECORD(ArenaProp, (prop, Check::Name()), (position, Check::Between(-1000, 1000)), (yaw, Check::Between(-360, 360)))

struct ArenaSun {
    glm::vec3 rotation{52.0f, -35.0f, 0.0f};  // Euler degrees
    glm::vec4 color{1.0f, 0.97f, 0.92f, 1.0f};
    float intensity = 1.0f;
    bool operator==(const ArenaSun&) const = default;
};
ZEMBA_RECORD(ArenaSun, (rotation, Check::Between(-360, 360)), (color, Check::Fraction()), (intensity, Check::Between(0, 8)))

// The scene's lighting mood (sRGB colours), as the ambiance manager publishes it.
struct ArenaAmbiance {
    glm::vec4 shadowColor{0.45f, 0.42f, 0.62f, 1.0f};
    glm::vec4 shadeColor{0.66f, 0.66f, 0.82f, 1.0f};
    glm::vec4 horizonColor{0.93f, 0.86f, 0.80f, 1.0f};
    glm::vec4 skyColor{0.45f, 0.66f, 0.92f, 1.0f};
    glm::vec4 fogColor{0.86f, 0.84f, 0.86f, 1.0f};
    float linearFogStart = 100.0f;  // metres from the camera
    float linearFogDepth = 100.0f;
    bool operator==(const ArenaAmbiance&) const = default;
};
ZEMBA_RECORD(ArenaAmbiance, (shadowColor, Check::Fraction()), (shadeColor, Check::Fraction()), (horizonColor, Check::Fraction()),
             (skyColor, Check::Fraction()), (fogColor, Check::Fraction()), (linearFogStart, Check::Between(0, 10000)),
             (linearFogDepth, Check::Between(0.1, 10000)))

struct ArenaCamera {
    float horizontal = 180.0f;  // orbit angles, degrees from the car's heading (180: behind)
    float vertical = 32.0f;
    float zoom = 13.0f;         // metres
    float smoothness = 5.0f;    // per second
    float fieldOfView = 55.0f;
    float farClipPlane = 300.0f;
    bool operator==(const ArenaCamera&) const = default;
};
ZEMBA_RECORD(ArenaCamera, (horizontal, Check::Between(-360, 360)), (vertical, Check::Between(-89, 89)),
             (zoom, Check::Between(0.5, 200)), (smoothness, Check::Between(0, 100)), (fieldOfView, Check::Between(1, 179)),
             (farClipPlane, Check::Between(1, 10000)))

// The duel's trigger: the shower begins this long after the level starts (the cars have met by then).
struct ArenaMeteors {
    bool enabled = false;
    float delay = 4.0f;  // seconds of game time after the level starts
    glm::vec4 duelShadeColor{0.42f, 0.3f, 0.4f, 1.0f};
    bool operator==(const ArenaMeteors&) const = default;
};
ZEMBA_RECORD(ArenaMeteors, enabled, (delay, Check::Between(0, 600)), (duelShadeColor, Check::Fraction()))

struct ArenaLayout {
    static constexpr std::size_t MAX_SPAWN_POINTS = 16;

    ArenaFloor floor{30.0f, 20.0f, 5.0f, 0.55f, "Floor Tiles"};
    ArenaWalls walls{1.6f, 2.0f, "Arena Wall"};
    std::vector<ArenaBlock> blocks;  // ramps, curbs, cover
    std::vector<ArenaProp> props;
    std::vector<ArenaPoint> spawnPoints;
    std::vector<glm::vec3> fleePoints;
    ArenaSun sun;
    ArenaAmbiance ambiance;
    ArenaCamera camera;
    ArenaMeteors meteors;
    bool showRetryOnFail = false;  // a defeat offers a retry instead of a payout

    // Not in the file.
    std::string source;   // the file it was read from, for log lines
    std::string refusal;  // why its cars were refused; empty when it can hold its levels

    // Reads `path` (inside content/ unless absolute) and checks it against the levels of `levels`
    // that play at `mapBuildIndex`; a refused arena keeps everything but its spawn and flee points.
    static ArenaLayout Load(const std::filesystem::path& path, int mapBuildIndex, const LevelDatabaseSO& levels);
    // Why the arena cannot hold those levels ("has 3 spawn points, but level \"Yard Brawl\" needs 5:
    // its 4 opponents and the player's car"); empty when it can.
    static std::string FindProblem(const ArenaLayout& layout, int mapBuildIndex, const LevelDatabaseSO& levels);
};
ZEMBA_RECORD(ArenaLayout, floor, walls, (blocks, Check::Count(128)), (props, Check::Count(128)),
             (spawnPoints, Check::Count(ArenaLayout::MAX_SPAWN_POINTS)), (fleePoints, Check::Count(64)), sun, ambiance,
             camera, meteors, showRetryOnFail)

}  // namespace zemba
