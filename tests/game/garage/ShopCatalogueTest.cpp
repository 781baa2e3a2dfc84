// The shop's cards as content: the shipped file loads clean with a card and a distinct identifier for
// every part the shop sells, the first part of each kind owned from the start, and the atlas holding
// every card's borders and picture; bad entries are named once and take a fallback that stays the
// same from run to run, so a player's purchase is still found.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Texture.h"
#include "game/garage/GarageBuilder.h"
#include "game/garage/ShopCatalogue.h"
#include "tests/game/garage/EconomyFixture.h"

namespace zemba {
namespace {

using Lines = std::vector<std::string>;

class ShopCatalogueTest : public test::EconomyFixture {};

TEST_F(ShopCatalogueTest, TheShippedFileLoadsCleanWithADistinctCardForEveryPartSold) {
    const ShopCatalogue catalogue = ShopCatalogue::Load(Content::Path(ShopCatalogue::CONTENT_PATH));
    EXPECT_EQ(log.Lines(LogType::Warning), Lines{});
    ASSERT_EQ(catalogue.cards.size(), 20u) << "five chassis, bumpers, tires and turrets";
    std::set<std::string> identifiers;
    for (const auto& [part, card] : catalogue.cards) identifiers.insert(card.identifier);
    EXPECT_EQ(identifiers.size(), 20u);
    for (const std::string part : {"ChassisA", "BumperA", "TireA", "MachineGun"}) EXPECT_TRUE(catalogue.cards.at(part).startBought) << part;
    EXPECT_FALSE(catalogue.cards.at("Sniper").startBought);
}

TEST_F(ShopCatalogueTest, TheAtlasHoldsEveryCardsBordersAndPicture) {
    std::string error;
    const auto atlas = SpriteAtlas::Load(Content::Path("sprites/atlas.png"), Content::Path("sprites/atlas.json"), error);
    ASSERT_TRUE(atlas) << error;
    for (const char* border : {GarageLayout::LOCKED_BORDER, GarageLayout::UNLOCKED_BORDER, GarageLayout::EQUIPPED_BORDER})
        EXPECT_NE(atlas->Find(border), nullptr) << border;
    for (const auto& [part, card] : ShopCatalogue::Shared().cards) EXPECT_NE(atlas->Find(GarageLayout::PictureSprite(part)), nullptr) << part;
}

TEST_F(ShopCatalogueTest, BadCardsAreNamedOnceAndTakeAStableFallback) {
    const ShopCatalogue catalogue = ShopCatalogue::FromJson(OrderedJson::parse(R"({"cards": {
        "ChassisA": {"identifier": "aaaaaaaaaa"},
        "ChassisB": {"identifier": "SHOUTING!!"},
        "ChassisC": {"identifier": "aaaaaaaaaa"},
        "E_ChassisA": {"identifier": "bbbbbbbbbb"}}})"),
                                                            "cards.json");
    const Lines warnings = log.Lines(LogType::Warning);
    ASSERT_GE(warnings.size(), 4u);
    EXPECT_EQ(warnings[0], "cards.json: field 'cards.E_ChassisA' is not a part the shop sells; ignored.");
    EXPECT_EQ(warnings[1], "cards.json: field 'cards.ChassisA.startBought' is false, but a new player has it equipped; using true.");
    EXPECT_EQ(warnings[2], "cards.json: field 'cards.ChassisB.identifier' is not ten letters a-z; using " +
                               ShopCatalogue::IdentifierFromName("ChassisB") + ".");
    EXPECT_EQ(warnings[3], "cards.json: field 'cards.ChassisC.identifier' is used by another card; using " +
                               ShopCatalogue::IdentifierFromName("ChassisC") + ".");
    EXPECT_EQ(catalogue.cards.at("ChassisA").identifier, "aaaaaaaaaa");
    EXPECT_EQ(catalogue.cards.at("BumperD").identifier, ShopCatalogue::IdentifierFromName("BumperD")) << "a card left out";
    EXPECT_TRUE(catalogue.cards.at("MachineGun").startBought);
    EXPECT_EQ(catalogue.cards.size(), 20u);
    EXPECT_EQ(ShopCatalogue::IdentifierFromName("BumperD").size(), 10u);
    EXPECT_NE(ShopCatalogue::IdentifierFromName("BumperD"), ShopCatalogue::IdentifierFromName("BumperE"));
}

}  // namespace
}  // namespace zemba
