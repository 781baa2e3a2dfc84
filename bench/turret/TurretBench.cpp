// The turrets' target search, beside the physics step it shares a frame with:
//   BM_TurretTargetSearch/8cars   every turret of an 8-car battle searching once: eight cars parked on
//                                 a circle of radius 12 in the test arena, each a chassis box and 24
//                                 collision boxes (as a voxel body's cells are), each with the shipped
//                                 turret rig; every turret sees the seven others
// Compare with BM_PhysicsStep/8cars (bench/physics). allocs_per_iter counts operator new calls of the
// timed part: it should read 0.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/framework/Pooling.h"
#include "game/turret/TurretConfiguration.h"
#include "game/turret/TurretController.h"
#include "game/turret/TurretRig.h"
#include "game/turret/TurretTemplates.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/VehicleUnit.h"
#include "support/CountingAllocator.h"
#include "support/PhysicsTestWorld.h"

namespace zemba {
namespace {

constexpr int CARS = 8;
constexpr float CIRCLE = 12.0f;

// A parked car as a turret sees one: a body with hit points and a damage receiver, its chassis box on
// the car layer (what the turrets aim at) and 24 collision boxes on the voxel-box layer, as a voxel
// body's cells are (which the search's sphere meets too, and filters out).
GameObject* BoxCar(int index, glm::vec3 position) {
    const int carLayer = Physics::collisionMatrix().NameToLayer("Car");
    const int boxLayer = Physics::collisionMatrix().NameToLayer("VoxelBox");
    GameObject* root = GameObject::Create("Car " + std::to_string(index));
    root->SetLayer(carLayer);
    root->transform().SetPositionAndRotation(position, Math::LookRotation(-position));
    root->AddComponent<Rigidbody>()->SetKinematic(true);
    root->AddComponent<CollisionDamageReceiver>();
    root->AddComponent<VehicleUnit>();
    GameObject* chassis = GameObject::Create("Chassis", &root->transform());
    chassis->SetLayer(carLayer);
    chassis->transform().SetLocalPosition({0.0f, 0.75f, 0.0f});
    chassis->AddComponent<BoxCollider>()->SetSize({1.8f, 1.0f, 3.8f});
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 3; ++y)
            for (int z = 0; z < 4; ++z) {
                GameObject* cell = GameObject::Create("Cell", &root->transform());
                cell->SetLayer(boxLayer);
                cell->transform().SetLocalPosition({-0.45f + 0.9f * static_cast<float>(x), 0.4f + 0.35f * static_cast<float>(y),
                                                    -1.4f + 0.95f * static_cast<float>(z)});
                cell->AddComponent<BoxCollider>()->SetSize({0.85f, 0.33f, 0.9f});
            }
    return root;
}

void BM_TurretTargetSearch(benchmark::State& state) {
    PhysicsTestWorld w;
    const TurretConfigurationDatabaseSO& database = TurretConfigurationDatabaseSO::Shared();
    {
        CreationBatch batch;
        GameObject::Create("Pools")->AddComponent<PoolingManager>()->poolRecipes = TurretPoolRecipes(database);
    }
    std::vector<TurretController*> turrets;
    for (int i = 0; i < CARS; ++i) {
        const float a = 360.0f / CARS * static_cast<float>(i);
        GameObject* car = nullptr;
        {
            CreationBatch batch;
            car = BoxCar(i, Math::AngleAxis(a, Math::WORLD_UP) * glm::vec3(0.0f, 0.1f, CIRCLE));
            turrets.push_back(AddTurret(*car, TurretRigSO::Shared(), database, "Bench Car"));
        }
        car->GetComponent<VehicleUnit>()->Initialize(1e6f);
        turrets.back()->Initialize(ChassisType::ChassisA, static_cast<TurretType>(i % PartTypeCount<TurretType>()), 5.0f);
    }
    w.Step(2);
    for (TurretController* t : turrets)
        if (!t->activeTarget) state.SkipWithError("a turret found no target");
    const std::uint64_t before = CountingAllocator::Allocations();
    for (auto _ : state) {
        for (TurretController* t : turrets) t->LateUpdate();
        benchmark::DoNotOptimize(turrets.front()->activeTarget);
    }
    state.counters["allocs_per_iter"] =
        benchmark::Counter(static_cast<double>(CountingAllocator::Allocations() - before), benchmark::Counter::kAvgIterations);
    state.counters["candidates"] = static_cast<double>(turrets.front()->targetsInRadius().size());
    if (turrets.front()->targetsInRadius().size() != CARS - 1) state.SkipWithError("a turret did not see all the others");
}

BENCHMARK(BM_TurretTargetSearch)->Name("BM_TurretTargetSearch/8cars")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zemba
