// The arena scene's start-up: one frame after play starts it reads the battle the garage handed over
// ("arenaConfig"), clones the player's car at spawn point 0 and the level's opponents at the points
// after it, each made its CarConfig before its first frame and each opponent given its brain and its
// tracker (edge arrow and foe count), and one frame later starts the countdown, gives the ground
// markers the cars and tells the HUD who is who (ArenaReadyEvent). It then holds the running battle's
// configuration for the rest of the scene: its level index for the level-progress reports, its level
// data for the meteors and the payout.
//
// Decisions:
// - A hand-off that is damaged (not JSON, or a member of the wrong type: the saver sets the file aside
//   with one warning) or that names what this game does not have (a part type outside its
//   enumeration, a brain outside the AI database, a map outside the level catalogue, a number that is
//   not finite, a payout below 0 or with its top below its bottom) plays the arena's own battle, with
//   one warning naming the field. Neither is ever taken in part.
// - Cars stand on the arena floor (y = 0) at their spawn point's x and z, whatever its height.
// - Opponents beyond the spawn points after the first are not created; an arena without spawn
//   points, or without the car templates, creates no car and says so.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/battle/BattleRecords.h"
#include "game/battle/LevelDatabaseSO.h"
#include "game/framework/MonoSingleton.h"
#include "game/vehicle/AIConfigDatabaseSO.h"

namespace zemba {

class Transform;
class VehicleController;
class VehicleUnit;

// The cars of the running battle, as the HUD and indicators are set up with them.
struct ArenaCars {
    Ref<VehicleUnit> player;
    Ref<VehicleController> playerController;
    std::vector<Ref<VehicleUnit>> enemies;  // in spawn order
};

class ArenaInitializer : public MonoSingleton<ArenaInitializer> {
public:
    static constexpr std::string_view arenaSerializationKey = ArenaConfigData::saveName;
    // The car templates' names in the template registry.
    static constexpr std::string_view PLAYER_TEMPLATE = "PlayerCar";
    static constexpr std::string_view OPPONENT_TEMPLATE = "OpponentCar";
    // The arena floor's top, where every car is set down.
    static constexpr float FLOOR_HEIGHT = 0.0f;

    // ---- authored ----
    ArenaConfig config;  // the arena's own battle; replaced by a sound hand-off when play starts
    std::string playerPrefab{PLAYER_TEMPLATE};
    std::string aiPrefab{OPPONENT_TEMPLATE};
    AIConfigDatabaseSO aiConfigDatabase;  // its brains are indexed by OpponentConfig::aiBrainIndex
    LevelDatabaseSO levelDatabase;        // the maps a hand-off may name
    Ref<Transform> spawnPointsParent;     // its children, in order, are the spawn points

    // ---- run time ----
    ArenaCars cars;
    // One frame after the cars were created, when every car has started and registered.
    Event<const ArenaCars&> ArenaReadyEvent;

    // The garage's hand-off: saved as "arenaConfig" in its exact shape. False when it could not be
    // written (the line is logged by the saver).
    static bool SerializeArenaConfig(const ArenaConfig& arenaConfig);
    // The first level of `levels` that plays on `mapBuildIndex` (the catalogue's first level when none
    // does; a default level for an empty catalogue), with a player's car of default parts: what an
    // arena plays when opened on its own.
    static ArenaConfig DefaultConfigFor(int mapBuildIndex, const LevelDatabaseSO& levels);

    void Awake() override;
    void Start() override;

private:
    // What is wrong with a hand-off, as "field 'levelData.opponents[1].aiBrainIndex' is 7, outside the
    // 3 brains"; empty when it can be played.
    std::string FindProblem(const ArenaConfig& candidate) const;
    Routine ArenaStartRoutine();
    void ReadConfig();
    void SpawnCars();
};

}  // namespace zemba
