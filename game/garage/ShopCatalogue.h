// What the shop's cards are, as a designer edits them in content/data/shop_cards.json: per part name
// ("ChassisB", "Sniper"), the ten letters that key the card's bought flag in the preference store, and
// whether the card is owned from the start and whether it offers a rewarded buy. Prices are not here:
// parts cost what content/data/garage_economy.json says, turrets their configuration's unlock cost.
//
// Checked where it enters, each problem in one warning naming the file and the field: a part the shop
// does not sell is ignored; an identifier that is not ten letters a-z, or that another card already
// uses, and a card left out, get an identifier made from the part's name (the same on every run, so a
// purchase stays found); the first part of each kind (ChassisA, BumperA, TireA, MachineGun), which a new
// player has equipped, is always owned from the start.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/storage/ContentLoader.h"
#include "game/vehicle/CarParts.h"

namespace zemba {

struct ShopCardSettings {
    std::string identifier;    // ten letters a-z
    bool startBought = false;  // owned from the start: shows "OWNED", nothing is stored
    bool rewarded = false;     // a rewarded buy button beside the paid one
    bool operator==(const ShopCardSettings&) const = default;
};
ZEMBA_RECORD(ShopCardSettings, (identifier, Check{}.Required()), startBought, rewarded)

struct ShopCatalogue {
    static constexpr std::string_view CONTENT_PATH = "data/shop_cards.json";

    std::string comment;  // the designers' note at the top of the file; the game reads nothing in it
    std::map<std::string, ShopCardSettings> cards;  // by part name; one for every part the shop sells

    // The card of a part; the settings of a part the shop does not sell are empty.
    template <class E>
    ShopCardSettings Card(E part) const;

    // An identifier made from a part's name: ten letters a-z, the same on every run.
    static std::string IdentifierFromName(std::string_view partName);

    static ShopCatalogue Load(const std::string& path);
    static ShopCatalogue FromJson(const OrderedJson& json, std::string_view fileLabel);
    // The game's catalogue, CONTENT_PATH, loaded on first use.
    static const ShopCatalogue& Shared();

private:
    void Validate(std::string_view fileLabel);
};
ZEMBA_RECORD(ShopCatalogue, comment, (cards, Check{}.Required()))

template <class E>
ShopCardSettings ShopCatalogue::Card(E part) const {
    auto it = cards.find(std::string(PartTypeName(part)));
    return it == cards.end() ? ShopCardSettings{} : it->second;
}

}  // namespace zemba
