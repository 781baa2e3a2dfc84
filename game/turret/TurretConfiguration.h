// What makes one turret type play differently from another: its projectile, clip, firing interval,
// accuracy, shop price and damage per upgrade level. Every type is data; the controller is shared.
// The database is read from content/data/turret_configurations.json and checked where it enters, so
// the turret code only asserts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/framework/Pooling.h"
#include "game/vehicle/CarParts.h"

namespace zemba {

struct TurretParams {
    int clipSize = 10;       // shots per clip, >= 1
    float fireRate = 0.2f;   // seconds between two shots (larger fires more slowly), > 0
    float accuracy = 0.5f;   // 0..1: lead and steadiness of unguided turrets, homing chance of guided ones
};

struct TurretLevel {
    int upgradeCost = 0;   // currency to go from this level to the next; unused on the last level
    float damage = 5.0f;   // hit points per projectile at this level
};

struct TurretConfiguration {
    std::string name;  // shown in the garage
    TurretType type = TurretType::MachineGun;
    PoolRecipe projectileRecipe;  // its template's root carries a TurretProjectilePoolable
    TurretParams parameters;
    int unlockCost = 0;
    std::vector<TurretLevel> upgradeLevels;  // level 0 is a newly bought turret's; never empty once loaded
};

// Data asset, shared and read-only once loaded: its configurations (and their recipes, which pools key
// by identity) stay where they are for as long as the database lives.
struct TurretConfigurationDatabaseSO {
    std::vector<TurretConfiguration> configurations;

    // The first configuration of that type, or none.
    const TurretConfiguration* GetConfiguration(TurretType type) const;
    // The configuration a car with that turret type fights with: its own, or the machine gun's (with
    // one warning naming the type) when the type is outside the enumeration or has no configuration.
    // None only for a database without a machine gun, which the loader never produces.
    const TurretConfiguration* ConfigurationOrMachineGun(TurretType type) const;

    // A configuration whose type is not a turret type's name is logged and left out, as is a second one
    // of a type; each bad field is logged and keeps its default. A database without a machine gun gets
    // a built-in one, logged, so the fallback always exists.
    static TurretConfigurationDatabaseSO Load(const std::string& path);
    static TurretConfigurationDatabaseSO FromJson(const nlohmann::json& json, std::string_view fileLabel);
    // The game's database, content/data/turret_configurations.json, loaded on first use.
    static const TurretConfigurationDatabaseSO& Shared();
};

}  // namespace zemba
