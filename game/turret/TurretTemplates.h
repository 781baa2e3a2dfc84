// The pooled templates of turret fire: one projectile template per turret type (named, authored in
// content/data/turret_projectiles.json: speed, size, colour, trail and which impact effects it leaves)
// and the impact effects they name ("BulletSparks", "BulletImpact", "ShellBlast"), each a particle burst
// that returns itself to its pool when it has played. TurretPoolRecipes lists every recipe turret fire
// requests, for an arena's PoolingManager.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/GameObject.h"
#include "game/framework/Pooling.h"

namespace zemba {

struct TurretConfigurationDatabaseSO;

struct TurretProjectileTemplate {
    std::string name = "MachineGunBullet";  // the template's name, as configurations refer to it
    float speed = 60.0f;                    // world units per second, > 0
    float triggerRadius = 0.25f;            // world units, > 0
    glm::vec3 size{0.1f, 0.1f, 0.35f};      // the body's box, world units
    glm::vec4 color{1.0f, 0.85f, 0.35f, 1.0f};
    float trailTime = 0.15f;   // seconds a trail point lives, >= 0
    float trailWidth = 0.08f;  // world units, >= 0
    std::string envoHitEffect = "BulletSparks";   // surfaces and expiry
    std::string vehicleHitEffect = "BulletImpact";  // car hits
    std::vector<std::string> environmentLayers{"Default", "Environment"};  // what stops it
    std::vector<std::string> vehicleLayers{"Car", "VoxelBox"};             // what it can hit
};

// The projectile templates: content/data/turret_projectiles.json, loaded on first use. A template the
// file lacks or spoils is logged; a missing file leaves the built-in machine-gun bullet alone.
const std::vector<TurretProjectileTemplate>& TurretProjectileTemplates();
const TurretProjectileTemplate* FindTurretProjectileTemplate(std::string_view name);
std::vector<TurretProjectileTemplate> LoadTurretProjectileTemplates(const std::string& path);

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
