// Once the pool of skid marks is warm, a car's look and sound take no heap memory per frame: cars
// driving their circles, their wheels starting and ending marks and smoke, the engine's cross-fade and
// skid loop, and health bars taking the player's hits with their ghost fades.
#include <gtest/gtest.h>

#include <vector>

#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/VehicleUnit.h"
#include "support/CountingAllocator.h"
#include "support/TestArenaScene.h"
#include "tests/game/car/CarFeedbackTestWorld.h"

namespace zemba {
namespace {

TEST(CarFeedbackAllocation, DrivingDriftingAndBeingHitAllocateNothingOnceWarm) {
    CarFeedbackWorld world;
    std::vector<FeedbackCar> cars;
    for (int lane = 0; lane < 4; ++lane) cars.push_back(CarFeedbackWorld::Dress(SpawnCircleCar(world.w.tuning, lane)));
    const FeedbackCar player = world.Spawn(0.0f, -60.0f, CarDriver::Player);
    for (FeedbackCar& f : cars) f.car.unit->Initialize(1e6f);

    // Every 20 frames two wheels of each car start drifting and the other two stop; every 25 frames
    // each car takes a hit from the player.
    int frame = 0;
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i, ++frame) {
            if (frame % 20 == 0) {
                const bool odd = (frame / 20) % 2 == 1;
                for (const FeedbackCar& f : cars)
                    for (std::size_t w = 0; w < 4; ++w) f.SetSlipping(w, (w < 2) == odd);
            }
            if (frame % 25 == 0) {
                CollisionDamage hit;
                hit.damage = 1.0f;
                hit.showIndicator = true;
                hit.source = player.car.root;
                for (const FeedbackCar& f : cars) f.car.receiver->TakeDamage(hit);
            }
            world.Step();
        }
    };
    run(400);  // marks laid, faded and back in the pool more than once
    const std::uint64_t blocks = CountingAllocator::During([&] { run(400); });
    EXPECT_EQ(blocks, 0u);

    int laying = 0;
    for (const FeedbackCar& f : cars) laying += f.sound->SkiddingWheels();
    EXPECT_EQ(laying, 2 * static_cast<int>(cars.size())) << "really drifting";
    EXPECT_GT(world.SkidPool().CreatedCount(), 0u);
}

}  // namespace
}  // namespace zemba
