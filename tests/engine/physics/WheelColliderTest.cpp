// Ray-cast wheels: the friction curve, the suspension against its closed form, holding still, driving,
// scale and pose, and the kinematic rule.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/physics/WheelCollider.h"
#include "tests/engine/physics/PhysicsTestUtil.h"

namespace zemba {
namespace {

using test::Steps;

// ---- the curve ----

struct CurvePoint {
    float slip;
    // The value before stiffness; the test multiplies it by 2.
    float expected;
};

class FrictionCurvePoints : public ::testing::TestWithParam<CurvePoint> {};

TEST_P(FrictionCurvePoints, RiseToTheExtremumFallToTheAsymptoteAndStayFlat) {
    WheelFrictionCurve c{0.4f, 1.0f, 0.8f, 0.5f, 2.0f};  // stiffness 2 doubles every value
    EXPECT_NEAR(c.Evaluate(GetParam().slip), GetParam().expected * 2.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Table, FrictionCurvePoints,
                         ::testing::Values(CurvePoint{0.0f, 0.0f}, CurvePoint{0.2f, 0.75f},  // t(2 - t), t = 0.5
                                           CurvePoint{0.4f, 1.0f}, CurvePoint{0.6f, 0.75f},  // smoothstep midway
                                           CurvePoint{0.8f, 0.5f}, CurvePoint{5.0f, 0.5f},
                                           CurvePoint{-0.2f, 0.75f}));  // of |slip|

// With the extremum at slip 0 there is no rise to divide by, and 0.25 lies halfway down the fall
// from 1.0 to 0.6, giving 0.8. With the asymptote before the extremum the rise still applies, so
// 0.25 gives t = 0.5 and 0.75, and past 0.5 the curve drops straight to 0.3. A NaN slip must still
// give a finite value, or it would spread into the body's velocity.
TEST(FrictionCurve, DegenerateCurvesStepInsteadOfFailing) {
    WheelFrictionCurve noRise{0.0f, 1.0f, 0.5f, 0.6f, 1.0f};
    EXPECT_NEAR(noRise.Evaluate(0.25f), 0.8f, 1e-5f);
    WheelFrictionCurve backwards{0.5f, 1.0f, 0.2f, 0.3f, 1.0f};
    EXPECT_NEAR(backwards.Evaluate(0.25f), 0.75f, 1e-5f);
    EXPECT_NEAR(backwards.Evaluate(0.6f), 0.3f, 1e-5f);
    EXPECT_TRUE(std::isfinite(backwards.Evaluate(std::nanf(""))));
}

// ---- a box on four wheels ----

struct WheeledBox {
    // Plain pointers into the world's objects; the struct deletes nothing. They are valid only
    // while the car exists in the test's world.
    GameObject* root = nullptr;
    Rigidbody* rb = nullptr;
    std::array<WheelCollider*, 4> wheels{};
};

// Builds the car so that each wheel carries a quarter of the mass, which the spring formula below
// relies on. The root's origin is level with the wheel mounts, so the car's y is the mount height.
WheeledBox MakeWheeledBox(float mass, glm::vec3 position, JointSpring spring, glm::quat rotation = glm::quat(1, 0, 0, 0)) {
    WheeledBox car;
    CreationBatch batch;
    car.root = GameObject::Create("Car");
    car.root->SetLayer(8);
    car.root->transform().SetPositionAndRotation(position, rotation);
    car.rb = car.root->AddComponent<Rigidbody>();
    car.rb->SetMass(mass);
    GameObject* chassis = GameObject::Create("Chassis", &car.root->transform());
    chassis->SetLayer(8);
    // The box is 0.4 high and centred at 0.2, so its underside is level with the mounts and stays
    // clear of the ground while the wheels hold the car up.
    chassis->transform().SetLocalPosition({0, 0.2f, 0});
    chassis->AddComponent<BoxCollider>()->SetSize({1.8f, 0.4f, 3.6f});
    int i = 0;
    // The order of the wheels is fixed by these loops: the two at z = 1.3 come first, with x =
    // -0.8 before x = 0.8. Index 0 is therefore the one at (-0.8, 0, 1.3).
    for (float z : {1.3f, -1.3f})
        for (float x : {-0.8f, 0.8f}) {
            GameObject* w = GameObject::Create("Wheel", &car.root->transform());
            w->SetLayer(8);
            w->transform().SetLocalPosition({x, 0, z});
            auto* wc = w->AddComponent<WheelCollider>();
            wc->suspensionSpring = spring;
            car.wheels[static_cast<std::size_t>(i++)] = wc;
        }
    return car;
}

class WheelColliderTest : public ::testing::Test {
protected:
    World world;
};

TEST_F(WheelColliderTest, SuspensionRestsAtItsTargetAndOscillatesAtTheSpringsFrequency) {
    test::Ground();
    // Undamped, dropped from 2 cm above rest: simple harmonic motion with ω² = k / (mass / 4).
    const float mass = 1000.0f, k = 20000.0f;
    // The mount rests at 0.5, which is the radius of 0.35 plus half of the 0.3 travel. Each wheel
    // carries 250 kg, so ω² = 20000 / 250 = 80 and the period is about 0.70 s.
    WheeledBox car = MakeWheeledBox(mass, {0, 0.52f, 0}, JointSpring{k, 0.0f, 0.5f});
    float lastY = 0.0f;
    std::vector<float> upCrossings;
    const float rest = 0.35f + 0.15f;
    for (int i = 0; i < 250; ++i) {
        world.Frame(0.02);
        float y = car.root->transform().position().y - rest;
        // Counting only crossings from below gives one per period. The car starts above rest, so
        // the first comes after it has dipped.
        if (i > 0 && lastY < 0.0f && y >= 0.0f) upCrossings.push_back(static_cast<float>(i) * 0.02f);
        lastY = y;
    }
    ASSERT_GE(upCrossings.size(), 4u);
    // Averaging over all the intervals spreads out the error of up to one 0.02 s step in each
    // crossing time.
    const float period = (upCrossings.back() - upCrossings.front()) / static_cast<float>(upCrossings.size() - 1);
    EXPECT_NEAR(period, 2.0f * Math::PI * std::sqrt(mass / 4.0f / k), 0.03f);

    // Damped, it settles at exactly the target compression.
    for (WheelCollider* w : car.wheels) w->suspensionSpring.damper = 3000.0f;
    Steps(world, 200);
    for (WheelCollider* w : car.wheels) {
        EXPECT_TRUE(w->isGrounded());
        // A force of k · compression alone would carry the 2452.5 N load at about 0.123. Resting
        // at 0.15 means the spring must already hold the load at its target position.
        EXPECT_NEAR(w->compression(), 0.15f, 0.0015f);
    }
}

// The speed limit catches shaking and the position limit catches creep. A steady drift just under
// 2e-3 would pass the first, but over the 2 s measured it would move nearly 4e-3 and fail the
// second.
TEST_F(WheelColliderTest, ACarAtRestDoesNotJitter) {
    test::Ground();
    WheeledBox car = MakeWheeledBox(1200.0f, {0, 0.6f, 0}, JointSpring{});
    Steps(world, 150);
    const glm::vec3 before = car.root->transform().position();
    float worst = 0.0f;
    for (int i = 0; i < 100; ++i) {
        world.Frame(0.02);
        worst = std::max(worst, glm::length(car.rb->velocity()));
    }
    EXPECT_LT(worst, 2e-3f);
    EXPECT_LT(glm::length(car.root->transform().position() - before), 2e-3f);
}

struct RampCase {
    // Becomes part of the generated test name, so it must be unique and made of letters and digits
    // only.
    const char* name;
    float yawDegrees;  // 0: nose up the slope; 90: parked across it
    float brake;
    bool shouldHold;
};

class ParkedOnARamp : public WheelColliderTest, public ::testing::WithParamInterface<RampCase> {};

TEST_P(ParkedOnARamp, HoldsWhenBrakedOrAcrossAndRollsOtherwise) {
    const float slope = 10.0f;
    GameObject* ramp = test::Box("Ramp", {0, -1, 0}, {60, 2, 60});
    const glm::quat tilt = Math::AngleAxis(-slope, Math::WORLD_RIGHT);  // rises toward +z
    // The ramp is 2 thick, so moving its centre one unit down its own tilted axis brings the top
    // face through the origin.
    ramp->transform().SetPositionAndRotation(tilt * glm::vec3(0, -1, 0), tilt);  // top face through the origin
    // The yaw applies first and the tilt second, so the car turns within the plane of the ramp and
    // all four wheels stay on it. In the other order the car would lean out of that plane once
    // yawed.
    const glm::quat pose = tilt * Math::AngleAxis(GetParam().yawDegrees, Math::WORLD_UP);
    WheeledBox car = MakeWheeledBox(1200.0f, tilt * glm::vec3(0, 0.55f, 0), JointSpring{}, pose);
    for (WheelCollider* w : car.wheels) w->brakeTorque = GetParam().brake;
    Steps(world, 100);
    // Measuring starts after 2 s, so the drop onto the springs is not counted. A freely rolling
    // car gains at most 9.81 · sin 10° = 1.7 m/s², about 21 m over the whole 5 s, and stays on a
    // ramp that reaches 30 m from its centre.
    const glm::vec3 settled = car.root->transform().position();
    Steps(world, 150);
    const float moved = glm::length(car.root->transform().position() - settled);
    if (GetParam().shouldHold)
        EXPECT_LT(moved, 0.02f);
    else
        EXPECT_GT(moved, 1.0f);
}

// The last case has no brake: sideways grip alone must hold the car.
INSTANTIATE_TEST_SUITE_P(Table, ParkedOnARamp,
                         ::testing::Values(RampCase{"BrakedNoseUp", 0.0f, 1500.0f, true},
                                           RampCase{"FreeNoseUp", 0.0f, 0.0f, false},
                                           RampCase{"FreeAcross", 90.0f, 0.0f, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(WheelColliderTest, MotorTorqueDrivesTheCarAndTheRpmMatchesTheGroundSpeed) {
    test::Ground();
    WheeledBox car = MakeWheeledBox(1200.0f, {0, 0.55f, 0}, JointSpring{});
    Steps(world, 50);
    for (WheelCollider* w : car.wheels) w->motorTorque = 300.0f;
    Steps(world, 150);
    const float speed = car.rb->velocity().z;
    // Four wheels at 300 over a radius of 0.35 push with about 3430 N, or 2.9 m/s² on 1200 kg. In
    // 3 s that approaches 8.6 m/s, so 5 is a loose lower bound.
    EXPECT_GT(speed, 5.0f);
    EXPECT_NEAR(std::fabs(car.rb->velocity().x), 0.0f, 0.05f);
    for (WheelCollider* w : car.wheels) {
        const float rollingRpm = speed / 0.35f * 60.0f / (2.0f * Math::PI);
        EXPECT_NEAR(w->rpm(), rollingRpm, rollingRpm * 0.1f);
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_GT(hit.forwardSlip, 0.0f);  // driving: the wheel turns a little faster than the ground
        EXPECT_LT(hit.forwardSlip, 0.4f);
        EXPECT_NEAR(hit.forwardDir.z, 1.0f, 1e-3f);
        EXPECT_NEAR(hit.sidewaysDir.x, 1.0f, 1e-3f);
    }
    // Reversing the torque brings the car back through zero: rpm goes negative.
    for (WheelCollider* w : car.wheels) w->motorTorque = -600.0f;
    // Twice the torque the other way needs roughly half the time to cancel the speed, so 5 s is
    // enough to stop the car and drive it backwards.
    Steps(world, 250);
    EXPECT_LT(car.rb->velocity().z, 0.0f);
    EXPECT_LT(car.wheels[0]->rpm(), 0.0f);
}

// The wheel still reports its last hit after the ground is gone, so the hit must refer to the
// collider in a way that turns null on destruction. A raw pointer would dangle here.
TEST_F(WheelColliderTest, AGroundHitKeptPastItsGroundsDestructionNamesNoCollider) {
    GameObject* ground = test::Ground();
    WheeledBox car = MakeWheeledBox(1000.0f, {0, 0.52f, 0}, JointSpring{20000.0f, 3000.0f, 0.5f});
    Steps(world, 20);
    WheelHit hit;
    ASSERT_TRUE(car.wheels[0]->GetGroundHit(hit));
    EXPECT_EQ(hit.collider.Get(), ground->GetComponent<BoxCollider>());
    Object::Destroy(ground);
    world.Frame(0.005);  // shorter than the fixed step: no physics step refreshes the hit
    ASSERT_TRUE(car.wheels[0]->GetGroundHit(hit));
    EXPECT_EQ(hit.collider.Get(), nullptr);
}

// A brake may only take spin away. If its torque were applied in full at low speed, it would carry
// the wheel past zero and the rpm would swing to either side instead of staying within 0.5.
TEST_F(WheelColliderTest, BrakesStopTheWheelWithoutSpinningItBackwards) {
    test::Ground();
    WheeledBox car = MakeWheeledBox(1200.0f, {0, 0.55f, 0}, JointSpring{});
    car.rb->SetVelocity({0, 0, 10});
    Steps(world, 20);
    for (WheelCollider* w : car.wheels) w->brakeTorque = 3000.0f;
    Steps(world, 200);
    EXPECT_LT(glm::length(car.rb->velocity()), 0.01f);
    for (WheelCollider* w : car.wheels) EXPECT_NEAR(w->rpm(), 0.0f, 0.5f);
}

TEST_F(WheelColliderTest, ScaleOnTheWheelScalesItsRadiusAndSuspension) {
    test::Ground();
    WheeledBox car = MakeWheeledBox(1200.0f, {0, 1.0f, 0}, JointSpring{});
    // The scale is set after the wheels were created, so they must read it while running. Unscaled
    // wheels would let the car sink to 0.35 + 0.15 = 0.5.
    for (WheelCollider* w : car.wheels) w->transform().SetLocalScale(glm::vec3(2.0f));
    Steps(world, 200);
    // radius 0.7 and travel 0.6 resting at half: the mount sits 0.7 + 0.3 above the ground.
    EXPECT_NEAR(car.root->transform().position().y, 1.0f, 0.01f);
}

TEST_F(WheelColliderTest, WorldPoseFollowsCompressionSteeringAndSpin) {
    test::Ground();
    WheeledBox car = MakeWheeledBox(1200.0f, {0, 0.55f, 0}, JointSpring{});
    Steps(world, 100);
    WheelCollider* w = car.wheels[0];
    w->steerAngle = 30.0f;
    world.Frame(0.02);
    glm::vec3 p;
    glm::quat q;
    w->GetWorldPose(p, q);
    EXPECT_NEAR(p.y, 0.35f, 0.01f);  // the centre: one radius above the ground
    const glm::vec3 f = q * Math::WORLD_FORWARD;
    // Dropping y leaves only the heading. The pose includes the wheel's spin, so this works while
    // the wheel has turned less than a quarter turn; beyond that the flattened forward would point
    // backwards.
    EXPECT_NEAR(Math::SignedAngle(Math::WORLD_FORWARD, glm::vec3(f.x, 0, f.z), Math::WORLD_UP), 30.0f, 0.5f);
}

// The plank floats with gravity off and its top at 0.1, within reach of the wheels, so any
// suspension or tyre force would set it moving. That is why its velocity is compared with exactly
// zero.
TEST_F(WheelColliderTest, AKinematicBodysWheelsPushNothing) {
    GameObject* plank = test::Box("Plank", {0, 0, 0}, {4, 0.2f, 6}, 50.0f);
    plank->GetComponent<Rigidbody>()->useGravity = false;
    WheeledBox car = MakeWheeledBox(1200.0f, {0, 0.55f, 0}, JointSpring{});
    car.rb->SetKinematic(true);
    for (WheelCollider* w : car.wheels) w->motorTorque = 500.0f;
    Steps(world, 50);
    EXPECT_TRUE(car.wheels[0]->isGrounded());
    EXPECT_EQ(plank->GetComponent<Rigidbody>()->velocity(), glm::vec3(0.0f));
    EXPECT_GT(car.wheels[0]->rpm(), 0.0f);  // the wheel still spins up in the air of its own accord
}

}  // namespace
}  // namespace zemba
