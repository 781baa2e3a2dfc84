// A small hand-built car for the damage-and-repair coupling tests: a root with the damage receiver,
// the hit points, the carver and the repairer, a voxel body child (structure, mesh builder,
// manipulator, boxes), and the scene's pools of debris and repair pieces built from the game's own
// templates.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/framework/Pooling.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/VehicleUnit.h"
#include "game/voxel/CollectableVoxelRepairer.h"
#include "game/voxel/CollisionVoxelCarver.h"
#include "game/voxel/VoxelPieceTemplates.h"
#include "tests/game/voxel/VoxelTestBodies.h"

namespace zemba::test {

// The two recipes outlive the manager that points at them.
struct PiecePools {
    PoolRecipe debris{"debris", 0, DebrisCubePrefab()};
    PoolRecipe repair{"repair", 0, RepairCubePrefab()};
    PoolingManager* manager = nullptr;

    explicit PiecePools(int debrisUpFront = 0, int repairUpFront = 0, Prefab debrisPrefab = DebrisCubePrefab()) {
        debris.poolablePrefab = std::move(debrisPrefab);
        debris.startingPoolSize = debrisUpFront;
        repair.startingPoolSize = repairUpFront;
        CreationBatch batch;
        manager = GameObject::Create("Pools")->AddComponent<PoolingManager>();
        manager->poolRecipes = {&debris, &repair};
    }
    // Pieces handed out and not yet back.
    int Out(const PoolRecipe& recipe) const {
        const Pool* pool = manager->GetPool(recipe);
        return static_cast<int>(pool->CreatedCount() - pool->QueuedCount());
    }
};

struct CarSettings {
    float maxHP = 100.0f;
    float minimumVoxelRatio = 0.0f;
    float meshHolderHeightOffset = 0.0f;
};

struct CouplingCar {
    GameObject* root = nullptr;
    CollisionDamageReceiver* receiver = nullptr;
    VehicleUnit* unit = nullptr;
    CollisionVoxelCarver* carver = nullptr;
    CollectableVoxelRepairer* repairer = nullptr;
    Body body;

    void Hit(float damage, glm::vec3 point) const {
        CollisionDamage d;
        d.damage = damage;
        d.point = point;
        receiver->TakeDamage(d);
    }
};

// Builds the car (every creation step runs once the whole tree exists, as for a template) and
// initialises its voxel body from `clouds`.
inline CouplingCar MakeCouplingCar(const PiecePools& pools, std::vector<std::shared_ptr<const VoxelCloudSO>> clouds,
                                   const CarSettings& settings = {}) {
    CouplingCar car;
    {
        CreationBatch batch;
        car.root = GameObject::Create("Car");
        car.receiver = car.root->AddComponent<CollisionDamageReceiver>();
        car.unit = car.root->AddComponent<VehicleUnit>();
        car.carver = car.root->AddComponent<CollisionVoxelCarver>();
        car.carver->voxelPieceRecipe = &pools.debris;
        car.repairer = car.root->AddComponent<CollectableVoxelRepairer>();
        car.repairer->voxelPieceRecipe = &pools.repair;
        GameObject* body = GameObject::Create("Body", &car.root->transform());
        car.body.object = body;
        car.body.structure = body->AddComponent<VoxelStructure>();
        car.body.builder = body->AddComponent<VoxelMeshBuilder>();
        car.body.builder->meshHolderHeightOffset = settings.meshHolderHeightOffset;
        car.body.manipulator = body->AddComponent<VoxelStateManipulator>();
        car.body.manipulator->minimumVoxelRatio = settings.minimumVoxelRatio;
        car.body.colliders = body->AddComponent<VoxelColliderGenerator>();
    }
    car.unit->Initialize(settings.maxHP);
    car.body.structure->Initialize(clouds);
    return car;
}

// A block of count voxels, 0.139 apart, in rows of `perRow` along x and layers along z.
inline std::vector<glm::vec4> Block(int count, int perRow = 20) {
    std::vector<glm::vec4> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(0.139f * static_cast<float>(i % perRow) - 1.3f, 0.5f, 0.139f * static_cast<float>(i / perRow) - 1.0f, 0.0f);
    return out;
}

}  // namespace zemba::test
