// The level catalogue and the battle counter: the counter's level, the random pick once the counter
// has run past the end, what the loader does with what its fields cannot check, and the authored
// catalogue's shape (maps, brains, rising opposition, payouts that reach the first upgrade).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "engine/random/Random.h"
#include "engine/storage/PreferenceStore.h"
#include "game/battle/BattleCounter.h"
#include "game/battle/LevelDatabaseSO.h"
#include "game/vehicle/AIConfigDatabaseSO.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

// Builds small catalogues in memory or from JSON text and checks which level a counter picks, the
// single warning and the fallback for a bad field, and then the authored catalogue as a whole.
// Catalogue names each level after its index, so a picked name tells which entry was chosen. Two
// tests touch shared state: the random picks seed Random first so that they repeat, and the
// counter test points the preference store at a temporary folder and away again. The loader cases
// go through FromJson under a log capture, the authored catalogue through Load.
LevelDatabaseSO Catalogue(int levels, int minimumRandomLevelIndex) {
    LevelDatabaseSO db;
    db.minimumRandomLevelIndex = minimumRandomLevelIndex;
    for (int i = 0; i < levels; ++i) {
        LevelData level;
        level.levelName = "L" + std::to_string(i);
        db.levelData.push_back(level);
    }
    return db;
}

TEST(LevelDatabase, TheCounterPicksItsLevelAndPastTheEndALevelFromTheMinimumRandomIndexOnAtEveryCall) {
    Random::InitState(7);
    const LevelDatabaseSO db = Catalogue(10, 4);
    EXPECT_EQ(db.GetLevelData(0).levelName, "L0");
    EXPECT_EQ(db.GetLevelData(9).levelName, "L9");
    // A counter below zero is read as the first level and does not reach the random pick.
    EXPECT_EQ(db.GetLevelData(-3).levelName, "L0");
    // With ten levels the last index is 9, so 10 is the first counter past the end and 1000 one
    // far beyond it.
    for (int counter : {10, 11, 1000}) {
        std::set<std::string> drawn;
        for (int i = 0; i < 300; ++i) drawn.insert(db.GetLevelData(counter).levelName);
        // Comparing the whole set catches both ends: a pick below index 4 adds a name, and a range
        // that stops short of the last level loses L9. With even draws, 300 of them over six
        // levels practically cannot miss one.
        EXPECT_EQ(drawn, (std::set<std::string>{"L4", "L5", "L6", "L7", "L8", "L9"})) << "counter " << counter;
    }
}

TEST(LevelDatabase, TheBattleCounterReadsZeroWhenAbsentOrBelowZero) {
    test::TempFolder folder;
    PreferenceStore::UseFolder(folder.path);
    // This has to come before the first SetInt, while the fresh folder still holds no counter.
    EXPECT_EQ(BattleCounter::Get(), 0);
    const struct {
        int stored;
        int read;
    } cases[] = {{3, 3}, {0, 0}, {-5, 0}};
    for (const auto& c : cases) {
        Prefs::SetInt(BattleCounter::KEY, c.stored);
        EXPECT_EQ(BattleCounter::Get(), c.read) << "stored " << c.stored;
    }
    // Points the store away from the folder before the TempFolder goes out of scope. The checks
    // above are EXPECTs, so a failing one still reaches this line.
    PreferenceStore::UseFolder({});
}

