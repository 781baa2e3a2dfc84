// The garage's prices and payouts as content: the shipped file loads clean and has what the garage
// needs; a bad value, an unknown name or a missing entry is named once and takes its default.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "game/garage/GarageEconomy.h"
#include "tests/game/garage/EconomyFixture.h"

namespace zemba {
namespace {

using Lines = std::vector<std::string>;

// Adds nothing to EconomyFixture but a suite name of its own; the log the tests read comes from
// the base class.
class GarageEconomyTest : public test::EconomyFixture {};

TEST_F(GarageEconomyTest, TheShippedFileLoadsCleanAndPricesEveryPartAndUpgrade) {
    const GarageEconomy economy = GarageEconomy::Load(Content::Path(GarageEconomy::CONTENT_PATH));
    // The message quotes the first warning so that a failure names the bad field; the empty check
    // keeps front() off an empty vector.
    EXPECT_EQ(log.Count(LogType::Warning), 0u) << (log.Lines(LogType::Warning).empty() ? "" : log.Lines(LogType::Warning).front());
    EXPECT_EQ(economy.partPrices.size(), 15u) << "five chassis, five bumpers, five tires";
    for (int kind = 0; kind < UPGRADE_TYPE_COUNT; ++kind) EXPECT_FALSE(economy.UpgradeCosts(static_cast<UpgradeType>(kind)).empty());
    // The loader's lower limit for iconCount is also 1, and a scattered add with no icons pays
    // nothing and never calls back.
    EXPECT_GE(economy.currencyBonus.iconCount, 1);
    EXPECT_GT(economy.currencyBonus.cooldown, 0.0f);
}

TEST_F(GarageEconomyTest, BadEntriesAreNamedOnceAndTakeTheirDefaults) {
    // Bad and good entries are mixed: BumperB's 333 must survive although its neighbours are
    // refused. The second argument becomes the prefix of the warnings.
    const GarageEconomy economy = GarageEconomy::FromJson(OrderedJson::parse(R"({
        "startingCount": -10,
        "currencyBonus": {"cooldown": 900, "reward": 100, "iconCount": 0, "freq": 4, "amp": 0.06},
        "partPrices": {"ChassisB": -1, "E_ChassisA": 50, "Wheel": 5, "BumperB": 333},
        "statUpgradeCosts": {"Speed": [100, 0, 300], "Armor": [1]}})"),
                                                          "economy.json");
    const GarageEconomy defaults;
    // Comparing the whole list pins wording, order and number, so a repeated or extra warning
    // fails too. ChassisB has a bad price rather than none, so it gets its own line and is not
    // named again among the missing parts.
    EXPECT_EQ(log.Lines(LogType::Warning),
              (Lines{"economy.json: field 'startingCount' is out of range [0, 1e+09]; using the default 150.",
                     "economy.json: field 'currencyBonus.iconCount' is out of range [1, 100]; using the default 15.",
                     "economy.json: field 'statUpgradeCosts.Speed[1]' is out of range [1, 1e+09]; left out.",
                     "economy.json: field 'partPrices.ChassisB' is out of range [0, 1e+09]; using the default 400.",
                     "economy.json: field 'partPrices.E_ChassisA' is not a part the shop sells; ignored.",
                     "economy.json: field 'partPrices.Wheel' is not a part the shop sells; ignored.",
                     "economy.json: field 'partPrices' has no price of BumperA, BumperC, BumperD, BumperE, ChassisA, ChassisC, "
                     "ChassisD, ChassisE, TireA, TireB, TireC, TireD, TireE; using their defaults.",
                     "economy.json: field 'statUpgradeCosts.Armor' is not an upgrade kind; ignored.",
                     "economy.json: field 'statUpgradeCosts' has no price list of Durability, Handling, Restoration; using their "
                     "defaults."}));
    EXPECT_EQ(economy.startingCount, 150);
    EXPECT_EQ(economy.currencyBonus.iconCount, 15);
    EXPECT_EQ(economy.PartPrice(ChassisType::ChassisB), 400);
    EXPECT_EQ(economy.PartPrice(BumperType::BumperB), 333);
    // The 50 given in the JSON is ignored, and -1 tells a caller that the part has no price, which
    // 0 could not, since 0 is an allowed price.
    EXPECT_EQ(economy.PartPrice(ChassisType::E_ChassisA), -1) << "not for sale";
    // A bad step is dropped, not replaced: {100, 0, 300} becomes {100, 300}, so 300 moves up from
    // third place to second.
    EXPECT_EQ(economy.UpgradeCosts(UpgradeType::Speed), (std::vector<int>{100, 300}));
    EXPECT_EQ(economy.UpgradeCosts(UpgradeType::Restoration), defaults.UpgradeCosts(UpgradeType::Restoration));
}

}  // namespace
}  // namespace zemba
