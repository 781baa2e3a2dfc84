// Putting a car together: a clone of a template standing in the arena and made its particular car
// before its first frame, as the arena set-up will do for each car of a battle. The test car, and the
// sandbox's car (the same with a voxel body merged from two clouds and four tyres); each car is
// destroyed again outside the timing. Our goal: the eight cars of an arena within one 60 Hz frame,
// so `per_car_budget_us` (16.7 ms / 8) is the limit each is compared with.
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "game/car/CarAssembly.h"
#include "game/car/TireInfoDatabaseSO.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "support/PhysicsTestWorld.h"

namespace zemba {
namespace {

enum class Kind { TestCar, VoxelCar };

void BM_CarAssembly(benchmark::State& state, Kind kind) {
    PhysicsTestWorld w;
    CarBlueprint blueprint = TestCarBlueprint(w.tuning);
    const CarConfig config = TestCarConfig(w.tuning);
    if (kind == Kind::VoxelCar) {
        blueprint.body = CarBodyBlueprint{};
        blueprint.tires = TireInfoDatabaseSO::Shared();
        blueprint.voxelDatabase =
            DefaultPartsDatabase(VoxelCloudLoader::LoadContent("chassis_hauler"), VoxelCloudLoader::LoadContent("bumper_plow"));
    }
    const Prefab carTemplate = CarAssembly::Template(blueprint);
    for (auto _ : state) {
        const Car car = CarAssembly::Spawn(carTemplate, config, {0.0f, 0.0f, 0.0f}, glm::quat(1, 0, 0, 0));
        state.PauseTiming();
        Object::Destroy(car.root.Get());
        w.Step();
        state.ResumeTiming();
    }
    state.counters["per_car_budget_us"] = 1e6 / 60.0 / 8.0;
}

BENCHMARK_CAPTURE(BM_CarAssembly, TestCar, Kind::TestCar)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CarAssembly, VoxelCar, Kind::VoxelCar)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zemba
