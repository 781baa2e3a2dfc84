// A hit's debris burst beside the physics it adds, in the test arena:
//   BM_DebrisBurst/350         one hit on the 3,000-voxel hauler chassis that carves 750 voxels and so
//                              ejects 350 debris cubes from a warm pool, then one frame with them in the
//                              world (its physics step included)
//   BM_PhysicsStep/350boxes    the limit: one frame of the same world with 350 plain box bodies of the
//                              same size, mass and layer already flying from the same spots
// Between iterations (untimed) the cubes go back to their pool and the car is repaired. allocs_per_iter
// counts operator new calls of the timed part, bullet_allocs_per_iter Bullet's heap blocks: both 0, as
// the cubes' physics records wait out of the world while they are in the pool.
//
// Where the burst's time goes (perf): about a third in the one broadphase pass that finds the new
// cubes' pairs (the cubes ignore each other, but Bullet's tree still has to look past their touching
// bounds), a third in taking 350 bodies out of the pool and into the world, the rest in the step the
// plain boxes also pay. The plain boxes never look for pairs: their bounds already cover their flight.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "support/CountingAllocator.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/framework/Pooling.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/VehicleUnit.h"
#include "game/voxel/CollisionVoxelCarver.h"
#include "game/voxel/DynamicVoxelPiecePoolable.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "game/voxel/VoxelPieceTemplates.h"
#include "game/voxel/VoxelStateManipulator.h"
#include "game/voxel/VoxelStructure.h"
#include "support/PhysicsTestWorld.h"

namespace zemba {
namespace {

const glm::vec3 HIT_POINT(0.6f, 0.9f, 1.3f);  // local: the front right corner, where a ram lands
constexpr float HIT_RATIO = 0.25f;            // 750 of 3,000 voxels: 375 would fly, capped at 350

struct DebrisScene {
    PhysicsTestWorld w;
    PoolRecipe debris{"debris", 400, DebrisCubePrefab()};
    PoolingManager* pools = nullptr;
    GameObject* car = nullptr;
    VoxelStructure* structure = nullptr;
    VoxelStateManipulator* manipulator = nullptr;

    explicit DebrisScene(benchmark::State& state) {
        auto cloud = VoxelCloudLoader::Load(std::string(ZEMBA_CONTENT_DIR) + "/voxels/chassis_hauler.zvox");
        if (!cloud) {
            state.SkipWithError("the benchmark cloud is missing from content/voxels");
            return;
        }
        CreationBatch batch;
        pools = GameObject::Create("Pools")->AddComponent<PoolingManager>();
        pools->poolRecipes = {&debris};
        car = GameObject::Create("Car");
        car->transform().SetPosition(glm::vec3(0.0f, 0.1f, 0.0f));
        car->AddComponent<CollisionDamageReceiver>();
        car->AddComponent<VehicleUnit>();
        car->AddComponent<CollisionVoxelCarver>()->voxelPieceRecipe = &debris;
        GameObject* body = GameObject::Create("Body", &car->transform());
        structure = body->AddComponent<VoxelStructure>();
        manipulator = body->AddComponent<VoxelStateManipulator>();
        clouds = {cloud};
    }
    void Initialize() {
        structure->Initialize(clouds);
        w.Step(2);
    }
    void Hit() {
        manipulator->CarveVoxels(car->transform().TransformPoint(HIT_POINT), HIT_RATIO);
        manipulator->Step();
    }
    void Reset() {
        for (DynamicVoxelPiecePoolable* piece : GameObject::FindObjectsOfType<DynamicVoxelPiecePoolable>())
            piece->Dispose();
        manipulator->RepairVoxels(999.0f);
        manipulator->Step();
    }

    std::vector<std::shared_ptr<const VoxelCloudSO>> clouds;
};

void BM_DebrisBurst(benchmark::State& state) {
    DebrisScene scene(state);
    if (!scene.car) return;
    scene.Initialize();
    for (int i = 0; i < 3; ++i) {  // every cube of the pool has been out once
        scene.Hit();
        scene.w.Step();
        scene.Reset();
    }
    std::uint64_t allocations = 0, bulletAllocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = CountingAllocator::Allocations();
        const std::uint64_t bulletBefore = PhysicsWorld::BulletAllocationCount();
        scene.Hit();
        scene.w.Step();
        allocations += CountingAllocator::Allocations() - before;
        bulletAllocations += PhysicsWorld::BulletAllocationCount() - bulletBefore;
        state.PauseTiming();
        scene.Reset();
        state.ResumeTiming();
    }
    state.counters["allocs_per_iter"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["bullet_allocs_per_iter"] =
        static_cast<double>(bulletAllocations) / static_cast<double>(state.iterations());
    state.counters["pieces"] = static_cast<double>(state.range(0));
}

void BM_PhysicsStepBoxes(benchmark::State& state) {
    // The launch spots and velocities of one burst, taken from a burst.
    std::vector<glm::vec3> spots, velocities;
    {
        DebrisScene scene(state);
        if (!scene.car) return;
        scene.Initialize();
        scene.Hit();
        scene.w.Step();
        for (DynamicVoxelPiecePoolable* piece : GameObject::FindObjectsOfType<DynamicVoxelPiecePoolable>()) {
            spots.push_back(piece->transform().position());
            velocities.push_back(piece->GetComponent<Rigidbody>()->velocity());
        }
    }
    PhysicsTestWorld w;
    const int layer = Physics::collisionMatrix().NameToLayer("Debris");
    std::vector<Rigidbody*> boxes;
    for (std::size_t i = 0; i < spots.size(); ++i) {
        GameObject* box = GameObject::Create("Box");
        box->SetLayer(layer >= 0 ? layer : 0);
        box->transform().SetLocalScale(glm::vec3(0.139f));
        box->AddComponent<BoxCollider>();
        auto* rb = box->AddComponent<Rigidbody>();
        rb->SetMass(0.05f);
        rb->drag = 0.5f;
        boxes.push_back(rb);
    }
    auto launch = [&] {
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            boxes[i]->transform().SetPosition(spots[i]);
            boxes[i]->SetVelocity(velocities[i]);
        }
    };
    launch();
    w.Step(3);
    for (auto _ : state) {
        state.PauseTiming();
        launch();
        state.ResumeTiming();
        w.Step();
    }
    state.counters["bodies"] = static_cast<double>(boxes.size());
}

BENCHMARK(BM_DebrisBurst)->Arg(350)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepBoxes)->Name("BM_PhysicsStep/350boxes")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zemba
