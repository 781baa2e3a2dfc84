// Once the pools are warm, turret fire takes no heap memory: not a search, not a shot with its flash,
// recoil and trail, not a hit on a car or a wall with its impact effect, not a shot that expires, not a
// reload with its indicator. Five cars with the shipped turrets shoot at each other inside four walls.
// Counted by support/CountingAllocator, so this lives in a binary of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/framework/GameManager.h"
#include "game/framework/Pooling.h"
#include "game/turret/TurretConfiguration.h"
#include "game/turret/TurretController.h"
#include "game/turret/TurretProjectilePoolable.h"
#include "game/turret/TurretRig.h"
#include "game/turret/TurretTemplates.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/VehicleUnit.h"
#include "support/CountingAllocator.h"

namespace zemba {
namespace {

constexpr double DT = 0.02;

class TurretAllocation : public ::testing::Test {
protected:
    World world;
    const TurretConfigurationDatabaseSO& database = TurretConfigurationDatabaseSO::Shared();
    PoolingManager* pools = nullptr;
    std::vector<TurretController*> turrets;
    std::vector<VehicleUnit*> units;
    int launchedIntoTheSky = 0;

    void SetUp() override {
        Physics::SetCollisionMatrix(CollisionMatrix::Load(Content::Path("data/physics_layers.json")));
        const int car = Physics::collisionMatrix().NameToLayer("Car");
        const int environment = Physics::collisionMatrix().NameToLayer("Environment");
        {
            CreationBatch batch;
            GameObject::Create("GameManager")->AddComponent<GameManager>();
            pools = GameObject::Create("Pools")->AddComponent<PoolingManager>();
            pools->poolRecipes = TurretPoolRecipes(database);
        }
        GameManager::instance()->StartGame();
        for (const auto& [center, size] : {std::pair{glm::vec3(0, 2, 22), glm::vec3(44, 4, 1)}, std::pair{glm::vec3(0, 2, -22), glm::vec3(44, 4, 1)},
                                           std::pair{glm::vec3(22, 2, 0), glm::vec3(1, 4, 44)}, std::pair{glm::vec3(-22, 2, 0), glm::vec3(1, 4, 44)},
                                           std::pair{glm::vec3(0, -0.5f, 0), glm::vec3(44, 1, 44)}}) {
            GameObject* wall = GameObject::Create("Wall");
            wall->SetLayer(environment);
            wall->transform().SetPosition(center);
            wall->AddComponent<BoxCollider>()->SetSize(size);
        }
        for (int i = 0; i < PartTypeCount<TurretType>(); ++i) {
            const float a = 72.0f * static_cast<float>(i);
            GameObject* root = nullptr;
            {
                CreationBatch batch;
                root = GameObject::Create("Car " + std::to_string(i));
                root->SetLayer(car);
                root->transform().SetPosition(Math::AngleAxis(a, Math::WORLD_UP) * glm::vec3(0, 0.5f, 9));
                auto* rb = root->AddComponent<Rigidbody>();
                rb->SetKinematic(true);
                root->AddComponent<CollisionDamageReceiver>();
                units.push_back(root->AddComponent<VehicleUnit>());
                GameObject* box = GameObject::Create("Chassis", &root->transform());
                box->SetLayer(car);
                box->AddComponent<BoxCollider>()->SetSize({1.8f, 1.0f, 3.8f});
                turrets.push_back(AddTurret(*root, TurretRigSO::Shared(), database, "Test Car"));
            }
            units.back()->Initialize(1e6f);
            turrets.back()->Initialize(static_cast<ChassisType>(i), static_cast<TurretType>(i), 5.0f);
        }
    }

    // A second of battle; every other second one shot more goes up into the sky, to expire there.
    void Second(int second) {
        if (second % 2 == 0) {
            auto* p = pools->Request<TurretProjectilePoolable>(database.GetConfiguration(TurretType::MachineGun)->projectileRecipe);
            p->Launch(nullptr, {0, 5, 0}, Math::LookRotation(Math::WORLD_UP), 1.0f, nullptr);
            ++launchedIntoTheSky;
        }
        world.RunFrames(50, DT);
    }
};

TEST_F(TurretAllocation, SearchingShootingHittingExpiringAndReloadingAllocateNothingOnceThePoolsAreWarm) {
    std::vector<int> shots(turrets.size(), 0), reloads(turrets.size(), 0);
    for (std::size_t i = 0; i < turrets.size(); ++i) {
        turrets[i]->ProjectileLaunchedEvent.Add([&shots, i](TurretController*, TurretProjectilePoolable*) { ++shots[i]; });
        turrets[i]->ReloadStartedEvent.Add([&reloads, i](TurretController*, float) { ++reloads[i]; });
    }
    // Until every pool has met the battle's demand and every list has found its size.
    for (int s = 0; s < 20; ++s) Second(s);
    const std::vector<int> shotsBefore = shots, reloadsBefore = reloads;
    std::vector<float> hpBefore;
    for (const VehicleUnit* u : units) hpBefore.push_back(u->currentHP);
    const std::uint64_t bulletBefore = PhysicsWorld::BulletAllocationCount();

    const std::uint64_t allocations = CountingAllocator::During([&] {
        for (int s = 20; s < 30; ++s) Second(s);
    });
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(PhysicsWorld::BulletAllocationCount(), bulletBefore);
    // It really was a battle: every turret fired and reloaded, and cars were hit (a car's nearest
    // neighbour is not always the one that has it nearest, so not every car is a target).
    int carsHit = 0;
    for (std::size_t i = 0; i < turrets.size(); ++i) {
        EXPECT_GT(shots[i] - shotsBefore[i], 3) << PartTypeName(static_cast<TurretType>(i));
        EXPECT_GT(reloads[i] - reloadsBefore[i], 0) << PartTypeName(static_cast<TurretType>(i));
        carsHit += units[i]->currentHP < hpBefore[i];
    }
    EXPECT_GE(carsHit, 3);
    EXPECT_GE(launchedIntoTheSky, 15);
}

}  // namespace
}  // namespace zemba
