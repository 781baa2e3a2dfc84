// The state hash's fold, which runs once every fixed step: four voxel cars (the sandbox's car, two
// clouds and four tyres, about 3,000 voxels each) standing in the test arena, every body's pose, hit
// points and alive flag folded. The limit it is compared with: a whole fixed step of a 4-car battle
// at 100 times real time, 0.02 s / 100 = `step_budget_us`; the fold should take a small share of it.
#include <benchmark/benchmark.h>

#include "game/car/CarAssembly.h"
#include "game/car/TireInfoDatabaseSO.h"
#include "game/sim/StateHash.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "game/voxel/VoxelStructure.h"
#include "support/PhysicsTestWorld.h"

namespace zemba {
namespace {

void BM_StateHashFold(benchmark::State& state) {
    PhysicsTestWorld w;
    StateHash& hash = StateHash::Install();
    CarBlueprint blueprint = TestCarBlueprint(w.tuning);
    blueprint.body = CarBodyBlueprint{};
    blueprint.tires = TireInfoDatabaseSO::Shared();
    blueprint.voxelDatabase =
        DefaultPartsDatabase(VoxelCloudLoader::LoadContent("chassis_hauler"), VoxelCloudLoader::LoadContent("bumper_plow"));
    const CarConfig setup = TestCarConfig(w.tuning);
    const Prefab carTemplate = CarAssembly::Template(blueprint);
    for (int i = 0; i < 4; ++i) CarAssembly::Spawn(carTemplate, setup, {6.0f * static_cast<float>(i), 0.0f, 0.0f}, glm::quat(1, 0, 0, 0));
    w.Step(10);
    int voxels = 0;
    w.world.ForEachComponent([&](Component* c) {
        if (auto* s = dynamic_cast<VoxelStructure*>(c)) voxels += s->VoxelCount();
    });
    for (auto _ : state) {
        hash.FixedStep(static_cast<float>(PhysicsTestWorld::FIXED_DT));
        benchmark::DoNotOptimize(hash.value());
    }
    state.counters["voxels"] = voxels;
    state.counters["step_budget_us"] = PhysicsTestWorld::FIXED_DT / 100.0 * 1e6;
}

BENCHMARK(BM_StateHashFold)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zemba
