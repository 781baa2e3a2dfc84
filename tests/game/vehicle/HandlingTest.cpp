// How the test car drives, headless in fixed 0.02 s frames (a --fixed-dt 0.02 run): top speed,
// turning to a heading, braking, self-righting, and staying on the ground at any mass and speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicle/VehicleController.h"
#include "support/PhysicsTestWorld.h"

namespace zemba {
namespace {

float Speed(const Car& car) { return glm::length(car.rb->velocity()); }

float HeadingError(const Car& car, glm::vec3 target) {
    glm::vec3 f = car.root->transform().forward();
    return Math::Angle(glm::vec3(f.x, 0.0f, f.z), target);
}

class Handling : public ::testing::Test {
protected:
    PhysicsTestWorld w;
};

TEST_F(Handling, AtFullThrottleItReachesASteadyTopSpeed) {
    Car car = w.SpawnCar(0, -115);
    car.controller->SetTargetThrottle(1.0f);
    w.Step(350);  // 7 s
    float lo = 1e9f, hi = 0.0f;
    for (int i = 0; i < 75; ++i) {
        w.Step();
        lo = std::min(lo, Speed(car));
        hi = std::max(hi, Speed(car));
    }
    // The motor cut at maxRPM holds it: ω·r at 700 rpm with r = 0.35 is 25.7 units/s.
    EXPECT_GT(lo, 24.0f);
    EXPECT_LT(hi - lo, 0.5f);
    EXPECT_LT(hi, 27.0f);
}

TEST_F(Handling, WithTheHeadingSetNinetyDegreesAsideItTurnsToItAndHoldsIt) {
    Car car = w.SpawnCar(-110, -60);
    car.controller->SetTargetThrottle(1.0f);
    w.Step(100);
    const glm::vec3 target{1, 0, 0};
    car.controller->SetTargetHeading(target);
    int frames = 0;
    while (HeadingError(car, target) > 5.0f && frames < 150) {
        w.Step();
        ++frames;
    }
    EXPECT_LT(frames, 150) << "not within 5° after 3 s";
    float worst = 0.0f;
    for (int i = 0; i < 150; ++i) {
        w.Step();
        worst = std::max(worst, HeadingError(car, target));
    }
    EXPECT_LT(worst, 12.0f);  // a little overshoot, then it holds
    EXPECT_LT(HeadingError(car, target), 2.0f);
    EXPECT_GT(car.root->transform().up().y, 0.99f);
}

class BrakesBelowATenth : public Handling, public ::testing::WithParamInterface<float> {};

TEST_P(BrakesBelowATenth, ToAStopAndStays) {
    Car car = w.SpawnCar(0, -115);
    car.controller->SetTargetThrottle(1.0f);
    w.Step(200);
    ASSERT_GT(Speed(car), 15.0f);
    car.controller->SetTargetThrottle(GetParam());
    int frames = 0;
    while (Speed(car) > 0.05f && frames < 400) {
        w.Step();
        ++frames;
    }
    EXPECT_LT(frames, 400) << "still rolling 8 s after letting go";
    const glm::vec3 stopped = car.root->transform().position();
    w.Step(100);
    EXPECT_LT(glm::length(car.root->transform().position() - stopped), 0.02f);
    EXPECT_LT(Speed(car), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Throttles, BrakesBelowATenth, ::testing::Values(0.0f, 0.05f, 0.099f));

TEST_F(Handling, OnItsRoofItIsRightedAfterTheDelayPlusTheRightingTweens) {
    Car car = w.SpawnCar(0, 0);
    car.root->transform().SetPositionAndRotation({0, 1.2f, 0}, Math::AngleAxis(180.0f, Math::WORLD_FORWARD));
    const float delay = car.controller->hardCorrectionDelay;
    float liftedAt = -1.0f;
    for (int i = 1; i <= 400 && liftedAt < 0.0f; ++i) {
        w.Step();
        if (car.rb->isKinematic()) liftedAt = static_cast<float>(i) * 0.02f;
    }
    ASSERT_GT(liftedAt, 0.0f) << "never lifted";
    EXPECT_GE(liftedAt, delay);
    EXPECT_LT(liftedAt, delay + 0.5f);  // the countdown runs from the first step it finds the ground
    EXPECT_LT(car.root->transform().up().y, -0.9f);  // the soft torque alone cannot turn a car off its roof
    w.Step(50);  // the 0.75 s lift and the rotation's 0.25 s delay + 0.75 s
    EXPECT_FALSE(car.rb->isKinematic());
    EXPECT_GT(car.root->transform().up().y, 0.95f);
    w.Step(100);
    EXPECT_GT(car.root->transform().up().y, 0.99f);
    EXPECT_TRUE(car.controller->isGrounded());
    EXPECT_NEAR(car.controller->currentHardCorrectionTime, delay, 1e-6f);
}

struct StabilityCase {
    const char* name;
    float mass;
    float laneX;
    float speed;
};

class Stability : public Handling, public ::testing::WithParamInterface<StabilityCase> {};

TEST_P(Stability, NeverFallsThroughTheGroundAndRestsStill) {
    const StabilityCase& c = GetParam();
    w.tuning.body.mass = c.mass;
    Car car = w.SpawnCar(c.laneX, -110);
    car.controller->SetTargetThrottle(1.0f);
    car.rb->SetVelocity({0, 0, c.speed});
    float lowest = 1e9f, lowestUp = 1.0f;
    for (int i = 0; i < 160; ++i) {  // 3.2 s: across the lane, short of the far wall
        w.Step();
        const glm::vec3 p = car.root->transform().position();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        lowest = std::min(lowest, p.y);
        lowestUp = std::min(lowestUp, car.root->transform().up().y);
    }
    // The chassis' underside (0.15 above the root) never goes below the ground.
    EXPECT_GT(lowest + 0.15f, 0.0f);
    EXPECT_GT(lowestUp, 0.9f);  // hard to flip, jumps included
    car.controller->SetTargetThrottle(0.0f);
    w.Step(400);
    EXPECT_LT(Speed(car), 0.01f);
    const glm::vec3 rest = car.root->transform().position();
    float worst = 0.0f;
    for (int i = 0; i < 50; ++i) {
        w.Step();
        worst = std::max(worst, Speed(car));
    }
    EXPECT_LT(worst, 0.01f);  // no jitter at rest
    EXPECT_LT(glm::length(car.root->transform().position() - rest), 0.005f);
}

INSTANTIATE_TEST_SUITE_P(
    MassesLanesSpeeds, Stability,
    ::testing::Values(StabilityCase{"Light_Flat_40", 500.0f, 0.0f, 40.0f}, StabilityCase{"Heavy_Flat_40", 2000.0f, 0.0f, 40.0f},
                      StabilityCase{"Light_Ramp_40", 500.0f, TestArena::RAMP_LANE_X, 40.0f},
                      StabilityCase{"Heavy_Ramp_40", 2000.0f, TestArena::RAMP_LANE_X, 40.0f},
                      StabilityCase{"Light_Curb_40", 500.0f, TestArena::CURB_LANE_X, 40.0f},
                      StabilityCase{"Heavy_Curb_40", 2000.0f, TestArena::CURB_LANE_X, 40.0f},
                      StabilityCase{"Heavy_Curb_5", 2000.0f, TestArena::CURB_LANE_X, 5.0f}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Handling, AParkedCarOnTheRampDoesNotCreep) {
    // Nose up the ramp, halfway along it, stopped by the brakes (throttle target 0 brakes).
    const glm::quat pitch = Math::AngleAxis(-TestArena::RAMP_DEGREES, Math::WORLD_RIGHT);
    const glm::vec3 onRamp =
        glm::vec3(TestArena::RAMP_LANE_X, 0, TestArena::RAMP_START_Z) + pitch * glm::vec3(0, 0, TestArena::RAMP_LENGTH / 2);
    Car car = SpawnTestCar(w.tuning, onRamp, pitch);
    w.Step(100);
    const glm::vec3 parked = car.root->transform().position();
    w.Step(500);
    EXPECT_LT(glm::length(car.root->transform().position() - parked), 0.01f);
}

}  // namespace
}  // namespace zemba
