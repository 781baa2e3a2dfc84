// What makes one turret type play differently from another: its projectile, clip, firing interval,
// accuracy, shop price and damage per upgrade level. Every type is data; the controller is shared.
// The database is read from content/data/turret_configurations.json through the content loader and
// checked where it enters, so the turret code only asserts.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/ContentLoader.h"
#include "game/framework/Pooling.h"
#include "game/vehicle/CarParts.h"
#include "game/vehicle/CarPartsContent.h"

namespace zemba {

struct TurretParams {
    int clipSize = 10;       // shots per clip
    float fireRate = 0.2f;   // seconds between two shots (larger fires more slowly)
    float accuracy = 0.5f;   // 0..1: lead and steadiness of unguided turrets, homing chance of guided ones
};
ZEMBA_RECORD(TurretParams, (clipSize, Check::Between(1, 10000)), (fireRate, Check::Between(0.01, 60)),
             (accuracy, Check::Fraction()))

struct TurretLevel {
    int upgradeCost = 0;   // currency to go from this level to the next; unused on the last level
    float damage = 5.0f;   // hit points per projectile at this level
};
ZEMBA_RECORD(TurretLevel, (upgradeCost, Check::Between(0, 1e9)), (damage, Check::Between(0, 1e6)))

// The recipe of the machine gun's bullet, which a configuration fires until its file names another.
PoolRecipe MachineGunBulletRecipe();

struct TurretConfiguration {
    std::string name;  // shown in the garage
    // Outside the enumeration until the file names one: a configuration that never says which turret it
    // is does not load.
    TurretType type = static_cast<TurretType>(-1);
    PoolRecipe projectileRecipe = MachineGunBulletRecipe();  // its template carries a TurretProjectilePoolable
    TurretParams parameters;
    int unlockCost = 0;
    std::vector<TurretLevel> upgradeLevels;  // level 0 is a newly bought turret's; never empty once loaded
};
ZEMBA_RECORD(TurretConfiguration, name, (type, Check{}.Required()), projectileRecipe, parameters,
             (unlockCost, Check::Between(0, 1e9)), upgradeLevels)

// Data asset, shared and read-only once loaded: its configurations (and their recipes, which pools key
// by identity) stay where they are for as long as the database lives.
struct TurretConfigurationDatabaseSO {
    static constexpr const char* CONTENT_FILE = "data/turret_configurations.json";

    std::vector<TurretConfiguration> configurations;

    // The first configuration of that type, or none.
    const TurretConfiguration* GetConfiguration(TurretType type) const;
    // The configuration a car with that turret type fights with: its own, or the machine gun's (with
    // one warning naming the type) when the type is outside the enumeration or has no configuration.
    // None only for a database without a machine gun, which the loader never produces.
    const TurretConfiguration* ConfigurationOrMachineGun(TurretType type) const;

    // Each bad value is one line naming the file and the field and keeps its default; a configuration
    // without a turret type's name is left out, as is a second one of a type, and one without levels
    // gets a level of the default damage. A database without a machine gun gets a built-in one, so the
    // fallback above always exists. The turret templates are registered first, so the file can name
    // them. `path` lies inside content/ unless it is absolute.
    static TurretConfigurationDatabaseSO Load(const std::filesystem::path& path = CONTENT_FILE);
    static TurretConfigurationDatabaseSO FromJson(const OrderedJson& json, std::string_view fileLabel);
    // The game's database, loaded on first use.
    static const TurretConfigurationDatabaseSO& Shared();

private:
    void Settle(std::string_view source);
};
ZEMBA_RECORD(TurretConfigurationDatabaseSO, configurations)

}  // namespace zemba
