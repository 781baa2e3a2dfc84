/*
 * Loads the turret configurations, repairs them and looks them up by type. Load and FromJson both
 * register the turret templates, fill a database from JSON and pass it through Settle, which
 * drops, completes or adds entries until each type appears at most once and a machine gun is
 * present. Lookups hand out pointers into the database's vector, so they hold only while that
 * database lives and its vector is unchanged; Shared keeps one constant database for the rest of
 * the run.
 */
#include "game/turret/TurretConfiguration.h"

#include <algorithm>
#include <string>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/PrefabRegistry.h"
#include "game/turret/TurretTemplates.h"

namespace zemba {

namespace {

constexpr const char* MACHINE_GUN_BULLET = "MachineGunBullet";

TurretConfiguration BuiltInMachineGun() {
    TurretConfiguration c;
    c.name = "Machine Gun";
    c.type = TurretType::MachineGun;
    c.projectileRecipe.startingPoolSize = 40;
    c.parameters = {12, 0.15f, 0.6f};
    // Each cost buys the step to the next level, so going from damage 4 to damage 9 takes 100 +
    // 250 + 500 + 900 = 1750; the last level has nothing to buy.
    c.upgradeLevels = {{100, 4.0f}, {250, 5.0f}, {500, 6.0f}, {900, 7.5f}, {0, 9.0f}};
    return c;
}

}  // namespace

// Runs for every TurretConfiguration built without a recipe, since it is that field's default, so
// it registers the templates itself and does not rely on the caller having done so.
PoolRecipe MachineGunBulletRecipe() {
    RegisterTurretTemplates();
    const Prefab* bullet = PrefabRegistry::Find(MACHINE_GUN_BULLET);
    ZEMBA_ASSERT(bullet, "the turret templates always register the machine gun's bullet");
    return PoolRecipe{MACHINE_GUN_BULLET, 20, *bullet};
}

const TurretConfiguration* TurretConfigurationDatabaseSO::GetConfiguration(TurretType type) const {
    for (const TurretConfiguration& c : configurations)
        if (c.type == type) return &c;
    return nullptr;
}

const TurretConfiguration* TurretConfigurationDatabaseSO::ConfigurationOrMachineGun(TurretType type) const {
    if (IsPartType(type))
        if (const TurretConfiguration* c = GetConfiguration(type)) return c;
    // The type's name is asked for only after IsPartType accepts it; any other value is reported
    // by its number alone.
    Debug::LogWarning("Turret type " + std::to_string(static_cast<int>(type)) +
                      (IsPartType(type) ? " (" + std::string(PartTypeName(type)) + ") has no configuration" : " is not a turret type") +
                      "; using the machine gun.");
    return GetConfiguration(TurretType::MachineGun);
}

// Builds a second list and leaves the source entries in place, so the index in each warning is the
// entry's position in the file. With MachineGun at 0 and again at 2, entry 0 is kept and the
// warning names configurations[2].type.
void TurretConfigurationDatabaseSO::Settle(std::string_view source) {
    std::vector<TurretConfiguration> kept;
    kept.reserve(configurations.size() + 1);
    for (std::size_t i = 0; i < configurations.size(); ++i) {
        TurretConfiguration& c = configurations[i];
        const std::string field = "configurations[" + std::to_string(i) + "]";
        if (!IsPartType(c.type)) continue;  // the loader has said what is wrong with its type
        const bool repeated = std::any_of(kept.begin(), kept.end(), [&](const TurretConfiguration& k) { return k.type == c.type; });
        if (repeated) {
            ContentLoader::Warn(source, field + ".type", "repeats " + std::string(PartTypeName(c.type)), "left out");
            continue;
        }
        if (c.upgradeLevels.empty()) {
            ContentLoader::Warn(source, field + ".upgradeLevels", "holds no level", "using one level of the default damage");
            c.upgradeLevels.emplace_back();
        }
        if (c.name.empty()) c.name = std::string(PartTypeName(c.type));
        kept.push_back(std::move(c));
    }
    if (std::none_of(kept.begin(), kept.end(), [](const TurretConfiguration& k) { return k.type == TurretType::MachineGun; })) {
        ContentLoader::Warn(source, "configurations", "has no MachineGun", "using the built-in machine gun");
        kept.push_back(BuiltInMachineGun());
    }
    configurations = std::move(kept);
}

TurretConfigurationDatabaseSO TurretConfigurationDatabaseSO::Load(const std::filesystem::path& path) {
    RegisterTurretTemplates();
    TurretConfigurationDatabaseSO db;
    std::string whyNot;
    if (!ContentLoader::TryLoad(path, db, ContentFields::Optional, &whyNot)) {
        Debug::LogWarning(whyNot + "; using the built-in machine gun.");
        // The whole list is replaced, so nothing from a failed load remains. Settle is not needed
        // here: the built-in entry already has a type, a name and levels.
        db.configurations = {BuiltInMachineGun()};
        return db;
    }
    db.Settle(ContentLoader::Resolve(path).string());
    return db;
}

TurretConfigurationDatabaseSO TurretConfigurationDatabaseSO::FromJson(const OrderedJson& json, std::string_view fileLabel) {
    RegisterTurretTemplates();
    TurretConfigurationDatabaseSO db = ContentLoader::FromJson<TurretConfigurationDatabaseSO>(json, fileLabel);
    db.Settle(fileLabel);
    return db;
}

const TurretConfigurationDatabaseSO& TurretConfigurationDatabaseSO::Shared() {
    static const TurretConfigurationDatabaseSO shared = Load();
    return shared;
}

}  // namespace zemba
