// Turret levels: the exact save file and the first look-up's entry, unlocking at 0 on a paid or
// rewarded purchase, upgrading to the last level and "MAX", a one-level turret, the machine gun owned
// from the start, taps that arrive together, a bought turret whose level was lost, and the levels read
// from a damaged or out-of-range file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/RichTextLabel.h"
#include "game/garage/BuyableButton.h"
#include "game/garage/RewardedBuyButton.h"
#include "tests/game/garage/ShopFixture.h"

namespace zemba {
namespace {

using Lines = std::vector<std::string>;
constexpr const char* LEVELS_FILE = "turretUpgrades.zemba";

class TurretUpgradeTest : public test::ShopFixture {
protected:
    void Start(int startingMoney) {
        BuildGarageShop(startingMoney);
        Frames(2);
        preview->rebuilds.clear();
        Debug::Clear();
    }
    ShopCardPieces<TurretType>& Card(TurretType type) { return turretCards[static_cast<std::size_t>(type)]; }
    std::string UpgradeLabel(TurretType type) { return Card(type).upgrade->costText->text(); }
    bool UpgradeShown(TurretType type) { return Card(type).upgrade->gameObject().activeInHierarchy(); }
    bool UpgradeInteractable(TurretType type) { return Card(type).upgrade->GetComponent<Button>()->interactable(); }
};

TEST_F(TurretUpgradeTest, TheFirstLookUpOfATurretAppendsItNotOwnedAndSavesTheExactShape) {
    Start(0);
    EXPECT_EQ(File(LEVELS_FILE), R"({"data":[{"type":0,"level":0}]})") << "the machine gun, owned from the start";
    EXPECT_EQ(upgrades->GetLevel(TurretType::Sniper), -1);
    EXPECT_EQ(File(LEVELS_FILE), R"({"data":[{"type":0,"level":0},{"type":2,"level":-1}]})");
}

class TurretUnlockTest : public TurretUpgradeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TurretUnlockTest, BuyingATurretUnlocksItAtLevelZeroAndShowsItsFirstUpgrade) {
    const bool rewarded = GetParam();
    Start(1000);
    ShopCardPieces<TurretType>& minigun = Card(TurretType::Minigun);
    EXPECT_FALSE(UpgradeShown(TurretType::Minigun)) << "hidden until unlocked";
    EXPECT_EQ(minigun.buy->cost, 600) << "the unlock cost of its configuration";
    if (rewarded) {
        ASSERT_NE(minigun.rewarded, nullptr) << "the catalogue gives the minigun a rewarded button";
        minigun.rewarded->RewardClaimedEvent.Invoke(minigun.rewarded);  // a watched ad
    } else {
        ASSERT_TRUE(Tap(*minigun.buy));
    }
    EXPECT_EQ(upgrades->GetLevel(TurretType::Minigun), 0);
    EXPECT_TRUE(UpgradeShown(TurretType::Minigun));
    EXPECT_EQ(UpgradeLabel(TurretType::Minigun), "<sprite index=0> 250");
    EXPECT_EQ(money->GetResource(), rewarded ? 1000 : 400);
    EXPECT_EQ(Events(), Lines{"cosmeticBought:TurretType:Minigun"});
}

INSTANTIATE_TEST_SUITE_P(PaidAndRewarded, TurretUnlockTest, ::testing::Bool());

TEST_F(TurretUpgradeTest, AnUpgradeRaisesTheLevelForItsPriceUpToTheLastThenShowsMax) {
    Start(350);
    const TurretType gun = TurretType::MachineGun;
    EXPECT_EQ(UpgradeLabel(gun), "<sprite index=0> 100");
    ASSERT_TRUE(Tap(*Card(gun).upgrade));
    EXPECT_EQ(upgrades->GetLevel(gun), 1);
    EXPECT_EQ(money->GetResource(), 250);
    EXPECT_EQ(preview->rebuilds, Lines{"effects"});
    EXPECT_EQ(UpgradeLabel(gun), "<sprite index=0> 200");
    Frames(2);
    ASSERT_TRUE(Tap(*Card(gun).upgrade));
    EXPECT_EQ(upgrades->GetLevel(gun), 2);
    EXPECT_EQ(money->GetResource(), 50);
    EXPECT_EQ(UpgradeLabel(gun), "MAX");
    EXPECT_FALSE(UpgradeInteractable(gun));
    Frames(2);
    Card(gun).upgrade->OnUpgradeTapped();
    EXPECT_EQ(upgrades->GetLevel(gun), 2) << "no step past the last";
    EXPECT_EQ(OnDisk("n_Money_count"), 50) << "each spend committed with its level";
    // Every card's button asked for its turret's level when the count changed.
    EXPECT_EQ(File(LEVELS_FILE),
              R"({"data":[{"type":0,"level":2},{"type":1,"level":-1},{"type":2,"level":-1},{"type":3,"level":-1},{"type":4,"level":-1}]})");
    EXPECT_EQ(Events(), (Lines{"turretUpgraded:MachineGun:1", "turretUpgraded:MachineGun:2"}));
}

TEST_F(TurretUpgradeTest, ATurretWithOneLevelShowsMaxOnceUnlocked) {
    Start(600);
    ASSERT_TRUE(Tap(*Card(TurretType::Bazooka).buy));
    EXPECT_EQ(UpgradeLabel(TurretType::Bazooka), "MAX");
    EXPECT_FALSE(UpgradeInteractable(TurretType::Bazooka));
}

TEST_F(TurretUpgradeTest, TapsThatArriveTogetherUpgradeOnce) {
    Start(1000);
    Card(TurretType::MachineGun).upgrade->OnUpgradeTapped();
    Card(TurretType::MachineGun).upgrade->OnUpgradeTapped();
    Frames(1);
    Card(TurretType::MachineGun).upgrade->OnUpgradeTapped();
    EXPECT_EQ(upgrades->GetLevel(TurretType::MachineGun), 1);
    EXPECT_EQ(money->GetResource(), 900);
    Frames(1);
    Card(TurretType::MachineGun).upgrade->OnUpgradeTapped();
    EXPECT_EQ(upgrades->GetLevel(TurretType::MachineGun), 2) << "a later tap is a new upgrade";
}

// The file went after the purchase (removed, or damaged and set aside): the bought flag still says owned.
TEST_F(TurretUpgradeTest, ABoughtTurretWhoseLevelWasLostIsUnlockedAgainWithoutPaying) {
    Prefs::SetInt(Identifier(TurretType::Sniper), 1);
    Start(1000);
    EXPECT_EQ(upgrades->GetLevel(TurretType::Sniper), 0);
    EXPECT_TRUE(UpgradeShown(TurretType::Sniper));
    EXPECT_EQ(money->GetResource(), 1000);
}

TEST_F(TurretUpgradeTest, LevelsOutsideTheirTableAreReadAsTheNearestAndUnknownTypesAreKept) {
    WriteFile(LEVELS_FILE, R"({"data":[{"type":0,"level":9},{"type":2,"level":-4},{"type":42,"level":1}]})");
    BuildGarageShop(0);
    EXPECT_EQ(log.Lines(LogType::Warning),
              (Lines{"turretUpgrades.zemba: data[0].level is 9, outside -1..2 for MachineGun; reading it as 2.",
                     "turretUpgrades.zemba: data[1].level is -4, outside -1..1 for Sniper; reading it as -1.",
                     "turretUpgrades.zemba: data[2].type is 42, not a turret type; keeping the entry unread."}));
    EXPECT_EQ(upgrades->GetLevel(TurretType::MachineGun), 2);
    upgrades->SetLevel(TurretType::Sniper, 0);
    EXPECT_EQ(File(LEVELS_FILE), R"({"data":[{"type":0,"level":2},{"type":2,"level":0},{"type":42,"level":1}]})");
}

TEST_F(TurretUpgradeTest, ADamagedFileIsKeptAsideAndTheFreshOneIsWrittenBesideIt) {
    const std::string damaged = R"({"data":[{"type":0,"level":3},)";
    WriteFile(LEVELS_FILE, damaged);
    Start(0);
    EXPECT_EQ(File("turretUpgrades.zemba.corrupt"), damaged);
    EXPECT_EQ(File(LEVELS_FILE), R"({"data":[{"type":0,"level":0}]})");
    upgrades->SetLevel(TurretType::Minigun, 0);
    EXPECT_EQ(File("turretUpgrades.zemba.corrupt"), damaged);
}

}  // namespace
}  // namespace zemba
