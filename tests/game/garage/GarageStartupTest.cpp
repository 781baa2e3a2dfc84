// The garage's start-up and battle selection: the paths with and without a result record and with a
// gain of 0, the payout credited once (also across a restart that finds its mark), the counter advanced
// only after a credited win, the next level's label, and the battle button's hand-off.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/RichTextLabel.h"
#include "game/battle/ArenaInitializer.h"
#include "game/framework/SaveUtility.h"
#include "game/garage/BattleSelectorManager.h"
#include "game/garage/CurrencyGainPopup.h"
#include "game/garage/GarageBuilder.h"
#include "game/garage/MainMenuInitializer.h"
#include "game/garage/TurretUpgradeManager.h"
#include "tests/game/garage/ShopFixture.h"

namespace zemba {
namespace {

using Lines = std::vector<std::string>;
// The tests write this file by name while the start-up finds it through
// MainMenuInitializer::resultKey, so the two must go on meaning the same file.
constexpr const char* RESULT_FILE = "lastLevelResult.zemba";

// Tests seed stored preferences first, call Make once, then step frames, because the start-up's
// outcome is checked after at least one frame has run. Popup, Label and TakePayout need what Make
// builds.
class GarageStartupTest : public test::ShopFixture {
protected:
    // The garage's economy pieces as the scene has them, with `result` (if any) left by the last battle.
    void Make(std::optional<std::string> result, int startingMoney = 100) {
        // Written before the initializer exists, so the start-up finds the file as a battle would
        // have left it. With nullopt the disk is left alone, which lets a test put its own file
        // there beforehand.
        if (result) WriteFile(RESULT_FILE, *result);
        money = BuildMoney(startingMoney);
        // Stays open to the end of Make, so the databases are assigned while the batch still
        // covers the new objects.
        CreationBatch batch;
        upgrades = GameObject::Create("TurretUpgradeManager")->AddComponent<TurretUpgradeManager>();
        upgrades->turretDatabase = &turrets;
        GameObject* panelContent = UiBuilder::Rect("BattlePanelContent", canvas->transform(), RectLayout::Stretch());
        battle = GarageBuilder::BuildBattlePanel(RectTransform::Require(*panelContent), preview);
        // The level names and the turret damage the tests expect come from the fixture's
        // databases, set here in place of whatever the builder left.
        battle.selector->levelDatabase = &levels;
        battle.selector->turretDatabase = &turrets;
        initializer = GarageBuilder::BuildPayoutPopup(canvas->transform(), {0, 0, 0});
    }
    CurrencyGainPopup& Popup() const { return *CurrencyGainPopup::instance(); }
    std::string Label() const { return battle.label->text(); }
    // Uses the selector's own text function, so the tests pin which level is offered and not how
    // the label words it.
    static std::string Offered(const std::string& level) { return BattleSelectorManager::NextBattleText(level); }
    // Done once the popup has faded in, then long enough for the last coin to land.
    void TakePayout() {
        Seconds(1.0);
        // A failed ASSERT in a helper returns from the helper alone; the calling test runs on and
        // its own checks on the payout then fail as well.
        ASSERT_TRUE(Tap(*Popup().GetComponentInChildren<Button>()));
        Seconds(3.0);
    }

