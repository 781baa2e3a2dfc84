// Putting a car together: a clone of a template standing in the arena and made its particular car
// before its first frame, as the arena set-up will do for each car of a battle. The test car, and the
// sandbox's car (the same with a voxel body merged from two clouds and four tyres), and the game's
// player car (the "PlayerCar" template: body, skeleton, wheels with their visuals, engine sound, health
// bar and turret, from a CarConfig) timed with the frame that builds its voxel mesh and boxes; each car
// is destroyed again outside the timing. Our goal: the eight cars of an arena within one 60 Hz frame,
// so `per_car_budget_us` (16.7 ms / 8) is the limit each is compared with.
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "game/car/CarAssembly.h"
#include "game/car/CarTemplates.h"
#include "game/car/TireInfoDatabaseSO.h"
#include "game/framework/Pooling.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "support/PhysicsTestWorld.h"

namespace zemba {
namespace {

enum class Kind { TestCar, VoxelCar, GameCar };

void BM_CarAssembly(benchmark::State& state, Kind kind) {
    PhysicsTestWorld w;
    CarBlueprint blueprint = TestCarBlueprint(w.tuning);
    CarConfig config = TestCarConfig(w.tuning);
    PoolingManager* pools = nullptr;
    if (kind == Kind::VoxelCar) {
        blueprint.body = CarBodyBlueprint{};
        blueprint.tires = TireInfoDatabaseSO::Shared();
        blueprint.voxelDatabase =
            DefaultPartsDatabase(VoxelCloudLoader::LoadContent("chassis_hauler"), VoxelCloudLoader::LoadContent("bumper_plow"));
    }
    if (kind == Kind::GameCar) {
        CarTemplates::Register();
        blueprint = CarTemplates::Blueprint(CarTemplates::PLAYER_CAR, CarDriver::Player);
        config = CarConfig{};
        CreationBatch batch;
        pools = GameObject::Create("Pools")->AddComponent<PoolingManager>();
        pools->poolRecipes = CarTemplates::PoolRecipes();
    }
    const Prefab carTemplate = CarAssembly::Template(blueprint);
    for (auto _ : state) {
        const Car car = CarAssembly::Spawn(carTemplate, config, {0.0f, 0.0f, 0.0f}, glm::quat(1, 0, 0, 0));
        if (kind == Kind::GameCar) w.Step();  // the frame whose jobs build its mesh and boxes
        state.PauseTiming();
        Object::Destroy(car.root.Get());
        w.Step();
        state.ResumeTiming();
    }
    state.counters["per_car_budget_us"] = 1e6 / 60.0 / 8.0;
}

BENCHMARK_CAPTURE(BM_CarAssembly, TestCar, Kind::TestCar)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CarAssembly, VoxelCar, Kind::VoxelCar)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CarAssembly, PlayerCar, Kind::GameCar)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zemba
