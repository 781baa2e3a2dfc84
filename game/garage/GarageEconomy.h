// The garage's prices and payouts, as a designer edits them in content/data/garage_economy.json: the
// Money a new player starts with, the currency bonus, the price of every part the shop sells and the
// price list of every stat upgrade. Checked where it enters: a value out of range, a part or upgrade
// kind the game does not know, or one left out is named in one warning and takes its default below.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/ContentLoader.h"
#include "game/garage/CurrencyRewarder.h"
#include "game/garage/UpgradeType.h"
#include "game/vehicle/CarParts.h"

namespace zemba {

struct GarageEconomy {
    static constexpr std::string_view CONTENT_PATH = "data/garage_economy.json";
    static constexpr int MAX_PRICE = 1'000'000'000;

    std::string comment;  // the designers' note at the top of the file; the game reads nothing in it
    int startingCount = 150;
    CurrencyBonusSettings currencyBonus;
    // By part name, for the parts a player can own (ChassisA to ChassisE, every bumper and tire); 0 for
    // the parts owned from the start.
    std::map<std::string, int> partPrices{
        {"ChassisA", 0},    {"ChassisB", 400},  {"ChassisC", 700},  {"ChassisD", 1000}, {"ChassisE", 1500},
        {"BumperA", 0},     {"BumperB", 250},   {"BumperC", 500},   {"BumperD", 800},   {"BumperE", 1200},
        {"TireA", 0},       {"TireB", 250},     {"TireC", 500},     {"TireD", 800},     {"TireE", 1200},
    };
    // By upgrade kind: costs[i] is the price of level i to i + 1; the length is the highest level.
    std::map<std::string, std::vector<int>> statUpgradeCosts{
        {"Speed", {100, 200, 350, 550, 800}},
        {"Durability", {100, 200, 350, 550, 800}},
        {"Restoration", {150, 300, 500}},
        {"Handling", {100, 200, 350, 550, 800}},
    };

    // The price of a part the shop sells; -1 for a part it does not sell (the opponents' chassis).
    template <class E>
    int PartPrice(E part) const;
    const std::vector<int>& UpgradeCosts(UpgradeType type) const;

    static GarageEconomy Load(const std::string& path);
    static GarageEconomy FromJson(const OrderedJson& json, std::string_view fileLabel);
    // The game's economy, CONTENT_PATH, loaded on first use.
    static const GarageEconomy& Shared();

private:
    int PriceByName(std::string_view name) const;
    void Validate(std::string_view fileLabel);
};

// Every value but the comment must be given.
ZEMBA_RECORD(CurrencyBonusSettings, (cooldown, Check::Between(0, 7 * 24 * 3600).Required()),
             (reward, Check::Between(1, GarageEconomy::MAX_PRICE).Required()), (iconCount, Check::Between(1, 100).Required()),
             (freq, Check::Between(0, 100).Required()), (amp, Check::Between(0, 1).Required()))
ZEMBA_RECORD(GarageEconomy, comment, (startingCount, Check::Between(0, GarageEconomy::MAX_PRICE).Required()),
             (currencyBonus, Check().Required()), (partPrices, Check().Required()),
             (statUpgradeCosts, Check::Between(1, GarageEconomy::MAX_PRICE).Required()))

template <class E>
int GarageEconomy::PartPrice(E part) const {
    if constexpr (std::is_same_v<E, ChassisType>)
        if (!IsPlayerChassis(part)) return -1;
    return IsPartType(part) ? PriceByName(PartTypeName(part)) : -1;
}

}  // namespace zemba
