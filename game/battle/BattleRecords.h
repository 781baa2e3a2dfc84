// The level catalogue's records and the two hand-off records that carry a battle from the garage to
// the arena ("arenaConfig") and its result back ("lastLevelResult"). Plain value records, saved with
// these field names in this order; the save files' shapes depend on it. The checks in the record lists
// are for the catalogue's content file (levels.json); save files keep their strict shapes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/storage/ContentLoader.h"
#include "engine/storage/JsonRecord.h"
#include "game/framework/SaveData.h"
#include "game/vehicle/CarConfig.h"

namespace zemba {

struct MeteorConfig {
    float indicatorDuration = 1.5f;          // seconds the landing circle grows before the fall
    float fallDuration = 1.0f;               // seconds of the fall; also the lead time of the aim
    float playerAimChance = 0.5f;            // 0..1: aimed at the player rather than the opponent
    float deviation = 2.0f;                  // metres of random scatter around the aim point
    float damageRatio = 20.0f;               // damage of the hit dealt to each car in the blast
    glm::ivec2 countRandomization{1, 3};     // meteors per wave, x..y inclusive
    glm::vec2 spawnDelayRandomization{4, 8}; // seconds between waves, x..y
    bool operator==(const MeteorConfig&) const = default;
};
ZEMBA_RECORD(MeteorConfig, (indicatorDuration, Check::AtLeast(0)), (fallDuration, Check::AtLeast(0)),
             (playerAimChance, Check::Fraction()), (deviation, Check::AtLeast(0)), (damageRatio, Check::AtLeast(0)),
             (countRandomization, Check::AtLeast(0)), (spawnDelayRandomization, Check::AtLeast(0)))

// A payout is a uniform integer in [x, y); x when x equals y.
struct PayoutConfig {
    glm::ivec2 limits{0, 0};
    bool operator==(const PayoutConfig&) const = default;
};
ZEMBA_RECORD(PayoutConfig, (limits, Check::AtLeast(0)))

struct OpponentConfig {
    int aiBrainIndex = 0;  // index into the AI configuration database
    CarConfig carConfig;
    bool operator==(const OpponentConfig&) const = default;
};
ZEMBA_RECORD(OpponentConfig, (aiBrainIndex, Check::AtLeast(0)), carConfig)

struct LevelData {
    int mapBuildIndex = 2;  // the arena scene that plays the level
    std::string levelName;  // shown on the garage's battle label
    MeteorConfig meteorConfig;
    PayoutConfig winPayout;
    PayoutConfig losePayout;
    std::vector<OpponentConfig> opponents;  // in spawn order
    bool operator==(const LevelData&) const = default;
};
// Arena scenes start at build index 2 (0 is the entry scene, 1 the garage).
ZEMBA_RECORD(LevelData, (mapBuildIndex, Check::AtLeast(2)), (levelName, Check{}.NotEmpty()), meteorConfig, winPayout,
             losePayout, opponents)

struct ArenaConfig {
    int cumulativeLevelIndex = 0;  // the battle counter when the battle was chosen
    CarConfig playerCarConfig;
    LevelData levelData;
    bool operator==(const ArenaConfig&) const = default;
};
ZEMBA_RECORD(ArenaConfig, cumulativeLevelIndex, playerCarConfig, levelData)

struct LevelResult {
    bool isSuccessful = false;
    int currencyGain = 0;  // already doubled when the player watched the bonus advertisement
    bool operator==(const LevelResult&) const = default;
};
ZEMBA_RECORD(LevelResult, isSuccessful, currencyGain)

// The save files' wrappers, one field each: {"config":{...}} and {"data":{...}}.
struct ArenaConfigData : SaveData {
    static constexpr std::string_view saveName = "arenaConfig";
    ArenaConfig config;
    bool operator==(const ArenaConfigData&) const = default;
};
ZEMBA_RECORD(ArenaConfigData, config)

struct ResultData : SaveData {
    static constexpr std::string_view saveName = "lastLevelResult";
    LevelResult data;
    bool operator==(const ResultData&) const = default;
};
ZEMBA_RECORD(ResultData, data)

}  // namespace zemba