    BattlePanel battle;
    MainMenuInitializer* initializer = nullptr;
};

TEST_F(GarageStartupTest, WithoutAResultNothingIsPaidOrStoredAndTheFirstLevelIsOffered) {
    Make(std::nullopt);
    Frames(2);
    EXPECT_FALSE(Popup().IsShowing());
    EXPECT_EQ(Label(), Offered("First Dust"));
    EXPECT_EQ(money->GetResource(), 100);
    // A missing counter reads as level 0, and offering that level must not store a 0.
    EXPECT_FALSE(Prefs::HasKey(BattleSelectorManager::nextBattleKey));
}

// The parameter says whether the battle was won; the two cases share one body because they differ
// in the counter and the offered level alone.
class GarageZeroGainTest : public GarageStartupTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GarageZeroGainTest, AGainOfZeroDeletesTheResultAtOnceAndAdvancesTheCounterOnlyAfterAWin) {
    const bool won = GetParam();
    Make(std::string(R"({"data":{"isSuccessful":)") + (won ? "true" : "false") + R"(,"currencyGain":0}})");
    Frames(1);
    EXPECT_FALSE(Popup().IsShowing()) << "nothing to show";
    EXPECT_FALSE(Exists(RESULT_FILE));
    // -1 stands for a key that is not on disk, so the lost case proves the counter was not written
    // at all, not even as 0.
    EXPECT_EQ(OnDisk(BattleSelectorManager::nextBattleKey), won ? 1 : -1) << "committed at once";
    EXPECT_EQ(Label(), Offered(won ? "Second Wind" : "First Dust"));
    EXPECT_EQ(OnDiskString(MainMenuInitializer::creditedResultKey), "<absent>");
}

INSTANTIATE_TEST_SUITE_P(WonAndLost, GarageZeroGainTest, ::testing::Bool());

TEST_F(GarageStartupTest, AWonBattlesPayoutIsCreditedWhenTakenThenTheCounterAdvancesAndTheNextLevelIsOffered) {
    Make(R"({"data":{"isSuccessful":true,"currencyGain":150}})");
    Frames(1);
    ASSERT_TRUE(Popup().IsShowing());
    EXPECT_EQ(Popup().gainText->text(), "<sprite index=0> 150");
    EXPECT_EQ(Label(), "") << "waiting for the payout";
    // Tap reports that the button took the tap, so the empty event list below shows the selector
    // refusing to start, not a tap that missed.
    EXPECT_TRUE(Tap(RectTransform::Require(*battle.button)));
    Frames(1);
    EXPECT_EQ(Events(), Lines{}) << "the battle button does nothing yet";
    // Waiting shows that time alone does not credit the payout. The result file stays until then,
    // so a restart at this point would still find it.
    Seconds(2.0);
    EXPECT_TRUE(Exists(RESULT_FILE)) << "not credited before Done";
    EXPECT_EQ(Prefs::GetInt(BattleSelectorManager::nextBattleKey, 0), 0);

    TakePayout();
    // 100 + 150 = 250, checked in the counter first and then on disk, where it has to arrive
    // together with the advanced battle counter.
    EXPECT_EQ(money->GetResource(), 250);
    EXPECT_EQ(OnDisk("n_Money_count"), 250);
    EXPECT_EQ(OnDisk(BattleSelectorManager::nextBattleKey), 1);
    EXPECT_EQ(OnDiskString(MainMenuInitializer::creditedResultKey), "<absent>") << "the mark goes with the file";
    EXPECT_FALSE(Exists(RESULT_FILE));
    EXPECT_EQ(Label(), Offered("Second Wind"));
}

TEST_F(GarageStartupTest, ALostBattlesPayoutIsCreditedAndTheSameLevelIsOfferedAgain) {
    // Starting from 1 lets both mistakes show: a wrong advance would give 2, and a reset would
    // give 0.
    Prefs::SetInt(BattleSelectorManager::nextBattleKey, 1);
    Make(R"({"data":{"isSuccessful":false,"currencyGain":40}})");
    Frames(1);
    EXPECT_EQ(Popup().gainText->text(), "<sprite index=0> 40");
    TakePayout();
    EXPECT_EQ(OnDisk("n_Money_count"), 140);
    EXPECT_EQ(OnDisk(BattleSelectorManager::nextBattleKey), 1);
    EXPECT_FALSE(Exists(RESULT_FILE));
    EXPECT_EQ(Label(), Offered("Second Wind"));
}

// The game was killed after the payout's commit and before the file went: the mark names the file.
TEST_F(GarageStartupTest, AResultMarkedAsCreditedIsDeletedWithoutPayingOrAdvancingAgain) {
    WriteFile(RESULT_FILE, R"({"data":{"isSuccessful":true,"currencyGain":150}})");
    // The version is that of the file just written, so the write has to come first; without the
    // file there would be no value to dereference.
    Prefs::SetString(MainMenuInitializer::creditedResultKey, *SaveUtility::Version(MainMenuInitializer::resultKey));
    Prefs::SetInt(BattleSelectorManager::nextBattleKey, 1);
    Prefs::Save();
    // Passing nullopt keeps Make from writing the file again, which could change the version the
    // mark was taken from. The count of 250 already includes the payout: paying twice would give
    // 400, and advancing twice would store 2.
    Make(std::nullopt, 250);
    Frames(2);
    EXPECT_FALSE(Popup().IsShowing());
    EXPECT_FALSE(Exists(RESULT_FILE));
    EXPECT_EQ(money->GetResource(), 250);
    EXPECT_EQ(OnDisk(BattleSelectorManager::nextBattleKey), 1);
    EXPECT_EQ(OnDiskString(MainMenuInitializer::creditedResultKey), "<absent>");
    EXPECT_EQ(Label(), Offered("Second Wind"));
}

// A mark left by an older result never swallows a newer one.
TEST_F(GarageStartupTest, AStaleMarkDoesNotStopANewResultFromBeingPaid) {
    // The mark is present but differs from the version of the file Make writes. It must be
    // compared, not merely found, or this result would be deleted unpaid.
    Prefs::SetString(MainMenuInitializer::creditedResultKey, "12345:49");
    Make(R"({"data":{"isSuccessful":true,"currencyGain":60}})");
    Frames(1);
    ASSERT_TRUE(Popup().IsShowing());
    TakePayout();
    EXPECT_EQ(OnDisk("n_Money_count"), 160);
    EXPECT_EQ(OnDisk(BattleSelectorManager::nextBattleKey), 1);
}

TEST_F(GarageStartupTest, ANegativeGainIsNamedAndPaysNothing) {
    // A negative gain takes the same path as a gain of 0: no popup, and the file goes at once. The
    // battle still counts as won, so the counter moves to 1 although the money stays at 100.
    Make(R"({"data":{"isSuccessful":true,"currencyGain":-500}})");
    Frames(1);
    EXPECT_FALSE(Popup().IsShowing());
    EXPECT_EQ(money->GetResource(), 100);
    EXPECT_FALSE(Exists(RESULT_FILE));
    EXPECT_EQ(OnDisk(BattleSelectorManager::nextBattleKey), 1);
    EXPECT_EQ(log.Lines(LogType::Warning), Lines{"\"lastLevelResult.zemba\": data.currencyGain is -500, below 0; paying nothing."});
}

TEST_F(GarageStartupTest, TheBattleButtonHandsOverThePartsOnShowWithTheTurretsUpgradedDamageAndLoadsTheArena) {
    Prefs::SetInt(BattleSelectorManager::nextBattleKey, 2);
    Make(std::nullopt);
    // The level is set after Make, which creates the manager, and before the tap, which reads it
    // for the damage handed over.
    upgrades->SetLevel(TurretType::Sniper, 1);
    preview->parts = {ChassisType::ChassisB, BumperType::BumperC, TireType::TireD, TurretType::Sniper};
    Frames(1);
    ASSERT_EQ(Label(), Offered("Third Gear"));
    ASSERT_TRUE(Tap(RectTransform::Require(*battle.button)));
    // Both taps are delivered before a frame runs, so the selector itself has to ignore the
    // second; a repeated start would show as a second event.
    ASSERT_TRUE(Tap(RectTransform::Require(*battle.button))) << "a second tap in the same frame";
    EXPECT_EQ(Events(), Lines{"ChassisB-BumperC-TireD-Sniper-1"});

    // Read before another frame runs: the hand-off must be on disk as soon as the tap returns,
    // ahead of the scene change.
    const std::optional<ArenaConfigData> handOff = SaveUtility::LoadFromDisk<ArenaConfigData>(ArenaConfigData::saveName);
    ASSERT_TRUE(handOff);
    const ArenaConfig& arena = handOff->config;
    // GenerateCarConfig takes no turret, so the turret's type and its damage at upgrade level 1
    // are filled in on top, as the hand-off has to do.
    CarConfig expected = VehiclePartStatisticsDatabaseSO::Shared().GenerateCarConfig(ChassisType::ChassisB, BumperType::BumperC, TireType::TireD);
    expected.turretType = TurretType::Sniper;
    expected.turretDamage = 27.0f;
    EXPECT_EQ(arena.playerCarConfig, expected);
    // The stored counter, 2, is used as the index from 0, so it selects the third level both here
    // and in the label.
    EXPECT_EQ(arena.cumulativeLevelIndex, 2);
    EXPECT_EQ(arena.levelData, levels.levelData[2]);
    Frames(2);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, ARENA);
}

TEST_F(GarageStartupTest, TheBattleButtonAndThePayoutsDoneButtonAreAtLeastFortyEightDpBothWays) {
    Make(R"({"data":{"isSuccessful":true,"currencyGain":150}})");
    Frames(1);
    std::vector<Button*> buttons;
    canvas->GetComponentsInChildren(buttons, true);
    // The exact number keeps the loop from passing on an empty list. A button added to this canvas
    // has to be counted here, and it then gets the size check too.
    ASSERT_EQ(buttons.size(), 2u);
    for (const Button* b : buttons) {
        // The smaller side is compared, so a wide but low button fails.
        const glm::vec2 size = RectTransform::Require(b->gameObject()).rect().size();
        EXPECT_GE(std::min(size.x, size.y), GarageLayout::MIN_TAP) << b->gameObject().name();
    }
}

}  // namespace
}  // namespace zemba
