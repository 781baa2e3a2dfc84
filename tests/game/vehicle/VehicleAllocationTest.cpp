// Once the cars are up and running, a physics step takes no heap memory: not the controllers, not the
// wheels, not the queries, not Bullet. This binary replaces the global operator new to count, which
// is why it is not part of zemba_tests; Bullet's own blocks are counted by its allocator hook.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/VehicleController.h"
#include "support/PhysicsTestWorld.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

struct Count {
    long ours = 0;
    std::uint64_t bullet = 0;
};

template <class F>
Count Counted(F&& f) {
    const std::uint64_t bulletBefore = zemba::PhysicsWorld::BulletAllocationCount();
    allocations = 0;
    counting = true;
    f();
    counting = false;
    return {allocations.load(), zemba::PhysicsWorld::BulletAllocationCount() - bulletBefore};
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace zemba {
namespace {

// Circles of radius 20, centres 50 apart, clear of the ramp and the curb; each car starts on its circle, facing along it, and drives
// it at about 12 units/s.
constexpr float RADIUS = 20.0f;
glm::vec3 Centre(int i) { return {-75.0f + 50.0f * static_cast<float>(i % 4), 0.0f, -50.0f + 100.0f * static_cast<float>(i / 4)}; }

// Eight test cars driving circles of their own in the arena, steering every frame, never meeting.
struct EightCars {
    EightCars() {
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 p = Centre(i) - glm::vec3(RADIUS, 0.0f, 0.0f);
            cars.push_back(w.SpawnCar(p.x, p.z, 180.0f));
        }
    }
    void Frame() {
        for (std::size_t i = 0; i < cars.size(); ++i) {
            VehicleController* c = cars[i].controller;
            c->SetTargetHeading(PhysicsTestWorld::CircleHeading(cars[i].root->transform().position(), Centre(static_cast<int>(i)), RADIUS));
            c->SetTargetThrottle(glm::length(cars[i].rb->velocity()) < 12.0f ? 1.0f : 0.2f);
        }
        w.Step();
    }
    PhysicsTestWorld w;
    std::vector<TestCar> cars;
};

TEST(VehicleAllocation, AfterTheFirstSecondAStepOfEightDrivingCarsAllocatesNothing) {
    EightCars scene;
    for (int i = 0; i < 50; ++i) scene.Frame();  // the first second: pools and buffers fill up
    const Count c = Counted([&] {
        for (int i = 0; i < 250; ++i) scene.Frame();
    });
    EXPECT_EQ(c.ours, 0);
    EXPECT_EQ(c.bullet, 0u);
    for (const TestCar& car : scene.cars) EXPECT_GT(glm::length(car.rb->velocity()), 10.0f);  // really driving
}

TEST(VehicleAllocation, TheControllersAndWheelsPerStepPathAllocatesNothing) {
    EightCars scene;
    for (int i = 0; i < 50; ++i) scene.Frame();
    // The controllers' step and the wheels' step on their own, as the physics world runs them.
    const Count c = Counted([&] {
        for (int i = 0; i < 100; ++i)
            for (const TestCar& car : scene.cars) {
                car.controller->FixedUpdate();
                for (WheelCollider* wheel : car.wheels) wheel->Simulate(0.02f);
            }
    });
    EXPECT_EQ(c.ours, 0);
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
    EXPECT_EQ(c.ours, 0);
    EXPECT_EQ(c.bullet, 0u);
}

}  // namespace
}  // namespace zemba
