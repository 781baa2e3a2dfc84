/*
 * Describes the player's and the opponent's car as blueprints filled from one set of authored
 * values, and registers the templates assembled from them together with the effects and voxel
 * pieces they use. The authored values and the two piece recipes are static locals: the first call
 * creates them, and blueprints and pool lists can then hold plain pointers to them. The car
 * explosion is a small tree of three particle bursts whose root decides when the whole effect goes
 * away.
 */
#include "game/car/CarTemplates.h"

#include "engine/core/PrefabRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "game/car/CarEffectTemplates.h"
#include "game/car/CarVoxelDatabaseSO.h"
#include "game/car/TireInfoDatabaseSO.h"
#include "game/framework/Pooling.h"
#include "game/turret/TurretConfiguration.h"
#include "game/turret/TurretRig.h"
#include "game/turret/TurretTemplates.h"
#include "game/voxel/VoxelPieceTemplates.h"

namespace zemba {
namespace {

// Emits all its particles at time 0: the burst holds the full count, which is also the system's
// capacity, and the continuous rate is zero. Size runs from 1 to sizeEnd relative to the start
// size, so the smoke's 1.2 with a sizeEnd of 3.0 finishes at 3.6. The system is returned so that
// the caller can add a stop action.
ParticleSystem* Burst(GameObject& go, int count, float lifetime, float speed, float size, glm::vec4 color, glm::vec4 endColor,
                      float gravity, float sizeEnd) {
    auto* p = go.AddComponent<ParticleSystem>(count);
    p->duration = 0.2f;
    p->looping = false;
    p->rateOverTime = 0.0f;
    p->bursts = {{0.0f, count}};
    p->shape = ParticleShape::Sphere;
    p->shapeRadius = 0.4f;
    p->startLifetime = lifetime;
    p->startSpeed = speed;
    p->startSize = size;
    p->startColor = color;
    p->gravityModifier = gravity;
    p->colorOverLifetime = {true, {1, 1, 1, 1}, endColor};
    p->sizeOverLifetime = {true, 1.0f, sizeEnd};
    return p;
}

}  // namespace

CarTemplatesSO CarTemplatesSO::Load(const std::filesystem::path& path) { return ContentLoader::Load<CarTemplatesSO>(path); }

const CarTemplatesSO& CarTemplatesSO::Shared() {
    // Read on the first call and kept, so later edits to the file do not reach a running process.
    static const CarTemplatesSO shared = Load();
    return shared;
}

CarBlueprint CarTemplates::Blueprint(std::string name, CarDriver driver) {
    const CarTemplatesSO& so = CarTemplatesSO::Shared();
    CarBlueprint b;
    b.name = std::move(name);
    // Loaded before the body is described, because the body's offset below is derived from its
    // rest height.
    b.tuning = VehicleTuning::Load(so.tuning);
    b.driver = driver;
    CarBodyBlueprint body;
    // The art stands on the ground at its origin, where the tires touch it.
    body.localPosition = {0.0f, -b.tuning.RestHeight(), 0.0f};
    body.minimumVoxelRatio = so.body.minimumVoxelRatio;
    body.meshHolderHeightOffset = so.body.meshHolderHeightOffset;
    body.collisionBoxes = true;
    body.horizontalDivisions = so.body.horizontalDivisions;
    body.verticalDivisions = so.body.verticalDivisions;
    body.boundsCoverage = so.body.boundsCoverage;
    body.blastReceiver = true;
    // The blueprint keeps addresses, which is sound because both recipes are statics that outlive
    // it.
    body.debrisRecipe = &DebrisRecipe();
    body.repairRecipe = &RepairRecipe();
    body.paint = driver == CarDriver::Player ? so.playerPaint : so.opponentPaint;
    b.body = body;
    b.voxelDatabase = CarVoxelDatabaseSO::Shared();
    b.tires = TireInfoDatabaseSO::Shared();
    b.skeleton = so.skeleton;
    b.explosionFX = ExplosionPrefab();
    b.presentation = true;
    b.turretRig = &TurretRigSO::Shared();
    b.turretConfigurations = &TurretConfigurationDatabaseSO::Shared();
    return b;
}

void CarTemplates::Register() {
    RegisterCarEffectTemplates();  // the wheels' smoke and marks, the ejector's pickups
    PrefabRegistry::Register(CarAssembly::Template(Blueprint(PLAYER_CAR, CarDriver::Player)));
    PrefabRegistry::Register(CarAssembly::Template(Blueprint(OPPONENT_CAR, CarDriver::Computer)));
    PrefabRegistry::Register(ExplosionPrefab());
    RegisterTurretTemplates();
    // Registers the very prefab each recipe carries, so a lookup by name and the pool start from
    // the same template.
    for (const PoolRecipe* recipe : {&DebrisRecipe(), &RepairRecipe()}) PrefabRegistry::Register(recipe->poolablePrefab);
}

const PoolRecipe& CarTemplates::DebrisRecipe() {
    // Being static, the recipe has one address for the blueprints and the pool lists alike. Its
    // pool size is fixed by the first call.
    static const PoolRecipe recipe{"DebrisCube", CarTemplatesSO::Shared().pools.debris, DebrisCubePrefab()};
    return recipe;
}

const PoolRecipe& CarTemplates::RepairRecipe() {
    static const PoolRecipe recipe{"RepairCube", CarTemplatesSO::Shared().pools.repair, RepairCubePrefab()};
    return recipe;
}

std::vector<const PoolRecipe*> CarTemplates::PoolRecipes() {
    std::vector<const PoolRecipe*> recipes{&DebrisRecipe(), &RepairRecipe()};
    // The lists are joined without a check for duplicates, so the car pieces, the skid trail and
    // the turret recipes must stay distinct for each pool to be listed once.
    for (const PoolRecipe* look : CarFeedbackPoolRecipes()) recipes.push_back(look);
    for (const PoolRecipe* turret : TurretPoolRecipes(TurretConfigurationDatabaseSO::Shared())) recipes.push_back(turret);
    return recipes;
}

Prefab CarTemplates::ExplosionPrefab() {
    return Prefab{CAR_EXPLOSION, [] {
        // The smoke outlives the fire and the sparks, so it carries the effect and removes it.
        GameObject* root = GameObject::Create(CAR_EXPLOSION);
        // Particles live 2.2 s here, against 0.7 s for the fire and 1.0 s for the sparks. A child
        // given a longer life than the smoke would be cut off when the root is destroyed.
        Burst(*root, 40, 2.2f, 2.5f, 1.2f, {0.25f, 0.24f, 0.24f, 0.8f}, {0.4f, 0.4f, 0.4f, 0.0f}, -0.15f, 3.0f)->stopAction =
            StopAction::Destroy;
        // Fire and sparks hang under the root, so they are removed with it and need no stop action
        // of their own.
        GameObject* fire = GameObject::Create("Fire", &root->transform());
        Burst(*fire, 60, 0.7f, 7.0f, 0.9f, {1.0f, 0.62f, 0.18f, 1.0f}, {0.9f, 0.2f, 0.05f, 0.0f}, -0.1f, 2.2f);
        GameObject* sparks = GameObject::Create("Sparks", &root->transform());
        Burst(*sparks, 50, 1.0f, 12.0f, 0.15f, {1.0f, 0.9f, 0.5f, 1.0f}, {1.0f, 0.5f, 0.1f, 0.0f}, 1.0f, 0.5f);
        return root;
    }};
}

}  // namespace zemba
