// Every computer driver of an eight-car battle deciding where to steer once (CalculateDriveDirection:
// the look ahead, the sweep toward its goal and, when that is blocked, the fan), compared with one
// physics step of eight cars (BM_PhysicsStep/8cars). The world runs on between iterations, untimed,
// so the decisions see the changing traffic of a real fight. `allocs` counts heap blocks taken by the
// timed decisions: it should read 0.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Transform.h"
#include "engine/random/Random.h"
#include "game/vehicle/AIVehicleDriver.h"
#include "game/vehicle/VehicleUnit.h"
#include "support/AITestWorld.h"
#include "support/CountingAllocator.h"

namespace zemba {
namespace {

// Where the driver's current state steers to: its victim or its flee point.
bool Goal(const AIVehicleDriver& d, glm::vec3& goal, bool& avoidOtherCars) {
    if (const auto* chase = dynamic_cast<const AIVehicleDriver::ChaseState*>(d.activeState.get())) {
        const VehicleUnit* target = chase->targetVehicle.Get();
        if (!target) return false;
        goal = target->transform().position();
        avoidOtherCars = !chase->isCrashing;
        return true;
    }
    if (const auto* flee = dynamic_cast<const AIVehicleDriver::FleeState*>(d.activeState.get())) {
        const Transform* point = flee->fleePoint.Get();
        if (!point) return false;
        goal = point->position();
        avoidOtherCars = true;
        return true;
    }
    return false;
}

void BM_AIDecide(benchmark::State& state) {
    Random::InitState(5);
    AITestWorld w;
    for (float x : {-90.0f, 90.0f})
        for (float z : {-90.0f, 90.0f}) w.AddFleePoint(x, z);
    std::vector<AITestCar> cars;
    for (int i = 0; i < 8; ++i) {
        const float x = -90.0f + 60.0f * static_cast<float>(i % 4);
        const float z = i < 4 ? -60.0f : 60.0f;
        cars.push_back(w.SpawnAICar(x, z, i < 4 ? 0.0f : 180.0f, i % 3));
        cars.back().car.unit->Initialize(1e9f);  // the battle goes on for as long as the benchmark runs
    }
    w.Step(100);
    std::uint64_t allocations = 0;
    std::int64_t decisions = 0;
    glm::vec3 sink{0.0f};
    for (auto _ : state) {
        state.PauseTiming();
        w.Step();
        state.ResumeTiming();
        const std::uint64_t before = CountingAllocator::Allocations();
        for (const AITestCar& c : cars) {
            glm::vec3 goal;
            bool avoid = true;
            if (!Goal(*c.driver, goal, avoid)) goal = c.driver->carPosition + c.driver->carForward * 20.0f;
            sink += c.driver->CalculateDriveDirection(goal, avoid);
            ++decisions;
        }
        allocations += CountingAllocator::Allocations() - before;
    }
    benchmark::DoNotOptimize(sink);
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations));
    state.counters["decisions"] = benchmark::Counter(static_cast<double>(decisions));
}

BENCHMARK(BM_AIDecide)->Name("BM_AIDecide/8cars")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zemba
