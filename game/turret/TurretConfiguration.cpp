#include "game/turret/TurretConfiguration.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "game/turret/TurretContentReader.h"
#include "game/turret/TurretTemplates.h"

namespace zemba {

namespace {

constexpr int MAX_COST = 1000000000;
constexpr const char* DEFAULT_PROJECTILE = "MachineGunBullet";

// The projectile recipe of a template name; an unknown name is logged and takes the machine-gun bullet.
PoolRecipe ProjectileRecipe(const turret_content::Reader& r, const std::string& templateName, int startingPoolSize) {
    const TurretProjectileTemplate* found = FindTurretProjectileTemplate(templateName);
    if (!found) {
        r.Warn("template", "names no projectile template (\"" + templateName + "\")", std::string("using \"") + DEFAULT_PROJECTILE + "\"");
        found = FindTurretProjectileTemplate(DEFAULT_PROJECTILE);
    }
    static const TurretProjectileTemplate builtIn;
    const TurretProjectileTemplate& t = found ? *found : builtIn;
    return PoolRecipe{t.name, startingPoolSize, TurretProjectilePrefab(t)};
}

TurretConfiguration BuiltInMachineGun() {
    TurretConfiguration c;
    c.name = "Machine Gun";
    c.type = TurretType::MachineGun;
    c.parameters = {12, 0.15f, 0.6f};
    c.upgradeLevels = {{100, 4.0f}, {250, 5.0f}, {500, 6.0f}, {900, 7.5f}, {0, 9.0f}};
    static const TurretProjectileTemplate builtIn;
    const TurretProjectileTemplate* t = FindTurretProjectileTemplate(DEFAULT_PROJECTILE);
    c.projectileRecipe = PoolRecipe{DEFAULT_PROJECTILE, 40, TurretProjectilePrefab(t ? *t : builtIn)};
    return c;
}

std::optional<TurretConfiguration> ReadConfiguration(const turret_content::Reader& r) {
    TurretConfiguration c;
    if (!r.Type("type", c.type)) {
        r.Warn("type", "does not say which turret this is", "leaving the configuration out");
        return std::nullopt;
    }
    c.name = std::string(PartTypeName(c.type));
    r.String("name", c.name);

    std::string projectile = DEFAULT_PROJECTILE;
    int startingPoolSize = 20;
    if (const auto recipe = r.Object("projectileRecipe")) {
        recipe->String("template", projectile);
        recipe->Int("startingPoolSize", startingPoolSize, 0, 10000);
        c.projectileRecipe = ProjectileRecipe(*recipe, projectile, startingPoolSize);
    } else {
        r.Warn("projectileRecipe", "is missing", std::string("using \"") + DEFAULT_PROJECTILE + "\"");
        c.projectileRecipe = ProjectileRecipe(r, projectile, startingPoolSize);
    }

    if (const auto p = r.Object("parameters")) {
        p->Int("clipSize", c.parameters.clipSize, 1, 10000);
        p->Float("fireRate", c.parameters.fireRate, 0.01f, 60.0f);
        p->Float("accuracy", c.parameters.accuracy, 0.0f, 1.0f);
    }
    r.Int("unlockCost", c.unlockCost, 0, MAX_COST);

    for (const turret_content::Reader& level : r.Objects("upgradeLevels")) {
        TurretLevel l;
        level.Int("upgradeCost", l.upgradeCost, 0, MAX_COST);
        level.Float("damage", l.damage, 0.0f, 1e6f);
        c.upgradeLevels.push_back(l);
    }
    if (c.upgradeLevels.empty()) {
        r.Warn("upgradeLevels", "has no level", "using one level of the default damage");
        c.upgradeLevels.push_back({});
    }
    return c;
}

}  // namespace

const TurretConfiguration* TurretConfigurationDatabaseSO::GetConfiguration(TurretType type) const {
    for (const TurretConfiguration& c : configurations)
        if (c.type == type) return &c;
    return nullptr;
}

const TurretConfiguration* TurretConfigurationDatabaseSO::ConfigurationOrMachineGun(TurretType type) const {
    if (IsPartType(type))
        if (const TurretConfiguration* c = GetConfiguration(type)) return c;
    Debug::LogWarning("Turret type " + std::to_string(static_cast<int>(type)) +
                      (IsPartType(type) ? " (" + std::string(PartTypeName(type)) + ") has no configuration" : " is not a turret type") +
                      "; using the machine gun.");
    return GetConfiguration(TurretType::MachineGun);
}

TurretConfigurationDatabaseSO TurretConfigurationDatabaseSO::FromJson(const nlohmann::json& json, std::string_view fileLabel) {
    TurretConfigurationDatabaseSO db;
    const turret_content::Reader root(json, std::string(fileLabel));
    const std::vector<turret_content::Reader> entries = root.Objects("configurations");
    db.configurations.reserve(entries.size() + 1);
    for (const turret_content::Reader& entry : entries) {
        std::optional<TurretConfiguration> c = ReadConfiguration(entry);
        if (!c) continue;
        if (db.GetConfiguration(c->type)) {
            entry.Warn("type", "repeats " + std::string(PartTypeName(c->type)), "leaving this configuration out");
            continue;
        }
        db.configurations.push_back(std::move(*c));
    }
    if (!db.GetConfiguration(TurretType::MachineGun)) {
        Debug::LogWarning(std::string(fileLabel) + ": has no MachineGun configuration; using the built-in machine gun.");
        db.configurations.push_back(BuiltInMachineGun());
    }
    return db;
}

TurretConfigurationDatabaseSO TurretConfigurationDatabaseSO::Load(const std::string& path) {
    const std::optional<nlohmann::json> json = turret_content::ReadObject(path);
    if (json) return FromJson(*json, path);
    TurretConfigurationDatabaseSO db;  // the file's own line said so
    db.configurations.push_back(BuiltInMachineGun());
    return db;
}

const TurretConfigurationDatabaseSO& TurretConfigurationDatabaseSO::Shared() {
    static const TurretConfigurationDatabaseSO shared = Load(Content::Path("data/turret_configurations.json"));
    return shared;
}

}  // namespace zemba
