// The fixed numbers of every car part and its display name: a chassis gives a car its health and top
// speed, a bumper its armour, a set of tires its handling. The battle start turns the parts on show into
// the player's CarConfig here (the caller then sets the turret type and damage).
//
// Read from content/data/part_statistics.json and checked where it enters: each record names its part
// by the enumerator's name ("ChassisB"); a record of an unknown part or a second one of a part is named
// and left out, a value out of CarConfig's ranges is named and takes the lower bound, and a part without
// a record is named and gets the record Populate gives it. So once loaded the database holds one record
// per enumerator, and lookups only assert.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/JsonRecord.h"
#include "game/vehicle/CarConfig.h"
#include "game/vehicle/CarParts.h"

namespace zemba {

struct ChassisStatistics {
    ChassisType type = ChassisType::ChassisA;
    std::string name;                      // shown in the shop
    float health = CarConfig::MIN_HEALTH;  // hit points
    float speed = CarConfig::MIN_SPEED;    // motor torque at full throttle
};

struct BumperStatistics {
    BumperType type = BumperType::BumperA;
    std::string name;
    float armor = CarConfig::MIN_ARMOR;  // fraction of each hit absorbed
};

struct TireStatistics {
    TireType type = TireType::TireA;
    std::string name;
    float handling = CarConfig::MIN_HANDLING;  // steering limit, degrees
};

// Data asset: shared and read-only once loaded.
struct VehiclePartStatisticsDatabaseSO {
    static constexpr std::string_view CONTENT_PATH = "data/part_statistics.json";

    std::vector<ChassisStatistics> chassisStatistics;
    std::vector<BumperStatistics> bumperStatistics;
    std::vector<TireStatistics> tireStatistics;

    // The first record of the type, or none.
    const ChassisStatistics* GetChassisStatistics(ChassisType type) const;
    const BumperStatistics* GetBumperStatistics(BumperType type) const;
    const TireStatistics* GetTireStatistics(TireType type) const;

    // The player's car numbers for a choice of parts, copied as they stand (Sanitize applies the bounds
    // where the car is built); turret type MachineGun and turret damage 0, for the caller to replace. A
    // part type outside its enumeration (from a damaged save) is named in one warning and the first part
    // of its kind stands in; a part without a record gets Populate's numbers, with a warning.
    CarConfig GenerateCarConfig(ChassisType chassis, BumperType bumper, TireType tire) const;

    // Authoring: appends, in declaration order, a record for every enumerator that has none, with no name
    // and CarConfig's lower bounds (health 1, speed 0, armour 0, handling 20). Existing records stay.
    void Populate();

    static VehiclePartStatisticsDatabaseSO Load(const std::string& path);
    static VehiclePartStatisticsDatabaseSO FromJson(const OrderedJson& json, std::string_view fileLabel);
    // The game's database, CONTENT_PATH, loaded on first use.
    static const VehiclePartStatisticsDatabaseSO& Shared();
};

}  // namespace zemba
