/*
 * Turns descriptions of turret shots and their impact effects into prefabs, and lists the pools a
 * set of turret configurations needs. Shots are read from JSON, with their effect names checked
 * against a fixed table; effects are defined here as particle bursts. A prefab holds a function
 * that builds its object tree later, so it owns copies of the values it needs. Templates and
 * effect recipes are made once and kept for the whole run, which lets other code hold pointers to
 * them and compare recipes by address.
 */
#include "game/turret/TurretTemplates.h"

#include <algorithm>
#include <tuple>

#include "engine/core/PrefabRegistry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "game/turret/TurretConfiguration.h"
#include "game/turret/TurretLayers.h"
#include "game/turret/TurretProjectilePoolable.h"
#include "game/voxel/VoxelPieceTemplates.h"

namespace zemba {

namespace {

constexpr const char* PROJECTILE_MATERIAL = "VoxelLight";  // bright, so a shot reads against any floor

// ---- impact effects ----

struct Burst {
    // The prefab functions below fill these fields by position, so a new or moved field shifts the
    // meaning of their values.
    int count = 10;
    float lifetime = 0.3f;
    float speed = 4.0f;
    float size = 0.1f;
    float endSize = 0.0f;  // times the start size, at death
    glm::vec4 color{1.0f};
    float gravity = 0.0f;
    ParticleShape shape = ParticleShape::Hemisphere;
};

// A one-shot particle burst that hands itself back to its pool once its last particle has gone.
Prefab BurstPrefab(std::string name, std::vector<Burst> bursts) {
    // Captures by value, because the function runs long after the arguments of BurstPrefab are
    // gone.
    return Prefab{name, [name, bursts] {
        GameObject* root = GameObject::Create(name);
        root->AddComponent<ParticlePoolable>();
        for (std::size_t i = 0; i < bursts.size(); ++i) {
            const Burst& b = bursts[i];
            // The first burst lives on the root, which also carries the poolable, and later ones
            // on children. ShellBlast thus has its 24 sparks on the root and its 10 smoke puffs on
            // "ShellBlast 1".
            GameObject* holder = i == 0 ? root : GameObject::Create(name + " " + std::to_string(i), &root->transform());
            auto* ps = holder->AddComponent<ParticleSystem>(b.count);
            ps->looping = false;
            ps->playOnAwake = false;
            ps->duration = 0.05f;
            ps->rateOverTime = 0.0f;
            // The whole count leaves at time zero and the rate is zero, so nothing is emitted
            // afterwards and the effect ends when its longest-lived particles do.
            ps->bursts = {{0.0f, b.count}};
            ps->startLifetime = b.lifetime;
            ps->startSpeed = b.speed;
            ps->startSize = b.size;
            ps->startColor = b.color;
            ps->gravityModifier = b.gravity;
            ps->shape = b.shape;
            ps->coneAngle = 35.0f;
            ps->colorOverLifetime = {true, {1, 1, 1, 1}, {1, 1, 1, 0}};
            // The end size is a factor: smoke that starts at 0.35 with an endSize of 1.8 has grown
            // to 0.63 when it dies.
            ps->sizeOverLifetime = {true, 1.0f, b.endSize};
        }
        return root;
    }};
}

// The table below is the one list of impact effects: a name missing from it is refused in
// projectile data and never registered. An entry's name must equal the name its make function
// gives the prefab, since recipes are looked up by the first and prefabs registered under the
// second.
struct EffectEntry {
    const char* name;
    Prefab (*make)();
    int startingPoolSize;
};
// A shot leaves its impact within a frame and the impact lives under a second, so a few dozen of each
// cover a crowded battle.
constexpr EffectEntry EFFECTS[] = {
    {"BulletSparks", &BulletSparksPrefab, 24},
    {"BulletImpact", &BulletImpactPrefab, 24},
    {"ShellBlast", &ShellBlastPrefab, 8},
};

// ---- projectile templates ----

constexpr const char* MACHINE_GUN_BULLET = "MachineGunBullet";

// Sets nothing but the name; the rest are the template's defaults. It stands in when the data has
// no bullet of that name.
TurretProjectileTemplate BuiltInBullet() {
    TurretProjectileTemplate t;
    t.name = MACHINE_GUN_BULLET;
    return t;
}

struct TurretProjectilesFile {
    std::vector<TurretProjectileTemplate> projectiles;
};
ZEMBA_RECORD(TurretProjectilesFile, projectiles)

}  // namespace

Prefab BulletSparksPrefab() {
    // Sparks shrink from 0.08 to 0.016 over a quarter of a second, thrown over a half sphere
    // rather than all around.
    return BurstPrefab("BulletSparks", {{12, 0.25f, 5.0f, 0.08f, 0.2f, {1.0f, 0.9f, 0.55f, 1.0f}, 1.0f, ParticleShape::Hemisphere}});
}

Prefab BulletImpactPrefab() {
    // Two layers: 14 fast sparks that fall and shrink, and 4 slow grey puffs that grow. The puffs
    // have a slightly negative gravity, so they drift upward, and live 0.45 s against 0.3 s, so
    // they are what remains at the end.
    return BurstPrefab("BulletImpact", {{14, 0.3f, 5.5f, 0.1f, 0.2f, {1.0f, 0.65f, 0.25f, 1.0f}, 1.0f, ParticleShape::Sphere},
                                        {4, 0.45f, 1.2f, 0.35f, 1.8f, {0.55f, 0.55f, 0.6f, 0.7f}, -0.1f, ParticleShape::Sphere}});
}

Prefab ShellBlastPrefab() {
    // The fire shrinks from 0.5 to 0.05 in 0.45 s while the smoke grows from 0.9 to 1.98 and lasts
    // twice as long, 0.9 s.
    return BurstPrefab("ShellBlast", {{24, 0.45f, 7.0f, 0.5f, 0.1f, {1.0f, 0.6f, 0.15f, 1.0f}, 0.0f, ParticleShape::Sphere},
                                      {10, 0.9f, 1.6f, 0.9f, 2.2f, {0.35f, 0.33f, 0.32f, 0.8f}, -0.15f, ParticleShape::Sphere}});
}

const PoolRecipe* TurretEffectRecipe(std::string_view name) {
    // Filled once and constant afterwards, so a returned pointer stays valid and the same name
    // gives the same address on each call. TurretPoolRecipes depends on that to drop repeats.
    static const std::vector<PoolRecipe> recipes = [] {
        std::vector<PoolRecipe> out;
        for (const EffectEntry& e : EFFECTS) out.push_back(PoolRecipe{e.name, e.startingPoolSize, e.make()});
        return out;
    }();
    for (const PoolRecipe& r : recipes)
        if (r.name == name) return &r;
    return nullptr;
}

std::vector<TurretProjectileTemplate> LoadTurretProjectileTemplates(const std::filesystem::path& path) {
    const TurretProjectilesFile file = ContentLoader::Load<TurretProjectilesFile>(path);
    const std::string source = ContentLoader::Resolve(path).string();
    std::vector<TurretProjectileTemplate> out;
    for (std::size_t i = 0; i < file.projectiles.size(); ++i) {
        TurretProjectileTemplate t = file.projectiles[i];
        // Counts entries of the loaded list, including those skipped, so a warning names the right
        // one.
        const std::string field = "projectiles[" + std::to_string(i) + "]";
        if (t.name.empty()) continue;  // the loader has said so
        // The first template of a name wins; lookups and prefab registration go by name, so a
        // second one could not be told apart.
        if (std::any_of(out.begin(), out.end(), [&](const TurretProjectileTemplate& o) { return o.name == t.name; })) {
            ContentLoader::Warn(source, field + ".name", "repeats \"" + t.name + "\"", "left out");
            continue;
        }
        // A fresh template supplies the fallback effect names, which keeps them the same as those
        // of a template that names none.
        const TurretProjectileTemplate defaults;
        // The tuple holds the address of the member, so the replacement below is written into t.
        // The warning is issued first because it quotes the bad name.
        for (auto [member, effect, fallback] : {std::tuple{".envoHitEffect", &t.envoHitEffect, defaults.envoHitEffect},
                                                std::tuple{".vehicleHitEffect", &t.vehicleHitEffect, defaults.vehicleHitEffect}})
            if (!TurretEffectRecipe(*effect)) {
                ContentLoader::Warn(source, field + member, "names no impact effect (\"" + *effect + "\")", "using \"" + fallback + "\"");
                *effect = fallback;
            }
        out.push_back(std::move(t));
    }
    return out;
}

const std::vector<TurretProjectileTemplate>& TurretProjectileTemplates() {
    // Read on first use and never changed afterwards, so the pointers that
    // FindTurretProjectileTemplate hands out stay valid.
    static const std::vector<TurretProjectileTemplate> shared = LoadTurretProjectileTemplates("data/turret_projectiles.json");
    return shared;
}

void RegisterTurretTemplates() {
    static bool registered = false;
    // Later calls do nothing, so several callers may ask for the registration without registering
    // a prefab twice.
    if (registered) return;
    registered = true;
    // The built-in bullet goes in just when the data does not define that name; otherwise two
    // prefabs would claim it.
    if (!FindTurretProjectileTemplate(MACHINE_GUN_BULLET)) PrefabRegistry::Register(TurretProjectilePrefab(BuiltInBullet()));
    for (const TurretProjectileTemplate& t : TurretProjectileTemplates()) PrefabRegistry::Register(TurretProjectilePrefab(t));
    for (const EffectEntry& e : EFFECTS) PrefabRegistry::Register(e.make());
}

// Null for an unknown name, which includes the built-in bullet when the data has none; callers
// must allow for that.
const TurretProjectileTemplate* FindTurretProjectileTemplate(std::string_view name) {
    for (const TurretProjectileTemplate& t : TurretProjectileTemplates())
        if (t.name == name) return &t;
    return nullptr;
}

Prefab TurretProjectilePrefab(const TurretProjectileTemplate& t) {
    // Copies the template, so the prefab does not depend on the lifetime of what t refers to.
    // Layer and effect names are resolved when the object is built, not when the prefab is made.
    return Prefab{t.name, [t] {
        const int layer = TurretLayer("Projectile");
        GameObject* root = GameObject::Create(t.name);
        root->SetLayer(layer);
        auto* projectile = root->AddComponent<TurretProjectilePoolable>();
        projectile->speed = t.speed;
        projectile->triggerRadius = t.triggerRadius;
        projectile->environmentMask = TurretLayerMask(t.environmentLayers);
        projectile->vehicleMask = TurretLayerMask(t.vehicleLayers);
        projectile->envoHitEffectRecipe = TurretEffectRecipe(t.envoHitEffect);
        projectile->vehicleHitEffectRecipe = TurretEffectRecipe(t.vehicleHitEffect);

        GameObject* body = GameObject::Create("Body", &root->transform());
        body->SetLayer(layer);
        // Scales the body alone. On the root the scale would also stretch the trail's offset and
        // whatever else hangs there.
        body->transform().SetLocalScale(t.size);
        auto* renderer = body->AddComponent<MeshRenderer>();
        renderer->SetSharedMesh(VoxelPieceCubeMesh());
        renderer->sharedMaterial = PROJECTILE_MATERIAL;
        // The colour goes into a property block on this renderer, so differently coloured shots
        // can share one material.
        MaterialPropertyBlock tint;
        tint.SetColor("_tint", t.color);
        renderer->SetPropertyBlock(tint);

        GameObject* tail = GameObject::Create("Trail", &root->transform());
        tail->SetLayer(layer);
        // Half the body's length behind its centre: with a size.z of 0.6 the trail starts at z
        // -0.3, at the tail of the shot.
        tail->transform().SetLocalPosition({0.0f, 0.0f, -0.5f * t.size.z});
        auto* trail = tail->AddComponent<TrailRenderer>(64);
        trail->time = t.trailTime;
        trail->minVertexDistance = 0.15f;
        trail->startWidth = t.trailWidth;
        trail->endWidth = 0.0f;
        trail->startColor = t.color;
        // Same colour with zero alpha, so the trail fades without shifting hue while its width
        // also runs to zero.
        trail->endColor = {t.color.r, t.color.g, t.color.b, 0.0f};
        return root;
    }};
}

std::vector<const PoolRecipe*> TurretPoolRecipes(const TurretConfigurationDatabaseSO& database) {
    std::vector<const PoolRecipe*> out;
    // Skips null and anything already listed, keeping the order of first use. The comparison is by
    // address: two configurations always add two projectile recipes, even for the same prefab,
    // while an effect they share is listed once.
    auto add = [&out](const PoolRecipe* r) {
        if (r && std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
    };
    // The loop must go by reference, since the address of a configuration's own recipe ends up in
    // the result. The result is therefore valid while the database lives and its list of
    // configurations stays unchanged.
    for (const TurretConfiguration& c : database.configurations) {
        add(&c.projectileRecipe);
        if (const TurretProjectileTemplate* t = FindTurretProjectileTemplate(c.projectileRecipe.poolablePrefab.name)) {
            add(TurretEffectRecipe(t->envoHitEffect));
            add(TurretEffectRecipe(t->vehicleHitEffect));
        } else {
            // A template of the code's own (the built-in bullet), whose effects are the defaults.
            const TurretProjectileTemplate builtIn;
            add(TurretEffectRecipe(builtIn.envoHitEffect));
            add(TurretEffectRecipe(builtIn.vehicleHitEffect));
        }
    }
    return out;
}

}  // namespace zemba
