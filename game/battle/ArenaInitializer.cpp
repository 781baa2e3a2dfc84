/*
 * Sets a battle up from a configuration handed over through a save file, or from the arena's own
 * when there is none or it fails a check. A start routine reads the configuration, spawns the
 * player and opponents at the spawn points, initializes the battle starter and target markers, and
 * then announces the cars. The configuration and the set of spawned cars are the state these steps
 * share, so their order matters. A saved configuration is checked in full before it is adopted: it
 * replaces the arena's own whole or not at all.
 */
#include "game/battle/ArenaInitializer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PrefabRegistry.h"
#include "engine/core/Transform.h"
#include "game/battle/BattleStarterManager.h"
#include "game/battle/EnemyVehicleTracker.h"
#include "game/battle/PlayerStatCounter.h"
#include "game/battle/TargetIndicatorManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/SaveUtility.h"
#include "game/vehicle/AIVehicleDriver.h"
#include "game/vehicle/VehicleUnit.h"
#include "game/car/CarAssembly.h"

namespace zemba {
namespace {

// Only x, z and the rotation come from the spawn point; its height is ignored, so a marker may
// float above the floor or sink into it.
Car InstantiateCar(const Prefab& carTemplate, const Transform& spawnPoint, const CarConfig& carConfig) {
    const glm::vec3 at = spawnPoint.position();
    return CarAssembly::Spawn(carTemplate, carConfig, {at.x, ArenaInitializer::FLOOR_HEIGHT, at.z},
                              spawnPoint.rotation());
}

// Returns the first problem as text that fits after the file name in ReadConfig's warning; empty
// means none. The other checks here follow the same convention.
std::string CarProblem(const CarConfig& car, const std::string& field) {
    if (!IsPartType(car.chassisType)) return "field '" + field + ".chassisType' is not a chassis";
    if (!IsPartType(car.bumperType)) return "field '" + field + ".bumperType' is not a bumper";
    if (!IsPartType(car.tireType)) return "field '" + field + ".tireType' is not a tire";
    if (!IsPartType(car.turretType)) return "field '" + field + ".turretType' is not a turret";
    // A NaN or infinity would spread through whatever is computed from it. The message names the
    // car as a whole, not the single number.
    for (float number : {car.turretDamage, car.health, car.armor, car.speed, car.handling})
        if (!std::isfinite(number)) return "field '" + field + "' has a number that is not finite";
    return {};
}

std::string PayoutProblem(const PayoutConfig& payout, const std::string& field) {
    // The two tests together also keep the upper limit at 0 or more: (0, 0) passes, (50, 20) does
    // not.
    if (payout.limits.x < 0 || payout.limits.y < payout.limits.x)
        return "field '" + field + ".limits' is (" + std::to_string(payout.limits.x) + ", " +
               std::to_string(payout.limits.y) + "), not a range of 0 or more";
    return {};
}

// The saver checks only the shape; the catalogue's loader would have refused these.
std::string MeteorProblem(const MeteorConfig& m) {
    const std::string at = "field 'levelData.meteorConfig.";
    // Written as "not at least 0" because every comparison with NaN is false: NaN is refused here,
    // while a plain "below 0" test would let it through. The float checks after this use the same
    // form.
    for (auto [name, value] : {std::pair{"indicatorDuration", m.indicatorDuration}, std::pair{"fallDuration", m.fallDuration},
                               std::pair{"deviation", m.deviation}, std::pair{"damageRatio", m.damageRatio}})
        if (!(value >= 0.0f)) return at + name + "' is below 0";
    if (!(m.playerAimChance >= 0.0f && m.playerAimChance <= 1.0f)) return at + "playerAimChance' is outside [0, 1]";
    if (m.countRandomization.x < 0 || m.countRandomization.y < 0) return at + "countRandomization' is below 0";
    if (!(m.spawnDelayRandomization.x >= 0.0f && m.spawnDelayRandomization.y >= 0.0f))
        return at + "spawnDelayRandomization' is below 0";
    return {};
}

}  // namespace

// Nothing is checked on the way out; FindProblem runs when ReadConfig loads the file under the
// same key.
bool ArenaInitializer::SerializeArenaConfig(const ArenaConfig& arenaConfig) {
    ArenaConfigData data;
    data.config = arenaConfig;
    return SaveUtility::SaveToDisk(data, arenaSerializationKey);
}

// The first level stands in when none plays on this map, and the first match wins when several do.
// An empty catalogue gives a default configuration. Only the level data is filled in; the player's
// car and the level counter keep their defaults.
ArenaConfig ArenaInitializer::DefaultConfigFor(int mapBuildIndex, const LevelDatabaseSO& levels) {
    ArenaConfig out;
    if (levels.levelData.empty()) return out;
    out.levelData = levels.levelData.front();
    for (const LevelData& level : levels.levelData) {
        if (level.mapBuildIndex != mapBuildIndex) continue;
        out.levelData = level;
        break;
    }
    return out;
}

// Stops at the first problem, so one bad opponent refuses the whole configuration. A level without
// opponents passes.
std::string ArenaInitializer::FindProblem(const ArenaConfig& candidate) const {
    const LevelData& level = candidate.levelData;
    if (!levelDatabase.HasMap(level.mapBuildIndex))
        return "field 'levelData.mapBuildIndex' is " + std::to_string(level.mapBuildIndex) +
               ", a map no level of the catalogue plays on";
    if (std::string p = CarProblem(candidate.playerCarConfig, "playerCarConfig"); !p.empty()) return p;
    if (std::string p = PayoutProblem(level.winPayout, "levelData.winPayout"); !p.empty()) return p;
    if (std::string p = PayoutProblem(level.losePayout, "levelData.losePayout"); !p.empty()) return p;
    if (std::string p = MeteorProblem(level.meteorConfig); !p.empty()) return p;
    const int brains = static_cast<int>(aiConfigDatabase.aiConfigs.size());
    for (std::size_t i = 0; i < level.opponents.size(); ++i) {
        const std::string at = "levelData.opponents[" + std::to_string(i) + "]";
        const int brain = level.opponents[i].aiBrainIndex;
        // SpawnCars later hands this index to the brain catalogue; with 3 brains, 0 to 2 pass.
        if (brain < 0 || brain >= brains)
            return "field '" + at + ".aiBrainIndex' is " + std::to_string(brain) + ", outside the " +
                   std::to_string(brains) + " brains";
        if (std::string p = CarProblem(level.opponents[i].carConfig, at + ".carConfig"); !p.empty()) return p;
    }
    return {};
}

void ArenaInitializer::Awake() {
    MonoSingleton::Awake();
    // A stray stops here and again in Start, so it neither sets the reporting hook nor spawns a
    // second set of cars.
    if (IsStray()) return;
    // Read through the live manager, so a scene without an arena reports no level.
    GameManager::reporting.cumulativeLevelIndex = []() -> std::optional<int> {
        if (ArenaInitializer* arena = instance()) return arena->config.cumulativeLevelIndex;
        return std::nullopt;
    };
}

void ArenaInitializer::Start() {
    if (IsStray()) return;
    StartRoutine(ArenaStartRoutine());
}

// The configuration is read a frame after this routine begins, so what the arena holds at that
// moment is the fallback.
Routine ArenaInitializer::ArenaStartRoutine() {
    co_await NextFrame{};
    ReadConfig();
    SpawnCars();
    // Gives the new cars a frame of their own before the managers are handed them.
    co_await NextFrame{};
    // Both managers are optional. They are initialized before the event, so its listeners find
    // them ready.
    if (BattleStarterManager* starter = BattleStarterManager::instance()) starter->Initialize();
    if (TargetIndicatorManager* markers = TargetIndicatorManager::instance()) markers->Initialize(cars.player.Get(), cars.enemies);
    // Fires even when SpawnCars gave up early, so a listener can't count on a player car being
    // there.
    ArenaReadyEvent.Invoke(cars);
}

void ArenaInitializer::ReadConfig() {
    // A damaged file has been set aside by the saver, with its own warning: the arena's battle plays.
    std::optional<ArenaConfigData> saved = SaveUtility::LoadFromDisk<ArenaConfigData>(arenaSerializationKey);
    // No hand-off is a normal case and gets no warning: the arena keeps its own configuration.
    if (!saved) return;
    if (std::string problem = FindProblem(saved->config); !problem.empty()) {
        Debug::LogWarning("Save file \"" + std::string(arenaSerializationKey) + std::string(SaveUtility::saveFileExtension) +
                          "\": " + problem + "; playing this arena's own battle.");
        return;
    }
    config = saved->config;
    // The battle counter never runs below 0; a hand-off that says otherwise reports level 0.
    config.cumulativeLevelIndex = std::max(0, config.cumulativeLevelIndex);
    // Comes after FindProblem, so Sanitize works on known part types and finite numbers, and a bad
    // value is reported instead of being quietly altered.
    config.playerCarConfig.Sanitize();
    for (OpponentConfig& opponent : config.levelData.opponents) opponent.carConfig.Sanitize();
}

void ArenaInitializer::SpawnCars() {
    Transform* points = spawnPointsParent.Get();
    if (!points || points->childCount() == 0) {
        Debug::LogError("ArenaInitializer on \"" + gameObject().name() + "\": the arena has no spawn point; no car is created.");
        return;
    }
    const Prefab* playerTemplate = PrefabRegistry::Find(playerPrefab);
    const Prefab* opponentTemplate = PrefabRegistry::Find(aiPrefab);
    // Both templates are looked up before anything spawns, so a missing opponent template doesn't
    // leave the player alone in the arena. When both are missing, the message names the player's.
    if (!playerTemplate || !opponentTemplate) {
        Debug::LogError("ArenaInitializer: no car template named \"" + (playerTemplate ? aiPrefab : playerPrefab) +
                        "\"; no car is created.");
        return;
    }

    // The first child is the player's point; the check above guarantees it exists.
    const Car player = InstantiateCar(*playerTemplate, *points->GetChild(0), config.playerCarConfig);
    // The results screen and HUD read the player's hits from it; a template may carry its own.
    if (GameObject* root = player.root.Get()) {
        root->SetName("Player Car");
        if (!root->GetComponent<PlayerStatCounter>()) root->AddComponent<PlayerStatCounter>();
    }
    cars.player = player.unit;
    cars.playerController = player.controller;

    const std::vector<OpponentConfig>& opponents = config.levelData.opponents;
    for (std::size_t i = 0; i < opponents.size(); ++i) {
        // Opponents start at the second child: with 4 points, opponents 0 to 2 take children 1 to
        // 3 and further ones are left out.
        const int point = static_cast<int>(i) + 1;
        // Equality is enough, since the count is at least 1 and the point starts at 1 and rises by
        // one.
        if (point == points->childCount()) break;
        const Car opponent = InstantiateCar(*opponentTemplate, *points->GetChild(point), opponents[i].carConfig);
        // A failed spawn leaves its point empty instead of shifting the rest, so the names can
        // skip a number and the enemy list can be shorter than the opponent list.
        if (!opponent.root) continue;
        opponent.root->SetName("Opponent " + std::to_string(point));
        AddEnemyVehicleTracker(*opponent.root);
        // A template without this driver still joins the battle as an enemy, only with no brain
        // configured.
        if (auto* driver = opponent.root->GetComponent<AIVehicleDriver>())
            aiConfigDatabase.ConfigureDriver(*driver, opponents[i].aiBrainIndex);
        cars.enemies.push_back(opponent.unit);
    }
}

}  // namespace zemba
