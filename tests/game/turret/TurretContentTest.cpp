// The turret content as shipped (every type configured and balanced to play its own way, every
// projectile and chassis accounted for) and the loaders' answers to bad data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "game/turret/TurretController.h"
#include "game/turret/TurretConfiguration.h"
#include "game/turret/TurretProjectilePoolable.h"
#include "game/turret/TurretRig.h"
#include "game/turret/TurretTemplates.h"

namespace zemba {
namespace {

using Json = nlohmann::json;

// Collects the warnings of what it wraps, quietly.
class QuietLog {
public:
    // The log is global, so the counts below are right only if it is emptied first. Build a
    // QuietLog before the load it watches; whatever was logged earlier is lost.
    QuietLog() {
        Debug::SetEchoToStderr(false);
        Debug::Clear();
    }
    // The echo is switched on unconditionally rather than put back to what it was, so a nested
    // QuietLog would end the quiet of the outer one. The entries themselves stay until the next
    // Clear.
    ~QuietLog() { Debug::SetEchoToStderr(true); }
    // Counts warnings alone; a test that also wants no errors has to ask Debug::Count for them
    // separately.
    std::size_t Warnings() const { return Debug::Count(LogType::Warning); }
    // Joins the entries of every level, one to a line. The tests use it both as the failure text
    // and as the string they search for expected messages.
    std::string All() const {
        std::string out;
        for (const LogEntry& e : Debug::Entries()) out += e.text + "\n";
        return out;
    }
};

// ---- shipped content ----

TEST(TurretContent, EveryTypeIsConfiguredWithItsOwnProjectileAndAtLeastFiveLevels) {
    // Must stand before both loads, since its constructor clears the log and would wipe out their
    // warnings.
    QuietLog log;
    const auto db = TurretConfigurationDatabaseSO::Load(Content::Path("data/turret_configurations.json"));
    const auto templates = LoadTurretProjectileTemplates(Content::Path("data/turret_projectiles.json"));
    EXPECT_EQ(log.Warnings(), 0u) << log.All();
    // The literal 5 is independent of PartTypeCount in the loop below, so a new turret type needs
    // this number and the one for the projectile set raised as well.
    ASSERT_EQ(db.configurations.size(), 5u);
    std::set<std::string> projectiles;
    for (int i = 0; i < PartTypeCount<TurretType>(); ++i) {
        const auto type = static_cast<TurretType>(i);
        const TurretConfiguration* c = db.GetConfiguration(type);
        // ASSERT, not EXPECT, because the pointer is dereferenced from the next line on.
        ASSERT_NE(c, nullptr) << PartTypeName(type);
        EXPECT_FALSE(c->name.empty());
        EXPECT_GE(c->upgradeLevels.size(), 5u) << c->name;
        // Starts at 1 so that each level is compared with the one before it. Damage must rise
        // strictly: 10, 12, 12 would fail at level 2.
        for (std::size_t l = 1; l < c->upgradeLevels.size(); ++l)
            EXPECT_GT(c->upgradeLevels[l].damage, c->upgradeLevels[l - 1].damage) << c->name << " level " << l << " is no upgrade";
        const std::string& projectile = c->projectileRecipe.poolablePrefab.name;
        // The two content files are joined only by this name, so renaming a projectile in one of
        // them without the other fails here.
        EXPECT_TRUE(std::any_of(templates.begin(), templates.end(), [&](const TurretProjectileTemplate& t) { return t.name == projectile; }))
            << c->name << " fires \"" << projectile << "\", which turret_projectiles.json does not have";
        // The set drops repeats, which is what makes its size a test of uniqueness: if two of the
        // five types fired the same projectile, it would end with 4 names.
        projectiles.insert(projectile);
        EXPECT_GT(c->projectileRecipe.startingPoolSize, 0) << c->name;
    }
    EXPECT_EQ(projectiles.size(), 5u) << "each type has a projectile of its own";
    EXPECT_EQ(db.GetConfiguration(TurretType::MachineGun)->unlockCost, 0);
    EXPECT_LE(db.GetConfiguration(TurretType::MachineGun)->upgradeLevels[0].upgradeCost, 100)
        << "the first upgrade of the starting turret is affordable with the first payouts";
    for (const TurretProjectileTemplate& t : templates) {
        // Templates hold their effects by name; a non-null recipe shows that the name leads to an
        // effect. Both kinds of hit are looked up, as a template names them separately.
        EXPECT_NE(TurretEffectRecipe(t.envoHitEffect), nullptr) << t.name;
        EXPECT_NE(TurretEffectRecipe(t.vehicleHitEffect), nullptr) << t.name;
    }
}

TEST(TurretContent, EachTypePlaysItsOwnWay) {
    QuietLog log;
    const auto db = TurretConfigurationDatabaseSO::Load(Content::Path("data/turret_configurations.json"));
    const auto templates = LoadTurretProjectileTemplates(Content::Path("data/turret_projectiles.json"));
    const TurretRigSO rig = TurretRigSO::Load(Content::Path("data/turret_rig.json"), Content::Path("data/car_parts.json"));
    // Returns a copy and dereferences the lookup unchecked, so it relies on every type being
    // configured, which the test above establishes.
    auto c = [&](TurretType t) { return *db.GetConfiguration(t); };
    // Speed belongs to the projectile template, not to the turret configuration, so it is found
    // through the name of the recipe's prefab. The result is 0 when no template has that name.
    auto speed = [&](TurretType t) {
        for (const auto& p : templates)
            if (p.name == c(t).projectileRecipe.poolablePrefab.name) return p.speed;
        return 0.0f;
    };
    const auto mg = TurretType::MachineGun, mini = TurretType::Minigun, sniper = TurretType::Sniper,
               bazooka = TurretType::Bazooka, rockets = TurretType::RocketLauncher;
    // Machine gun: fast and weak.
    EXPECT_LT(c(mg).parameters.fireRate, 0.2f);
    // Compared at level 0, the turret as first owned; later levels are free to narrow the gap.
    EXPECT_LT(c(mg).upgradeLevels[0].damage, c(sniper).upgradeLevels[0].damage / 3);
    // Minigun: the fastest fire, in long bursts, loose.
    for (const auto t : {mg, sniper, bazooka, rockets}) EXPECT_LT(c(mini).parameters.fireRate, c(t).parameters.fireRate);
    // The clip is what makes the bursts long: with a machine gun clip of 30, the minigun would
    // need at least 60.
    EXPECT_GE(c(mini).parameters.clipSize, 2 * c(mg).parameters.clipSize);
    EXPECT_LT(c(mini).parameters.accuracy, c(mg).parameters.accuracy);
    // Sniper: slow, the most precise, the fastest shot.
    for (const auto t : {mg, mini, bazooka, rockets}) {
        // Higher accuracy means a tighter shot, with 1 the largest value the loader accepts. The
        // comparison is strict, so a tie with any other type fails.
        EXPECT_GT(c(sniper).parameters.accuracy, c(t).parameters.accuracy);
        EXPECT_GT(speed(sniper), speed(t));
    }
    // fireRate is the interval between shots, not shots per unit of time, so a larger value is a
    // slower gun. This is why the fast types above are held to small values.
    EXPECT_GT(c(sniper).parameters.fireRate, 1.0f);
    // Bazooka: slow and heavy, the heaviest and slowest shot.
    for (const auto t : {mg, mini, sniper, rockets}) {
        // Strict against each other type: raising another turret's starting damage to the
        // bazooka's level breaks this, even if the bazooka itself is unchanged.
        EXPECT_GT(c(bazooka).upgradeLevels[0].damage, c(t).upgradeLevels[0].damage);
        EXPECT_LT(speed(bazooka), speed(t));
    }
    // Rocket launcher: its shots home on the cars the rig builds.
    EXPECT_NE(std::find(rig.guidedTypes.begin(), rig.guidedTypes.end(), rockets), rig.guidedTypes.end());
    // Together with the find above, this pins the list to the rocket launcher alone; a second
    // guided type would fail here.
    EXPECT_EQ(rig.guidedTypes.size(), 1u);
    EXPECT_EQ(log.Warnings(), 0u) << log.All();
}

TEST(TurretContent, EveryChassisHasAMountAndEveryTypeAModelWithItsClouds) {
    QuietLog log;
    // The rig is put together from two files: the first gives the sensor, the guided types and the
    // reactors, the second, shared with the car parts, gives the mounts and the models.
    const TurretRigSO rig = TurretRigSO::Load(Content::Path("data/turret_rig.json"), Content::Path("data/car_parts.json"));
    EXPECT_EQ(log.Warnings(), 0u) << log.All();
    EXPECT_TRUE(CheckMountPoints(rig, "the shipped rig"));
    // The loader drops a mount that repeats a chassis, so 13 entries are 13 different chassis
    // types.
    EXPECT_EQ(rig.turretLocations.size(), 13u);
    ASSERT_EQ(rig.turretModels.size(), 5u);
    for (const TurretModel& m : rig.turretModels) {
        EXPECT_FALSE(m.base.empty()) << PartTypeName(m.type);
        EXPECT_FALSE(m.body.empty()) << PartTypeName(m.type);
        // The flag and the cloud must agree both ways: a model with hasBarrel needs a barrel
        // cloud, and one without it must not name any.
        EXPECT_EQ(m.hasBarrel, !m.barrel.empty()) << PartTypeName(m.type);
        EXPECT_FALSE(m.muzzles.empty()) << PartTypeName(m.type);
    }
    const TurretModel* minigun = rig.Model(TurretType::Minigun);
    ASSERT_NE(minigun, nullptr);
    EXPECT_GT(minigun->barrelSpin, 0.0f) << "the minigun's barrel spins";
}

TEST(TurretContent, TheShippedRigBuildsATurretWithEveryModelDrawn) {
    // The world comes first because the objects created below live in it, and the collision matrix
    // is set before any of them is made.
    World world;
    Physics::SetCollisionMatrix(CollisionMatrix::Load(Content::Path("data/physics_layers.json")));
    QuietLog log;
    GameObject* car = GameObject::Create("Car");
    TurretController* turret = nullptr;
    {
        // The inner block closes the batch before the first check, so the checks see the turret as
        // it is once its creation has finished.
        CreationBatch batch;
        turret = AddTurret(*car, TurretRigSO::Shared(), TurretConfigurationDatabaseSO::Shared(), "Car");
    }
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(log.Warnings(), 0u) << log.All();
    // Needed beside the warnings check, which does not count errors.
    EXPECT_EQ(Debug::Count(LogType::Error), 0u) << log.All();
    for (int i = 0; i < PartTypeCount<TurretType>(); ++i) {
        // Each type's model is a child of the turret named after the type, so the lookup depends
        // on the rig builder and PartTypeName using the same text.
        Transform* model = turret->transform().Find(PartTypeName(static_cast<TurretType>(i)));
        ASSERT_NE(model, nullptr);
        std::vector<MeshRenderer*> parts;
        model->gameObject().GetComponentsInChildren(parts, true);
        // Two are the base and the body, which every shipped model has; a barrel would be a third.
        EXPECT_GE(parts.size(), 2u) << PartTypeName(static_cast<TurretType>(i));
        // A renderer can exist with an empty mesh, so the vertices are counted too.
        for (const MeshRenderer* r : parts) EXPECT_GT(r->sharedMesh()->vertexCount(), 0) << r->gameObject().name();
    }
}

// ---- bad data ----

struct BadConfiguration {
    const char* name;
    Json entry;            // one configuration
    // Searched for as a substring of the line, so a warning that names a deeper member of the same
    // path matches as well.
    const char* field;     // named in the one warning
    // What the sniper should hold after loading: the default for the bad field, the file's own
    // values for the other two.
    TurretParams expectParams;
};

TEST(TurretConfigurationLoader, ABadFieldIsNamedOnceAndKeepsItsDefault) {
    // Expected fallbacks are read from a default-built struct, so changing a default does not
    // break the table.
    const TurretParams defaults;
    // The sniper is given the machine gun's projectile on purpose: it is also what an unknown name
    // falls back to, so one check on the prefab below serves every case.
    const Json good = {{"type", "Sniper"},
                       {"projectileRecipe", {{"poolablePrefab", "MachineGunBullet"}, {"startingPoolSize", 4}}},
                       {"parameters", {{"clipSize", 3}, {"fireRate", 1.0}, {"accuracy", 0.9}}},
                       {"upgradeLevels", Json::array({{{"upgradeCost", 10}, {"damage", 20}}})}};
    // Works on a copy of the good entry, so each case differs from it in exactly one field. For
    // example, a clipSize of 0 leaves fireRate at 1.0 and accuracy at 0.9, hence {default, 1.0,
    // 0.9}.
    auto with = [&](const char* section, const char* field, Json value) {
        Json e = good;
        e[section][field] = value;
        return e;
    };
    const BadConfiguration cases[] = {
        {"clip of zero", with("parameters", "clipSize", 0), "configurations[0].parameters.clipSize", {defaults.clipSize, 1.0f, 0.9f}},
        {"fractional clip", with("parameters", "clipSize", 2.5), "configurations[0].parameters.clipSize", {defaults.clipSize, 1.0f, 0.9f}},
        {"negative interval", with("parameters", "fireRate", -1), "configurations[0].parameters.fireRate", {3, defaults.fireRate, 0.9f}},
        {"accuracy above 1", with("parameters", "accuracy", 1.5), "configurations[0].parameters.accuracy", {3, 1.0f, defaults.accuracy}},
        {"accuracy as text", with("parameters", "accuracy", "high"), "configurations[0].parameters.accuracy", {3, 1.0f, defaults.accuracy}},
        {"unknown projectile", with("projectileRecipe", "poolablePrefab", "Laser"), "configurations[0].projectileRecipe", {3, 1.0f, 0.9f}},
        {"negative pool", with("projectileRecipe", "startingPoolSize", -2), "configurations[0].projectileRecipe", {3, 1.0f, 0.9f}},
    };
    for (const BadConfiguration& c : cases) {
        // Made anew for each case, so the count and the first entry belong to that case alone.
        QuietLog log;
        const auto db = TurretConfigurationDatabaseSO::FromJson(Json{{"configurations", Json::array({c.entry})}}, "turrets.json");
        ASSERT_EQ(log.Warnings(), 2u) << c.name << ":\n" << log.All();  // the field, and the missing machine gun
        // The bad field has to be reported before the missing machine gun for this to be its line.
        // The assertion above guarantees that there is an entry to take.
        const std::string line = Debug::Entries().front().text;
        EXPECT_NE(line.find("turrets.json"), std::string::npos) << line;
        EXPECT_NE(line.find(c.field), std::string::npos) << c.name << ": " << line;
        const TurretConfiguration* sniper = db.GetConfiguration(TurretType::Sniper);
        ASSERT_NE(sniper, nullptr) << c.name;
        EXPECT_EQ(sniper->parameters.clipSize, c.expectParams.clipSize) << c.name;
        EXPECT_EQ(sniper->parameters.fireRate, c.expectParams.fireRate) << c.name;
        EXPECT_EQ(sniper->parameters.accuracy, c.expectParams.accuracy) << c.name;
        EXPECT_EQ(sniper->projectileRecipe.poolablePrefab.name, "MachineGunBullet") << c.name;
        // Checks that the prefab reference is set, which a matching name alone would not show.
        EXPECT_TRUE(static_cast<bool>(sniper->projectileRecipe.poolablePrefab)) << c.name;
    }
}

TEST(TurretConfigurationLoader, UnknownOrRepeatedTypesAreLeftOutAndTheMachineGunIsAlwaysThere) {
    QuietLog log;
    // Only the second entry survives: the first has an unknown type, the third repeats Bazooka and
    // the fourth has no type. With the machine gun the loader adds, that makes two configurations.
    const Json file = {{"configurations", Json::array({{{"type", "Laser"}},
                                                       {{"type", "Bazooka"}, {"name", "First"}},
                                                       {{"type", "Bazooka"}, {"name", "Second"}},
                                                       {{"name", "No type"}}})}};
    const auto db = TurretConfigurationDatabaseSO::FromJson(file, "turrets.json");
    ASSERT_EQ(db.configurations.size(), 2u);
    EXPECT_EQ(db.GetConfiguration(TurretType::Bazooka)->name, "First");
    EXPECT_FALSE(db.GetConfiguration(TurretType::Bazooka)->upgradeLevels.empty()) << "a configuration without levels gets one";
    const TurretConfiguration* mg = db.GetConfiguration(TurretType::MachineGun);
    ASSERT_NE(mg, nullptr);
    EXPECT_FALSE(mg->upgradeLevels.empty());
    EXPECT_TRUE(static_cast<bool>(mg->projectileRecipe.poolablePrefab));
    const std::string all = log.All();
    // Indices in the messages are positions in the file, not in the loaded list, so dropped
    // entries still count.
    for (const char* said : {"configurations[0].type", "configurations[2].type", "configurations[3].type", "no MachineGun"})
        EXPECT_NE(all.find(said), std::string::npos) << said << " in:\n" << all;
}

TEST(TurretConfigurationLoader, AFileThatCannotBeReadGivesTheBuiltInMachineGunWithOneLine) {
    QuietLog log;
    const auto db = TurretConfigurationDatabaseSO::Load("/nonexistent/turret_configurations.json");
    // One line only: the machine gun that is then supplied is not reported as missing, unlike in a
    // file that was read but lacks it.
    EXPECT_EQ(log.Warnings(), 1u) << log.All();
    ASSERT_EQ(db.configurations.size(), 1u);
    EXPECT_EQ(db.configurations[0].type, TurretType::MachineGun);
    // Compares addresses: the fallback is the database's own element, not a copy, so the pointer
    // is good only while the database lives.
    EXPECT_EQ(db.ConfigurationOrMachineGun(TurretType::Sniper), &db.configurations[0]);
}

TEST(TurretProjectileLoader, ABadTemplateFieldIsNamedAndAnUnknownEffectFallsBack) {
    QuietLog log;
    // Bad fields cost an entry only those fields, while a bad name costs the whole entry. So the
    // first is kept with defaults, and the nameless one, the repeat and the name with a path in it
    // are dropped.
    const Json file = {{"projectiles", Json::array({{{"name", "Slow"}, {"speed", -5}, {"envoHitEffect", "Fireworks"}},
                                                    {{"speed", 10}},
                                                    {{"name", "Slow"}},
                                                    {{"name", "../Slow"}}})}};
    // This loader is given a path rather than parsed JSON, so the bad data has to go through a
    // real file.
    const std::string path = ::testing::TempDir() + "turret_projectiles_bad.json";
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        const std::string text = file.dump();
        std::fwrite(text.data(), 1, text.size(), f);
        // Closing flushes the text to disk; the load below could otherwise read an incomplete
        // file.
        std::fclose(f);
    }
    const auto templates = LoadTurretProjectileTemplates(path);
    ASSERT_EQ(templates.size(), 1u);
    const TurretProjectileTemplate defaults;
    EXPECT_EQ(templates[0].speed, defaults.speed);
    EXPECT_EQ(templates[0].envoHitEffect, defaults.envoHitEffect);
    const std::string all = log.All();
    for (const char* said : {"projectiles[0].speed", "projectiles[0].envoHitEffect", "projectiles[1].name", "projectiles[2].name",
                             "projectiles[3].name"})
        EXPECT_NE(all.find(said), std::string::npos) << said << " in:\n" << all;
    // Two for the first entry's fields and one for each of the three dropped entries. The exact
    // count also shows that merely leaving out an optional field, such as vehicleHitEffect, is not
    // reported.
    EXPECT_EQ(log.Warnings(), 5u) << all;
}

TEST(TurretRigLoader, BadMountsAndModelsAreNamedAndLeftOut) {
    QuietLog log;
    // The inner braces of guidedTypes hold two plain strings, not key and value pairs, so nlohmann
    // makes an array of them.
    const Json rig = {{"sensorRadius", 0}, {"guidedTypes", {"Bazooka", "Laser"}},
                      {"turretReactors", Json::array({{{"type", "Sniper"}, {"barrelSpin", 90}}})}};
    // The manifest's other members are the car parts' own: no line about them.
    const Json parts = {{"chassisPairs", Json::array()},
                        {"turretLocations", Json::array({{{"type", "ChassisA"}, {"position", {0, 1, 0}}},
                                                         {{"type", "ChassisZ"}},
                                                         {{"position", {0, 3, 0}}},
                                                         {{"type", "ChassisA"}, {"position", {0, 2, 0}}}})},
                        {"turretModels", Json::array({{{"type", "Minigun"}, {"muzzles", "here"}, {"base", "../../secrets"}}})}};
    const TurretRigSO r = TurretRigSO::FromJson(rig, "rig.json", parts, "parts.json");
    const TurretRigSO defaults;
    EXPECT_EQ(r.sensorRadius, defaults.sensorRadius);
    // The list is filtered entry by entry: the unknown Laser goes, Bazooka stays.
    EXPECT_EQ(r.guidedTypes, std::vector<TurretType>{TurretType::Bazooka});
    ASSERT_EQ(r.turretLocations.size(), 1u);
    // A height of 1 shows that the first ChassisA mount was kept; the repeat at 2 did not
    // overwrite it.
    EXPECT_EQ(r.turretLocations[0].position.y, 1.0f);
    const TurretModel* minigun = r.Model(TurretType::Minigun);
    ASSERT_NE(minigun, nullptr);
    // Text where a list belongs leaves the muzzles at the model's default, and the model itself is
    // kept.
    EXPECT_EQ(minigun->muzzles, TurretModel{}.muzzles);
    EXPECT_TRUE(minigun->base.empty()) << "a cloud name that leads out of content is dropped";
    ASSERT_NE(r.Model(TurretType::Sniper), nullptr) << "reactors of a type the manifest lacks make it a model";
    EXPECT_EQ(r.Model(TurretType::Sniper)->barrelSpin, 90.0f);
    const std::string all = log.All();
    for (const char* said : {"rig.json: field 'sensorRadius'", "rig.json: field 'guidedTypes[1]'", "parts.json: field 'turretLocations[1].type'",
                             "parts.json: field 'turretLocations[2].type' is missing", "parts.json: field 'turretLocations[3].type' repeats",
                             "parts.json: field 'turretModels[0].muzzles'", "parts.json: field 'turretModels.Minigun.base'"})
        EXPECT_NE(all.find(said), std::string::npos) << said << " in:\n" << all;
    EXPECT_EQ(all.find("chassisPairs"), std::string::npos) << all;
    // Only ChassisA has a mount left, so the other chassis types are without one.
    EXPECT_FALSE(CheckMountPoints(r, "Bad rig"));
}

}  // namespace
}  // namespace zemba
