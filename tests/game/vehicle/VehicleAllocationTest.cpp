// Once the cars are up and running, a physics step takes no heap memory: not the controllers, not the
// wheels, not the queries, not Bullet. Our blocks are counted by support/CountingAllocator, Bullet's by
// its allocator hook.
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/VehicleController.h"
#include "support/PhysicsTestWorld.h"
#include "support/TestArenaScene.h"
#include "support/CountingAllocator.h"

namespace {
struct Count {
    std::uint64_t ours = 0;
    std::uint64_t bullet = 0;
};

template <class F>
Count Counted(F&& f) {
    const std::uint64_t bulletBefore = zemba::PhysicsWorld::BulletAllocationCount();
    const std::uint64_t ours = zemba::CountingAllocator::During(std::forward<F>(f));
    return {ours, zemba::PhysicsWorld::BulletAllocationCount() - bulletBefore};
}
}  // namespace

namespace zemba {
namespace {

// Eight test cars driving circles of their own in the arena, steering every frame, never meeting.
struct EightCars {
    EightCars() {
        for (int i = 0; i < TEST_ARENA_LANES; ++i) cars.push_back(SpawnCircleCar(w.tuning, i));
    }
    void Frame() { w.Step(); }
    PhysicsTestWorld w;
    std::vector<Car> cars;
};

TEST(VehicleAllocation, AfterTheFirstSecondAStepOfEightDrivingCarsAllocatesNothing) {
    EightCars scene;
    for (int i = 0; i < 50; ++i) scene.Frame();  // the first second: pools and buffers fill up
    const Count c = Counted([&] {
        for (int i = 0; i < 250; ++i) scene.Frame();
    });
    EXPECT_EQ(c.ours, 0u);
    EXPECT_EQ(c.bullet, 0u);
    for (const Car& car : scene.cars) EXPECT_GT(glm::length(car.rb->velocity()), 10.0f);  // really driving
}

TEST(VehicleAllocation, TheControllersAndWheelsPerStepPathAllocatesNothing) {
    EightCars scene;
    for (int i = 0; i < 50; ++i) scene.Frame();
    // The controllers' step and the wheels' step on their own, as the physics world runs them.
    const Count c = Counted([&] {
        for (int i = 0; i < 100; ++i)
            for (const Car& car : scene.cars) {
                car.controller->FixedUpdate();
                for (const Ref<WheelCollider>& wheel : car.wheels) wheel->Simulate(0.02f);
            }
    });
    EXPECT_EQ(c.ours, 0u);
    EXPECT_EQ(c.bullet, 0u);
}

TEST(VehicleAllocation, QueriesIntoCallerBuffersAllocateNothing) {
    EightCars scene;
    for (int i = 0; i < 50; ++i) scene.Frame();
    std::array<Collider*, 100> buffer{};
    int found = 0;
    const Count c = Counted([&] {
        for (int i = 0; i < 100; ++i) {
            found += Physics::OverlapSphereNonAlloc({0, 0, 0}, 60.0f, buffer);
            RaycastHit hit;
            Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 100.0f);
            Physics::BoxCast({0, 1, 0}, {1.2f, 1.2f, 1.2f}, {1, 0, 0}, glm::quat(1, 0, 0, 0), 7.0f);
            Physics::Linecast({-50, 1, 0}, {50, 1, 0});
        }
    });
    EXPECT_GT(found, 0);
    EXPECT_EQ(c.ours, 0u);
    EXPECT_EQ(c.bullet, 0u);
}

}  // namespace
}  // namespace zemba
