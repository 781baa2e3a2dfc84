// The duel test: a fight to the last car standing in a walled yard, to watch and to test the fight
// headless. The player's car (the game's "PlayerCar", turret live) is driven by the autopilot, always,
// against two computer drivers (the game's "OpponentCar", each with a brain from the AI database);
// the level starts at once. Its layout is content/scenes/duel_test.json (DuelTestLayout): the yard,
// the flee points, the cars, and for the screenshot variant the spots that put the three cars within
// range of each other from the first second, so shots, trails and muzzle flashes fill the picture.
//
// The DuelReferee keeps the score: the hits each car takes, and once one car (or none) is left, the
// winner, the frames and the seconds it took; the run report's "duel" section reads it. The decision
// tells the autopilot the fight is over, which ends a run started here with --autopilot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/devscenes/SandboxLayout.h"

namespace zemba {

class VehicleUnit;

struct DuelOpponent {
    SandboxCar car;
    int aiBrainIndex = 0;  // in content/data/ai_configs.json
    bool operator==(const DuelOpponent&) const = default;
};
ZEMBA_RECORD(DuelOpponent, car, (aiBrainIndex, Check::Between(0, 1000)))

struct DuelSpot {
    glm::vec3 position{0.0f};
    float yaw = 0.0f;
    bool operator==(const DuelSpot&) const = default;
};
ZEMBA_RECORD(DuelSpot, (position, Check::Between(-1000, 1000)), (yaw, Check::Between(-360, 360)))

struct DuelTestLayout {
    static constexpr const char* FILE = "scenes/duel_test.json";

    ArenaFloor floor{30.0f, 20.0f, 5.0f, 0.55f, "Floor Tiles"};
    ArenaWalls walls{1.6f, 2.0f, "Arena Wall"};
    std::vector<ArenaBlock> blocks;
    SandboxSun sun;
    SandboxCamera camera;
    std::vector<glm::vec3> fleePoints{{-20.0f, 0.0f, -20.0f}, {20.0f, 0.0f, -20.0f}, {-20.0f, 0.0f, 20.0f}, {20.0f, 0.0f, 20.0f}};
    SandboxCar player;
    std::vector<DuelOpponent> opponents;
    // The screenshot variant: the player's spot, then each opponent's, and its camera.
    std::vector<DuelSpot> shotSpots;
    SandboxCamera shotCamera;
    bool operator==(const DuelTestLayout&) const = default;

    // Reads `path` (inside content/ unless absolute); no flee point falls back to the default ones.
    static DuelTestLayout Load(const std::string& path = FILE);
};
ZEMBA_RECORD(DuelTestLayout, floor, walls, (blocks, Check::Count(64)), sun, camera,
             (fleePoints, Check::Count(16)), player, (opponents, Check::Count(8)), (shotSpots, Check::Count(9)),
             shotCamera)

struct DuelCarScore {
    std::string name;
    int hitsTaken = 0;
    float hp = 0.0f;
};
struct DuelScore {
    bool decided = false;
    std::string winner;        // empty: the last cars went down together
    std::uint64_t frames = 0;  // from the scene's first frame to the decision
    double seconds = 0.0;      // of game time, likewise
    std::vector<DuelCarScore> cars;
};

class DuelReferee : public Component {
public:
    // The latest fight's, for the run report.
    static inline DuelScore last;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Entry {
        Ref<VehicleUnit> unit;
        ListenerId damaged = 0;
    };
    std::vector<Entry> entries;
    std::uint64_t frames = 0;
    double startTime = 0.0;
};

enum class DuelShot { None, InFlight };

void BuildDuelTestScene(DuelShot shot);

}  // namespace zemba
