// Stand-ins with the exact shapes of the game's four save records, so the save format is pinned
// before the battle, garage and turret code that owns the real types exists.
#pragma once

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/storage/JsonRecord.h"
#include "game/framework/SaveData.h"

namespace zemba::test {

// Plain value types that the save tests write to disk, read back and compare. They nest: an arena
// save holds a config, which holds the player's car and a level, which holds a list of opponents
// with cars of their own. ZEMBA_RECORD names the members that make up a type's saved text, and the
// defaulted comparisons let a test check a whole tree with one ==. Enumerators are saved as their
// numbers, so renumbering one changes what an existing file means. SampleCar and SampleArena build
// filled-in records from small integers.
enum class ChassisType { ChassisA = 0, ChassisB = 1, ChassisC = 2 };
enum class BumperType { BumperA = 0, BumperB = 1 };
enum class TireType { TireA = 0, TireB = 1 };
enum class TurretType { Basic = 0, Sniper = 1, Rocket = 2 };

struct CarConfig {
    ChassisType chassisType = ChassisType::ChassisA;
    BumperType bumperType = BumperType::BumperA;
    TireType tireType = TireType::TireA;
    TurretType turretType = TurretType::Basic;
    float turretDamage = 0;
    float health = 0;
    float armor = 0;
    float speed = 0;
    float handling = 0;
    // Floats are compared exactly, with no tolerance, so a round trip passes only if the saved
    // text parses back to the same float.
    bool operator==(const CarConfig&) const = default;
};
// The names become the JSON keys, in this order, so renaming or reordering them breaks the
// byte-for-byte test.
ZEMBA_RECORD(CarConfig, chassisType, bumperType, tireType, turretType, turretDamage, health, armor, speed, handling)

struct MeteorConfig {
    float indicatorDuration = 0;
    float fallDuration = 0;
    float playerAimChance = 0;
    float deviation = 0;
    float damageRatio = 0;
    // Saved as an object with "x" and "y", here as whole numbers; the vec2 below keeps a decimal
    // point, as in 3.0.
    glm::ivec2 countRandomization{0, 0};
    glm::vec2 spawnDelayRandomization{0, 0};
    bool operator==(const MeteorConfig&) const = default;
};
ZEMBA_RECORD(MeteorConfig, indicatorDuration, fallDuration, playerAimChance, deviation, damageRatio,
             countRandomization, spawnDelayRandomization)

struct PayoutConfig {
    glm::ivec2 limits{0, 0};
    bool operator==(const PayoutConfig&) const = default;
};
ZEMBA_RECORD(PayoutConfig, limits)

struct OpponentConfig {
    int aiBrainIndex = 0;
    CarConfig carConfig;
    bool operator==(const OpponentConfig&) const = default;
};
ZEMBA_RECORD(OpponentConfig, aiBrainIndex, carConfig)

struct LevelData {
    int mapBuildIndex = 0;
    std::string levelName;
    MeteorConfig meteorConfig;
    PayoutConfig winPayout;
    PayoutConfig losePayout;
    std::vector<OpponentConfig> opponents;
    bool operator==(const LevelData&) const = default;
};
ZEMBA_RECORD(LevelData, mapBuildIndex, levelName, meteorConfig, winPayout, losePayout, opponents)

struct ArenaConfig {
    int cumulativeLevelIndex = 0;
    CarConfig playerCarConfig;
    LevelData levelData;
    bool operator==(const ArenaConfig&) const = default;
};
ZEMBA_RECORD(ArenaConfig, cumulativeLevelIndex, playerCarConfig, levelData)

struct ArenaConfigData : SaveData {
    // The SaveData base comes first in aggregate initialisation, so a braced value of such a type
    // starts with an empty {} for it.
    ArenaConfig config;
    bool operator==(const ArenaConfigData&) const = default;
};
ZEMBA_RECORD(ArenaConfigData, config)

struct LevelResult {
    bool isSuccessful = false;
    int currencyGain = 0;
    bool operator==(const LevelResult&) const = default;
};
ZEMBA_RECORD(LevelResult, isSuccessful, currencyGain)

struct ResultData : SaveData {
    LevelResult data;
    bool operator==(const ResultData&) const = default;
};
ZEMBA_RECORD(ResultData, data)

struct CosmeticsData : SaveData {
    ChassisType chassis = ChassisType::ChassisA;
    BumperType bumper = BumperType::BumperA;
    TireType tire = TireType::TireA;
    TurretType turret = TurretType::Basic;
    bool operator==(const CosmeticsData&) const = default;
};
ZEMBA_RECORD(CosmeticsData, chassis, bumper, tire, turret)

struct TurretLevelData {
    TurretType type = TurretType::Basic;
    int level = 0;
    bool operator==(const TurretLevelData&) const = default;
};
ZEMBA_RECORD(TurretLevelData, type, level)

struct UpgradeData : SaveData {
    std::vector<TurretLevelData> data;
    bool operator==(const UpgradeData&) const = default;
};
ZEMBA_RECORD(UpgradeData, data)

inline CarConfig SampleCar(int seed) {
    // Seed 1 gives ChassisB, BumperB, TireA, Sniper, damage 13.5 and speed 18.1. Seeds must not be
    // negative, because % would then give values outside the enums.
    return CarConfig{static_cast<ChassisType>(seed % 3), static_cast<BumperType>(seed % 2),
                     static_cast<TireType>((seed + 1) % 2), static_cast<TurretType>(seed % 3),
                     12.5f + static_cast<float>(seed), 100.0f, 0.35f, 18.0f + 0.1f * static_cast<float>(seed), 0.8f};
}

inline ArenaConfigData SampleArena(int opponentCount) {
    ArenaConfigData arena;
    arena.config.cumulativeLevelIndex = 7;
    arena.config.playerCarConfig = SampleCar(0);
    LevelData& level = arena.config.levelData;
    level.mapBuildIndex = 3;
    level.levelName = "Dust Bowl";
    // Mixes values that binary floats hold exactly, such as 0.75, with ones they cannot, such as
    // 0.3, which must still be saved in short form.
    level.meteorConfig = MeteorConfig{1.5f, 0.75f, 0.3f, 2.25f, 0.1f, {2, 5}, {0.5f, 3.0f}};
    level.winPayout.limits = {100, 140};
    level.losePayout.limits = {10, 20};
    // Seeds start at 1, so the first opponent's car differs from the player's, which uses seed 0.
    for (int i = 0; i < opponentCount; ++i) level.opponents.push_back(OpponentConfig{i % 4, SampleCar(i + 1)});
    return arena;
}

}  // namespace zemba::test
