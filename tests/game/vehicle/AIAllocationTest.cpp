// Once the cars are running, a computer driver's decisions take no heap memory: not the sweeps, not
// the fan, not a frame of chasing with its state routine and transition check. Our blocks are counted
// by support/CountingAllocator, Bullet's by its allocator hook. A change of state (a new state and its
// routine) is the one thing that allocates, and it is rare.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/random/Random.h"
#include "game/vehicle/AIVehicleDriver.h"
#include "game/vehicle/VehicleUnit.h"
#include "support/AITestWorld.h"
#include "support/CountingAllocator.h"

namespace zemba {
namespace {

struct Count {
    std::uint64_t ours = 0;
    std::uint64_t bullet = 0;
};

template <class F>
Count Counted(F&& f) {
    const std::uint64_t bulletBefore = PhysicsWorld::BulletAllocationCount();
    const std::uint64_t ours = CountingAllocator::During(std::forward<F>(f));
    return {ours, PhysicsWorld::BulletAllocationCount() - bulletBefore};
}

// Eight AI cars spread over the arena, each chasing another car for good: no roll ever ends a chase,
// no chase is a ram, no victim dies, so no state changes once they are under way.
struct EightChasers {
    EightChasers() {
        Random::InitState(11);
        w.AddFleePoint(0.0f, 0.0f);
        AIConfigSO brain;
        brain.chaseStopChance = 0.0f;
        brain.crashChance = 0.0f;
        brain.playerChaseChance = 0.0f;
        for (int i = 0; i < 8; ++i) {
            const float x = -90.0f + 60.0f * static_cast<float>(i % 4);
            const float z = i < 4 ? -90.0f : 90.0f;
            cars.push_back(w.SpawnAICar(x, z, i < 4 ? 0.0f : 180.0f, 0, brain));
            cars.back().car.unit->Initialize(1e9f);
        }
    }
    AITestWorld w;
    std::vector<AITestCar> cars;
};

TEST(AIAllocation, EveryDriversDriveDirectionAllocatesNothingOnceWarm) {
    EightChasers scene;
    scene.w.Step(50);
    const Count c = Counted([&] {
        for (int i = 0; i < 100; ++i)
            for (std::size_t k = 0; k < scene.cars.size(); ++k) {
                AIVehicleDriver* d = scene.cars[k].driver.Get();
                const glm::vec3 goal = scene.cars[(k + 1) % scene.cars.size()].car.root->transform().position();
                d->CalculateDriveDirection(goal, true);
                d->CalculateDriveDirection(goal, false);
            }
    });
    EXPECT_EQ(c.ours, 0u);
    EXPECT_EQ(c.bullet, 0u);
}

TEST(AIAllocation, FramesOfChasingWithoutAChangeOfStateAllocateNothing) {
    EightChasers scene;
    // Two seconds: the first cars to start found nobody else in play yet and pick again after a second.
    scene.w.Step(100);
    std::vector<const AIVehicleDriver::State*> states;
    for (const AITestCar& c : scene.cars) states.push_back(c.driver->activeState.get());
    const Count c = Counted([&] { scene.w.Step(100); });
    for (std::size_t i = 0; i < scene.cars.size(); ++i) {
        ASSERT_EQ(scene.cars[i].driver->activeState.get(), states[i]) << "a state changed: not the frames this test is about";
        const auto* chase = dynamic_cast<const AIVehicleDriver::ChaseState*>(states[i]);
        ASSERT_NE(chase, nullptr);
        ASSERT_NE(chase->targetVehicle.Get(), nullptr);
    }
    EXPECT_EQ(c.ours, 0u);
    EXPECT_EQ(c.bullet, 0u);
}

}  // namespace
}  // namespace zemba
