// The pooled templates of turret fire: one projectile template per turret type (named, authored in
// content/data/turret_projectiles.json: speed, size, colour, trail and which impact effects it leaves)
// and the impact effects they name ("BulletSparks", "BulletImpact", "ShellBlast"), each a particle burst
// that returns itself to its pool when it has played. All of them are in the template registry under
// their names. TurretPoolRecipes lists every recipe turret fire requests, for an arena's PoolingManager.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/GameObject.h"
#include "engine/storage/ContentLoader.h"
#include "game/framework/Pooling.h"

namespace zemba {

struct TurretConfigurationDatabaseSO;

struct TurretProjectileTemplate {
    std::string name;                       // the template's name, as configurations refer to it
    float speed = 60.0f;                    // world units per second
    float triggerRadius = 0.25f;            // world units
    glm::vec3 size{0.1f, 0.1f, 0.35f};      // the body's box, world units
    glm::vec4 color{1.0f, 0.85f, 0.35f, 1.0f};
    float trailTime = 0.15f;   // seconds a trail point lives
    float trailWidth = 0.08f;  // world units
    std::string envoHitEffect = "BulletSparks";   // surfaces and expiry
    std::string vehicleHitEffect = "BulletImpact";  // car hits
    std::vector<std::string> environmentLayers{"Default", "Environment"};  // what stops it
    std::vector<std::string> vehicleLayers{"Car", "VoxelBox"};             // what it can hit
};
ZEMBA_RECORD(TurretProjectileTemplate, (name, Check::Name().NotEmpty().Required()), (speed, Check::Between(0.1, 1000)),
             (triggerRadius, Check::Between(0.01, 10)), (size, Check::Between(0.01, 10)), (color, Check::Fraction()),
             (trailTime, Check::Between(0, 10)), (trailWidth, Check::Between(0, 10)), (envoHitEffect, Check::Name()),
             (vehicleHitEffect, Check::Name()), (environmentLayers, Check::Name()), (vehicleLayers, Check::Name()))

// The projectile templates: content/data/turret_projectiles.json ({"projectiles": [...]}), loaded on
// first use. Each bad value is one line naming the file and the field and keeps its default; a template
// without a name or repeating one is left out, and an effect name no effect has falls back to the
// default effect.
const std::vector<TurretProjectileTemplate>& TurretProjectileTemplates();
const TurretProjectileTemplate* FindTurretProjectileTemplate(std::string_view name);
std::vector<TurretProjectileTemplate> LoadTurretProjectileTemplates(const std::filesystem::path& path);
// Registers every projectile template and impact effect by its name (once; later calls do nothing),
// so content can name them; "MachineGunBullet" is always among them, built in when the file lacks it.
void RegisterTurretTemplates();

// A projectile of that template: a TurretProjectilePoolable on the "Projectile" layer with its body and
// trail.
Prefab TurretProjectilePrefab(const TurretProjectileTemplate& projectile);

Prefab BulletSparksPrefab();  // a small shower of sparks off a surface
Prefab BulletImpactPrefab();  // sparks and a puff off a car
Prefab ShellBlastPrefab();    // the blast of a shell or rocket
// The pool recipe of the impact effect with that name (data assets that live as long as the process),
// or none for a name no effect has.
const PoolRecipe* TurretEffectRecipe(std::string_view name);

// Every recipe turret fire requests with this database: the projectile recipes and the effects their
// templates leave, each once.
std::vector<const PoolRecipe*> TurretPoolRecipes(const TurretConfigurationDatabaseSO& database);

}  // namespace zemba
