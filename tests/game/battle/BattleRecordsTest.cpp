// The hand-off records are read by another scene (and another run) than the one that wrote them: their
// saved text is the contract.
#include <gtest/gtest.h>

#include "game/battle/BattleRecords.h"

namespace zemba {
namespace {

// Pins the saved text of the two hand-off records: field names and their order, enums as numbers,
// floats with a decimal point. The arena config is checked by three fragments, then read back and
// compared whole; the level result is compared as one complete string.
TEST(BattleRecords, AnArenaConfigIsSavedInTheExactShapeAndReadsBackEqual) {
    ArenaConfig config;
    config.cumulativeLevelIndex = 3;
    config.levelData.mapBuildIndex = 4;
    config.levelData.levelName = "Dust Pit";
    config.levelData.winPayout.limits = {100, 140};
    config.levelData.losePayout.limits = {20, 30};
    OpponentConfig foe;
    foe.aiBrainIndex = 2;
    foe.carConfig.chassisType = ChassisType::E_ChassisB;
    // The second opponent stays at its defaults. The fragments below stop inside the first one, so
    // only the read-back comparison covers it.
    config.levelData.opponents = {foe, OpponentConfig{}};
    const std::string text = JsonRecord::ToText(config);
    EXPECT_TRUE(text.starts_with(R"({"cumulativeLevelIndex":3,"playerCarConfig":{"chassisType":0,"bumperType":0,"tireType":0,)"))
        << text;
    EXPECT_NE(text.find(R"("levelData":{"mapBuildIndex":4,"levelName":"Dust Pit","meteorConfig":{"indicatorDuration":)"),
              std::string::npos);
    // The meteor ranges are not set above, so changing those defaults breaks this text too.
    EXPECT_NE(text.find(R"("countRandomization":{"x":1,"y":3},"spawnDelayRandomization":{"x":4.0,"y":8.0}},)"
                        R"("winPayout":{"limits":{"x":100,"y":140}},"losePayout":{"limits":{"x":20,"y":30}},)"
                        R"("opponents":[{"aiBrainIndex":2,"carConfig":{"chassisType":6,)"),
              std::string::npos)
        << text;
    EXPECT_EQ(JsonRecord::FromText<ArenaConfig>(text), config);
}

TEST(BattleRecords, ALevelResultIsSavedInTheExactShape) {
    EXPECT_EQ(JsonRecord::ToText(LevelResult{true, 120}), R"({"isSuccessful":true,"currencyGain":120})");
}

}  // namespace
}  // namespace zemba
