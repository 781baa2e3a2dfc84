// The cosmetics shop: the first run's equipped set and its exact file, card press, preview, equip and
// the revert when a panel is left (with the tried-on card pressable again at once), buying a card
// equips it and names it in analytics, taps that arrive together charge once, and what a damaged or
// out-of-range save file gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/storage/PreferenceStore.h"
#include "engine/ui/RichTextLabel.h"
#include "game/garage/BuyableButton.h"
#include "game/garage/RewardedBuyButton.h"
#include "tests/game/garage/ShopFixture.h"

namespace zemba {
namespace {

using Lines = std::vector<std::string>;
using L = GarageLayout;
constexpr const char* COSMETICS_FILE = "cosmeticsData.zemba";
constexpr PartChoice DEFAULTS{};

class ShopCosmeticsTest : public test::ShopFixture {
protected:
    void Start(int startingMoney = 5000) {
        BuildGarageShop(startingMoney);
        Frames(2);
        preview->rebuilds.clear();
        Debug::Clear();
    }
    std::string Saved() const { return File(COSMETICS_FILE); }
};

TEST_F(ShopCosmeticsTest, AFirstRunEquipsTheFirstPartsWritesThemAtOnceAndShowsThemOwned) {
    BuildGarageShop(100);
    EXPECT_EQ(Saved(), R"({"chassis":0,"bumper":0,"tire":0,"turret":0})") << "written in the creation step";
    Frames(2);
    EXPECT_EQ(preview->parts, DEFAULTS);
    EXPECT_EQ(preview->rebuilds, Lines{"quiet"});
    EXPECT_EQ(chassis[0].buy->costText->text(), "OWNED");
    EXPECT_EQ(bumpers[0].buy->costText->text(), "OWNED");
    EXPECT_EQ(tires[0].buy->costText->text(), "OWNED");
    EXPECT_EQ(Border(chassis[0]), L::EQUIPPED_BORDER);
    EXPECT_EQ(Border(chassis[1]), L::LOCKED_BORDER);
    EXPECT_TRUE(turretCards[0].buy->IsBought()) << "the machine gun's buy button is bought at the start";
    EXPECT_EQ(upgrades->GetLevel(TurretType::MachineGun), 0);
}

TEST_F(ShopCosmeticsTest, PressingALockedCardTriesItOnAndPressingAnOwnedCardEquipsIt) {
    Prefs::SetInt(Identifier(TireType::TireC), 1);  // bought on an earlier visit
    Start();
    tires[1].card->OnPressPreview();  // TireB, locked
    EXPECT_EQ(preview->parts.tire, TireType::TireB);
    EXPECT_EQ(preview->rebuilds, Lines{"effects"});
    EXPECT_EQ(Saved(), R"({"chassis":0,"bumper":0,"tire":0,"turret":0})");
    EXPECT_EQ(Border(tires[1]), L::EQUIPPED_BORDER) << "the card being tried on";

    tires[2].card->OnPressPreview();  // TireC, owned
    EXPECT_EQ(preview->parts.tire, TireType::TireC);
    EXPECT_EQ(Saved(), R"({"chassis":0,"bumper":0,"tire":2,"turret":0})");
    EXPECT_EQ(Border(tires[1]), L::LOCKED_BORDER);
    EXPECT_EQ(Border(tires[0]), L::UNLOCKED_BORDER);

    tires[2].card->OnPressPreview();
    EXPECT_EQ(preview->rebuilds, (Lines{"effects", "effects"})) << "pressing the previewed card again does nothing";
}

TEST_F(ShopCosmeticsTest, LeavingAPanelPutsTheEquippedPartsBackAndTheTriedOnCardCanBePressedAgain) {
    Start();
    shop->OnMainPanelSwitched(1);
    EXPECT_EQ(preview->rebuilds, Lines{}) << "only equipped parts on the car: nothing to revert";

    chassis[3].card->OnPressPreview();  // ChassisD, locked
    shop->OnMainPanelSwitched(1);
    EXPECT_EQ(preview->parts, DEFAULTS);
    EXPECT_EQ(preview->rebuilds, (Lines{"effects", "effects"}));
    EXPECT_EQ(Border(chassis[3]), L::LOCKED_BORDER);
    EXPECT_EQ(Border(chassis[0]), L::EQUIPPED_BORDER);

    chassis[3].card->OnPressPreview();
    EXPECT_EQ(preview->parts.chassis, ChassisType::ChassisD) << "the revert forgot the previewed card";
    EXPECT_EQ(preview->rebuilds.size(), 3u);
}

TEST_F(ShopCosmeticsTest, BuyingACardEquipsItAlsoWhileItIsTriedOnAndNamesThePartOnly) {
    Start(2000);
    bumpers[2].card->OnPressPreview();  // tried on, then bought
    ASSERT_TRUE(Tap(*bumpers[2].buy));
    EXPECT_EQ(money->GetResource(), 2000 - GarageEconomy::Shared().PartPrice(BumperType::BumperC));
    EXPECT_EQ(Saved(), R"({"chassis":0,"bumper":2,"tire":0,"turret":0})");
    EXPECT_EQ(Border(bumpers[2]), L::EQUIPPED_BORDER);

    ASSERT_NE(bumpers[1].rewarded, nullptr) << "the catalogue gives BumperB a rewarded button";
    bumpers[1].rewarded->RewardClaimedEvent.Invoke(bumpers[1].rewarded);  // a watched ad
    EXPECT_EQ(Saved(), R"({"chassis":0,"bumper":1,"tire":0,"turret":0})");
    EXPECT_EQ(preview->parts.bumper, BumperType::BumperB);
    EXPECT_EQ(Events(), (Lines{"cosmeticBought:BumperType:BumperC", "cosmeticBought:BumperType:BumperB"}));
}

TEST_F(ShopCosmeticsTest, TapsOnABuyButtonInOneFrameChargeOnce) {
    Start(2000);
    const int price = GarageEconomy::Shared().PartPrice(ChassisType::ChassisB);
    ASSERT_TRUE(Tap(*chassis[1].buy));
    Tap(*chassis[1].buy);
    chassis[1].buy->OnBuyTapped();
    EXPECT_EQ(money->GetResource(), 2000 - price);
    EXPECT_EQ(Events(), Lines{"cosmeticBought:ChassisType:ChassisB"});
}

TEST_F(ShopCosmeticsTest, ADamagedFileIsKeptAsideAndNeverOverwritten) {
    const std::string damaged = R"({"chassis":3,"bumper":2,"ti)";
    WriteFile(COSMETICS_FILE, damaged);
    BuildGarageShop(100);
    Frames(2);
    EXPECT_EQ(File("cosmeticsData.zemba.corrupt"), damaged);
    EXPECT_EQ(Saved(), R"({"chassis":0,"bumper":0,"tire":0,"turret":0})");
    EXPECT_EQ(preview->parts, DEFAULTS);
    tires[0].card->OnPressPreview();
    EXPECT_EQ(File("cosmeticsData.zemba.corrupt"), damaged) << "later saves leave it alone";
}

TEST_F(ShopCosmeticsTest, ASavedPartTheShopDoesNotSellOrThePlayerDoesNotOwnEquipsTheFirstOfItsKind) {
    Prefs::SetInt(Identifier(TireType::TireD), 1);
    WriteFile(COSMETICS_FILE, R"({"chassis":7,"bumper":9,"tire":3,"turret":2})");
    BuildGarageShop(100);
    Frames(2);
    EXPECT_EQ(preview->parts, (PartChoice{ChassisType::ChassisA, BumperType::BumperA, TireType::TireD, TurretType::MachineGun}));
    EXPECT_EQ(log.Lines(LogType::Warning),
              (Lines{"cosmeticsData.zemba: chassis is 7, not a ChassisType the shop sells; equipping ChassisA.",
                     "cosmeticsData.zemba: bumper is 9, not a BumperType the shop sells; equipping BumperA.",
                     "cosmeticsData.zemba: turret is Sniper, which the player does not own; equipping MachineGun."}));
    EXPECT_EQ(Saved(), R"({"chassis":7,"bumper":9,"tire":3,"turret":2})") << "kept until the player equips something";
}

TEST_F(ShopCosmeticsTest, EveryButtonOnACardIsAtLeastFortyEightDpBothWays) {
    Start();
    std::vector<Button*> buttons;
    canvas->GetComponentsInChildren(buttons, true);
    ASSERT_GT(buttons.size(), 40u);
    for (const Button* b : buttons) {
        const glm::vec2 size = RectTransform::Require(b->gameObject()).rect().size();
        EXPECT_GE(std::min(size.x, size.y), L::MIN_TAP) << b->gameObject().name();
    }
}

}  // namespace
}  // namespace zemba