TEST(LevelDatabase, WhatTheFieldsCannotCheckIsNamedAndFallsBack) {
    struct Case {
        const char* json;
        const char* warning;  // part of the one line
        std::function<void(const LevelDatabaseSO&)> check;
    };
    // The loop below wants exactly one warning a case. Index 2 among two levels is past the last
    // index, 1, and becomes 0; limits of 80 to 60 have the top raised to the bottom, giving 80 to
    // 80; an empty list ends up with one level, not none.
    const Case cases[] = {
        {R"({"levelData": []})", "field 'levelData' holds no level",
         [](const LevelDatabaseSO& db) { EXPECT_EQ(db.levelData.size(), 1u); }},
        {R"({"minimumRandomLevelIndex": 2, "levelData": [{"levelName": "A"}, {"levelName": "B"}]})",
         "field 'minimumRandomLevelIndex' is 2, not below the 2 levels",
         [](const LevelDatabaseSO& db) { EXPECT_EQ(db.minimumRandomLevelIndex, 0); }},
        {R"({"levelData": [{"levelName": "A", "winPayout": {"limits": [80, 60]}}]})",
         "field 'levelData[0].winPayout.limits' has its top below its bottom",
         [](const LevelDatabaseSO& db) { EXPECT_EQ(db.levelData[0].winPayout.limits, glm::ivec2(80, 80)); }},
        {R"({"levelData": [{"levelName": "A", "opponents": [{"carConfig": {"health": -5, "handling": 90}}]}]})",
         "field 'levelData[0].opponents[0].carConfig' has health, armor, speed or handling outside its range",
         [](const LevelDatabaseSO& db) {
             // Both values are out of range, on opposite sides: -5 is raised to the minimum and 90
             // lowered to the maximum, and the car still gets one warning for the pair.
             const CarConfig& car = db.levelData[0].opponents[0].carConfig;
             EXPECT_EQ(car.health, CarConfig::MIN_HEALTH);
             EXPECT_EQ(car.handling, CarConfig::MAX_HANDLING);
         }},
        {R"({"levelData": [{"levelName": "A", "opponents": [{"carConfig": {"chassisType": "E_ChassisZ", "turretType": "Sniper"}}]}]})",
         "field 'levelData[0].opponents[0].carConfig.chassisType' is not a ChassisType",
         [](const LevelDatabaseSO& db) {
             // The unknown chassis name falls back to ChassisA without dropping the turret type
             // that follows it.
             const CarConfig& car = db.levelData[0].opponents[0].carConfig;
             EXPECT_EQ(car.chassisType, ChassisType::ChassisA);
             EXPECT_EQ(car.turretType, TurretType::Sniper) << "the rest of the car is read";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Made anew for each case, so the count below is not mixed with the lines of the case
        // before.
        test::LogCapture log;
        const LevelDatabaseSO db = LevelDatabaseSO::FromJson(OrderedJson::parse(c.json), "levels.json");
        const std::vector<std::string> warnings = log.Lines(LogType::Warning);
        // An ASSERT, because the checks after it index warnings[0], which an empty list does not
        // have.
        ASSERT_EQ(warnings.size(), 1u) << (warnings.empty() ? "" : warnings[0]);
        EXPECT_NE(warnings[0].find("levels.json"), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        c.check(db);
    }
}

TEST(LevelCatalogue, TheAuthoredCatalogueLoopsItsLaterHalfOverThreeArenasWithRisingOpposition) {
    // Capturing starts before both loads, so a warning from either database fails the test.
    test::LogCapture log;
    const LevelDatabaseSO db = LevelDatabaseSO::Load();
    const AIConfigDatabaseSO brains = AIConfigDatabaseSO::Load();
    EXPECT_EQ(log.Count(LogType::Warning), 0u);
    ASSERT_EQ(db.levelData.size(), 12u);
    // Once the counter has passed the twelfth level, picks come from indices 6 to 11.
    EXPECT_EQ(db.minimumRandomLevelIndex, 6);

    std::set<int> maps, brainsUsed;
    std::set<std::string> names;
    int previousToughest = 0;
    for (std::size_t i = 0; i < db.levelData.size(); ++i) {
        const LevelData& level = db.levelData[i];
        SCOPED_TRACE(level.levelName);
        maps.insert(level.mapBuildIndex);
        names.insert(level.levelName);
        ASSERT_FALSE(level.opponents.empty());
        // The duel pit is a duel.
        if (level.mapBuildIndex == 4) {
            EXPECT_EQ(level.opponents.size(), 1u);
        }
        int toughest = 0;
        for (const OpponentConfig& foe : level.opponents) {
            EXPECT_LT(foe.aiBrainIndex, static_cast<int>(brains.aiConfigs.size()));
            brainsUsed.insert(foe.aiBrainIndex);
            EXPECT_TRUE(foe.carConfig.HasValidPartTypes());
            EXPECT_FALSE(IsPlayerChassis(foe.carConfig.chassisType)) << "opponents drive the opponents' chassis";
            EXPECT_GT(foe.carConfig.turretDamage, 0.0f);
            toughest = std::max(toughest, static_cast<int>(foe.carConfig.health));
        }
        // Equal health is allowed from one level to the next; a drop is not.
        EXPECT_GE(toughest, previousToughest) << "the toughest opponent never gets weaker";
        previousToughest = toughest;
        // The best loss is compared with the worst win, so the two payout ranges cannot even
        // touch.
        EXPECT_LT(level.losePayout.limits.y, level.winPayout.limits.x) << "a win pays more than a loss";
    }
    EXPECT_EQ(maps, (std::set<int>{2, 3, 4}));
    // The set holds distinct indices, so equal sizes mean that no brain is left without an
    // opponent.
    EXPECT_EQ(brainsUsed.size(), brains.aiConfigs.size());
    EXPECT_EQ(names.size(), db.levelData.size());
    EXPECT_EQ(db.levelData.front().opponents.size(), 1u);
    EXPECT_EQ(db.levelData.back().mapBuildIndex, 4);
    std::size_t most = 0;
    for (const LevelData& level : db.levelData) most = std::max(most, level.opponents.size());
    EXPECT_EQ(most, 4u);

    // The first turret upgrade costs about 100: one win never pays it, three always do.
    const auto& l = db.levelData;
    // The top limit is treated as exclusive: with a top of 100 the best payout would be 99, still
    // short of the upgrade. The next check adds up the bottoms, the worst luck over three wins.
    EXPECT_LT(l[0].winPayout.limits.y - 1, 100);
    EXPECT_GE(l[0].winPayout.limits.x + l[1].winPayout.limits.x + l[2].winPayout.limits.x, 100);
}

}  // namespace
}  // namespace zemba
