// The controller's per-step rules on the test car: drive values per axle, the steering angle's edge
// cases, the control gate, grip loss after hits, the righting countdown, boosts and the ground probe.
#include <gtest/gtest.h>

#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/framework/GameManager.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleUnit.h"
#include "support/PhysicsTestWorld.h"

namespace zemba {
namespace {

// Each test gets a world of its own with one car in it. w is declared before car because the
// constructor body spawns the car through w, and because members are destroyed in reverse order,
// so the handle in car goes before the world does.
class VehicleControllerTest : public ::testing::Test {
protected:
    VehicleControllerTest() { car = w.SpawnCar(0, 0); }
    PhysicsTestWorld w;
    Car car;
};

// Whether a step brakes or drives is decided by the throttle's target, while the drive torque
// comes from its smoothed current value. Fifty steps at full throttle lift the current value, then
// a target of 0.05 falls below the tenth, and one step leaves the two far enough apart to tell
// which one was used.
TEST_F(VehicleControllerTest, BelowATenthBrakingAxlesBrakeAndOthersKeepTheDecayingThrottle) {
    car.controller->axles[1].canBrake = false;  // the rear axle cannot brake
    car.controller->SetTargetThrottle(1.0f);
    w.Step(50);
    car.controller->SetTargetThrottle(0.05f);
    w.Step();
    // Read after the step, because the torque expected below is maxMotorTorque times the value the
    // blend has reached by then.
    const float current = car.controller->throttle.currentValue;
    ASSERT_GT(current, 0.1f);  // still decaying toward the target
    // Wheels 0 and 1 sit on axle 0, which may brake. Wheels 2 and 3 sit on axle 1, whose canBrake
    // was switched off above.
    for (int i : {0, 1}) {
        EXPECT_EQ(car.wheels[static_cast<std::size_t>(i)]->brakeTorque, car.controller->brakeTorque);
        EXPECT_EQ(car.wheels[static_cast<std::size_t>(i)]->motorTorque, 0.0f);
    }
    // An axle that cannot brake is not cut to zero torque. It goes on driving with whatever
    // throttle is left, so the car eases off instead of losing its drive at once.
    for (int i : {2, 3}) {
        EXPECT_EQ(car.wheels[static_cast<std::size_t>(i)]->brakeTorque, 0.0f);
        EXPECT_FLOAT_EQ(car.wheels[static_cast<std::size_t>(i)]->motorTorque, car.controller->maxMotorTorque * current);
    }
}

// One row of the steering table. The heading need not have unit length, and the expected angle is
// in degrees, positive to the right.
struct SteeringCase {
    const char* name;
    glm::vec3 heading;  // the car faces +z
    float expected;
};

class Steering : public VehicleControllerTest, public ::testing::WithParamInterface<SteeringCase> {};

// The heading's current value is written directly and no step runs, so smoothing has no part in
// the result. Only the conversion from a direction to a clamped angle is under test.
TEST_P(Steering, AngleTowardTheHeadingClampedToTheLimit) {
    car.controller->heading.currentValue = GetParam().heading;
    EXPECT_NEAR(car.controller->SteeringAngle(), GetParam().expected, 1e-3f);
}

// The tangent of 10 degrees is 0.17632698, so x = 0.17632698 with z = 1 gives 10. Multiplying both
// by 9 and adding a height of 5 must still give 10, as only the ratio of x to z counts. A heading
// at 90 degrees stops at the limit of 35. Straight behind could turn either way, and the table
// fixes it to the right. A zero heading has no direction and must give 0.
INSTANTIATE_TEST_SUITE_P(Table, Steering,
                         ::testing::Values(SteeringCase{"Ahead", {0, 0, 1}, 0.0f},
                                           SteeringCase{"SlightRight", {0.17632698f, 0, 1}, 10.0f},
                                           SteeringCase{"SlightLeft", {-0.17632698f, 0, 1}, -10.0f},
                                           SteeringCase{"LengthDoesNotMatter", {0.17632698f * 9, 5, 9}, 10.0f},
                                           SteeringCase{"HardRightClamps", {1, 0, 0}, 35.0f},
                                           SteeringCase{"StraightBehindIsFullLockRight", {0, 0, -1}, 35.0f},
                                           SteeringCase{"ZeroHeading", {0, 0, 0}, 0.0f}),
                         [](const auto& p) { return std::string(p.param.name); });

// The driver's inputs are set before the gate closes, so the step itself has to overwrite them. It
// is not enough for the controller to refuse new ones.
TEST_F(VehicleControllerTest, ADeadCarOrAnInactiveLevelIgnoresTheDriver) {
    car.controller->SetTargetThrottle(1.0f);
    car.controller->SetTargetHeading({1, 0, 0});
    w.game->EndGame(false);
    w.Step();
    EXPECT_EQ(car.controller->throttle.targetValue, 0.0f);
    // With the gate closed the heading target falls back to the car's own forward, which means no
    // steering. A dot product of 1 between two unit vectors says that they point the same way.
    EXPECT_NEAR(glm::dot(car.controller->heading.targetValue, car.root->transform().forward()), 1.0f, 1e-5f);
    // With the level active again, zero hit points are the one reason left for the throttle target
    // to be cleared, so each condition is shown to work without the other.
    w.game->isLevelActive = true;
    // Written straight into the field instead of through a hit, so no damage event is raised and
    // the grip loss that hits cause stays out of this test.
    car.unit->currentHP = 0.0f;
    car.controller->SetTargetThrottle(1.0f);
    w.Step();
    EXPECT_EQ(car.controller->throttle.targetValue, 0.0f);
}

// One row of the grip table: what the hit carries, and whether it should cost the car its grip.
struct HitCase {
    const char* name;
    bool applyForce;
    float damage;
    bool losesGrip;
};

class GripAfterHits : public VehicleControllerTest, public ::testing::WithParamInterface<HitCase> {};

// The damaged event is raised by hand, so the controller's listener is tested without a collision
// and without any change to the hit points. Grip is checked before any step runs, which means the
// listener itself has to drop the current stiffness to 0 on every axle.
TEST_P(GripAfterHits, OnlyPushingHitsOfATenthOrMoreCostGrip) {
    CollisionDamage hit;
    hit.applyForce = GetParam().applyForce;
    hit.damage = GetParam().damage;
    car.unit->VehicleUnitDamagedEvent.Invoke(car.unit.Get(), hit);
    for (const Axle& a : car.controller->axles) EXPECT_EQ(a.stiffness.currentValue, GetParam().losesGrip ? 0.0f : 1.0f);
    // Rows that keep their grip end here, since the range checked below would be wrong for a
    // stiffness that stays at 1.
    if (!GetParam().losesGrip) return;
    // Grip comes back along the blend, and the wheels' stiffness follows it.
    w.Step(10);
    // After 10 steps of 0.02 s the blend has to be under way but not finished, so the value lies
    // strictly between 0 and 1.
    const float s = car.controller->axles[0].stiffness.currentValue;
    EXPECT_GT(s, 0.0f);
    EXPECT_LT(s, 1.0f);
    // The wheel's live stiffness is the authored stiffness times the axle's blend, not the blend
    // on its own.
    EXPECT_NEAR(car.wheels[0]->sidewaysFriction.stiffness, w.tuning.wheels.sidewaysFriction.stiffness * s, 0.05f);
}

// The limit includes 0.1 itself, while 0.09 falls below it. The NoPush row has a damage of 30, so
// size alone does not cost grip when the hit applies no force.
INSTANTIATE_TEST_SUITE_P(Table, GripAfterHits,
                         ::testing::Values(HitCase{"PushingTenth", true, 0.1f, true}, HitCase{"PushingBig", true, 30.0f, true},
                                           HitCase{"NoPush", false, 30.0f, false}, HitCase{"TooSmall", true, 0.09f, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// The slip limits are widened by a factor that grows with speed. That factor has to be applied to
// the authored curve in each step: applied to the live curve, it would multiply itself over the
// 150 steps and end far outside the tolerance.
TEST_F(VehicleControllerTest, SlipScalingNeverCompoundsAndUntouchedFieldsRoundTrip) {
    car.controller->SetTargetThrottle(1.0f);
    w.Step(150);
    const WheelFrictionCurve& authored = w.tuning.wheels.sidewaysFriction;
    const WheelFrictionCurve& live = car.wheels[0]->sidewaysFriction;
    // The dot product of the velocity with itself is the squared speed, which is the form the
    // factor needs, so no square root is taken.
    const float s = glm::dot(car.rb->velocity(), car.rb->velocity());
    const float factor = 1.0f + car.controller->downforceCoeff * s / car.rb->mass();
    // A car that hardly moved would have a factor near 1, where scaled and unscaled curves look
    // alike. This makes sure the comparison below means something.
    EXPECT_GT(factor, 1.5f);
    // The factor here uses the speed after the last step, so 2 percent is left for curves that
    // were set from a slightly earlier speed.
    EXPECT_NEAR(live.extremumSlip, authored.extremumSlip * factor, authored.extremumSlip * factor * 0.02f);
    EXPECT_EQ(live.extremumValue, authored.extremumValue);
    EXPECT_EQ(live.asymptoteValue, authored.asymptoteValue);
    // Only the sideways curve is scaled. The forward curve keeps its authored slip limit to the
    // bit.
    EXPECT_EQ(car.wheels[0]->forwardFriction.extremumSlip, w.tuning.wheels.forwardFriction.extremumSlip);
}

// Car assembly sets axles and wheels after the car's creation step. The first steps must derive every
// wheel's live curves from that wheel's own authored values, at full grip, whatever was set when.
struct LateSetUpCase {
    const char* name;
    // A plain function pointer, which a lambda converts to only if it captures nothing. Everything
    // a case works on therefore comes in through the parameters.
    void (*configure)(PhysicsTestWorld& w, Car& car, WheelCollider* extra);
};

class LateSetUp : public VehicleControllerTest, public ::testing::WithParamInterface<LateSetUpCase> {};

TEST_P(LateSetUp, EveryWheelDrivesOnItsOwnAuthoredFrictionAtFullGrip) {
    // A wheel with frictions of its own, under the middle of the car, for the cases that use it.
    GameObject* go = GameObject::Create("Wheel Extra", &car.root->transform());
    go->transform().SetLocalPosition({0.0f, w.tuning.wheels.mountHeight, 0.0f});
    WheelCollider* extra = go->AddComponent<WheelCollider>();
    const WheelCollider& built = *car.wheels[0];
    extra->radius = built.radius;
    extra->mass = built.mass;
    extra->suspensionDistance = built.suspensionDistance;
    extra->suspensionSpring = built.suspensionSpring;
    extra->forceAppPointDistance = built.forceAppPointDistance;
    extra->forwardFriction = built.forwardFriction;
    extra->sidewaysFriction = built.sidewaysFriction;
    // These numbers must differ from the tuning's. Otherwise a controller that gave one wheel
    // another wheel's authored curve would still pass the ratio checks below.
    extra->sidewaysFriction.extremumSlip = 0.3f;
    extra->sidewaysFriction.asymptoteSlip = 0.9f;
    extra->sidewaysFriction.stiffness = 1.5f;
    extra->forwardFriction.stiffness = 0.8f;
    // Copied by value before any step runs, because the controller writes its scaled results back
    // into the same wheel fields.
    const WheelFrictionCurve extraSideways = extra->sidewaysFriction;
    const WheelFrictionCurve extraForward = extra->forwardFriction;

    // Set before configure runs, since two of the cases step the world inside it and need a car
    // that is already driving.
    car.controller->SetTargetThrottle(1.0f);
    GetParam().configure(w, car, extra);
    w.Step(100);

    EXPECT_GT(car.root->transform().position().z, 5.0f) << "the car drives";
    // The ratio of live to authored slip depends on the car's speed, mass and downforce, not on
    // the wheel. The first wheel visited fills in ratio, with 0 meaning not yet known, and the
    // others must match it. If a live curve already scaled by 1.2 were taken as authored, that
    // wheel would come out 1.2 times higher than the rest.
    float ratio = 0.0f;  // every wheel sees the same slip factor in a step
    for (const Axle& axle : car.controller->axles) {
        EXPECT_EQ(axle.stiffness.currentValue, 1.0f);
        for (const auto& ref : axle.wheels) {
            const WheelCollider* wheel = ref.Get();
            ASSERT_NE(wheel, nullptr);
            const bool isExtra = wheel == extra;
            const WheelFrictionCurve& sideways = isExtra ? extraSideways : w.tuning.wheels.sidewaysFriction;
            const WheelFrictionCurve& forward = isExtra ? extraForward : w.tuning.wheels.forwardFriction;
            const float r = wheel->sidewaysFriction.extremumSlip / sideways.extremumSlip;
            if (ratio == 0.0f) ratio = r;
            EXPECT_NEAR(r, ratio, 1e-5f) << wheel->gameObject().name();
            EXPECT_NEAR(wheel->sidewaysFriction.asymptoteSlip / sideways.asymptoteSlip, ratio, 1e-5f) << wheel->gameObject().name();
            // At full grip the blend is exactly 1, so the authored stiffness has to come through
            // unchanged and can be compared for equality.
            EXPECT_EQ(wheel->sidewaysFriction.stiffness, sideways.stiffness) << wheel->gameObject().name();
            EXPECT_EQ(wheel->forwardFriction.stiffness, forward.stiffness) << wheel->gameObject().name();
        }
    }
    // Curves left unscaled would all give a ratio of 1 and agree with each other, so agreement
    // alone is not enough.
    EXPECT_GT(ratio, 1.1f) << "the slip limits grew with speed";
}

INSTANTIATE_TEST_SUITE_P(
    Table, LateSetUp,
    ::testing::Values(LateSetUpCase{"AxlesReplaced",
                                    [](PhysicsTestWorld&, Car& car, WheelCollider*) {
                                        // Fresh axles with the same settings and wheels, as assembly makes them.
                                        std::vector<Axle> fresh;
                                        // Copied field by field and not as whole axles, so that
                                        // nothing the controller may have stored in the old ones
                                        // comes along. Of the stiffness blend only the smoothing
                                        // is taken over, which leaves the full-grip check to cover
                                        // a new axle's starting value.
                                        for (const Axle& old : car.controller->axles) {
                                            // The reference is good only until the next
                                            // emplace_back, which may move the vector's storage.
                                            // It is fetched anew on each pass for that reason.
                                            Axle& a = fresh.emplace_back();
                                            a.canSteer = old.canSteer;
                                            a.canMotor = old.canMotor;
                                            a.canBrake = old.canBrake;
                                            a.dynamicSlip = old.dynamicSlip;
                                            a.dynamicStiffness = old.dynamicStiffness;
                                            a.maxRPM = old.maxRPM;
                                            a.stiffness.smoothing = old.stiffness.smoothing;
                                            a.wheels = old.wheels;
                                        }
                                        car.controller->axles = std::move(fresh);
                                    }},
                      LateSetUpCase{"WheelAdded",
                                    [](PhysicsTestWorld&, Car& car, WheelCollider* extra) {
                                        // The axle stays the same object and only its wheel list
                                        // grows, from two to three.
                                        car.controller->axles[1].wheels.push_back(extra);
                                    }},
                      LateSetUpCase{"WheelReplaced",
                                    [](PhysicsTestWorld& w, Car& car, WheelCollider* extra) {
                                        w.Step(10);  // the old wheel has been driven: its live curves are scaled
                                        // The list still has two entries and only the first one
                                        // differs, so a controller that watched the number of
                                        // wheels would miss the change.
                                        car.controller->axles[0].wheels = {extra, car.wheels[1]};
                                    }},
                      LateSetUpCase{"WheelsReordered",
                                    [](PhysicsTestWorld& w, Car& car, WheelCollider* extra) {
                                        car.controller->axles[1].wheels = {car.wheels[2], extra, car.wheels[3]};
                                        w.Step(20);  // driven at speed: recapturing live curves would compound
                                        // The same three wheels in a new order: neither the count
                                        // nor the set of wheels changes. Authored curves
                                        // remembered by position would now land on the wrong
                                        // wheels.
                                        car.controller->axles[1].wheels = {extra, car.wheels[3], car.wheels[2]};
                                    }}),
    [](const auto& p) { return std::string(p.param.name); });

// The car is rolled by 120 degrees, so it is not upright, and it has no ground below it. With
// gravity off it stays up there for the whole 2 s. A start of 0.7 leaves room both ways, so
// draining and refilling would each show.
TEST_F(VehicleControllerTest, AirborneOverAPitTheCountdownNeitherDrainsNorRefills) {
    Car flying = SpawnTestCar(w.tuning, {30, 30, 30}, Math::AngleAxis(120.0f, Math::WORLD_FORWARD));
    flying.rb->useGravity = false;
    flying.controller->currentHardCorrectionTime = 0.7f;
    w.Step(100);
    EXPECT_FLOAT_EQ(flying.controller->currentHardCorrectionTime, 0.7f);
    EXPECT_FALSE(flying.rb->isKinematic());
    // No value is given here, so the zero checked below has to be written by TryGetGroundNormal
    // even when it finds nothing and returns false.
    glm::vec3 n;
    EXPECT_FALSE(flying.controller->TryGetGroundNormal(n));
    EXPECT_EQ(n, glm::vec3(0.0f));
}

// Ten steps of 0.02 s add 0.2 to the countdown, from 1.0 to 1.2. Another 100 steps would carry it
// to 3.2 if nothing held it back, but it has to stop at hardCorrectionDelay.
TEST_F(VehicleControllerTest, TheCountdownRefillsAtTheRateItDrainsAndNeverPastTheDelay) {
    car.controller->currentHardCorrectionTime = 1.0f;
    w.Step(10);  // upright: refills by 0.2 s
    EXPECT_NEAR(car.controller->currentHardCorrectionTime, 1.2f, 1e-4f);
    w.Step(100);
    EXPECT_FLOAT_EQ(car.controller->currentHardCorrectionTime, car.controller->hardCorrectionDelay);
}

// A boost is an acceleration, so the car's mass does not enter: 50 over one step of 0.02 s adds
// 1.0 to the speed along z. The first 50 steps let the car come to rest on its wheels, so that
// settling is not measured as part of the boost.
TEST_F(VehicleControllerTest, BoostAcceleratesAlongTheCarsForwardForOneStep) {
    w.Step(50);
    const float before = car.rb->velocity().z;
    car.controller->Boost(50.0f);
    w.Step();
    EXPECT_NEAR(car.rb->velocity().z - before, 50.0f * 0.02f, 0.05f);
}

TEST_F(VehicleControllerTest, TheWallProbeAddsWallTorque) {
    // Facing the north wall from close by, a steering angle turns the car faster than in the open.
    auto yawRateAfterTurning = [&](float z) {
        // Spawned at x = -60, well away from the fixture's car at the origin. Each call adds
        // another car to the same world, and the two calls use different z.
        Car c = w.SpawnCar(-60, z);
        w.Step(30);
        // Current and target are set together, so there is no blend to wait for. The heading lies
        // 90 degrees to the right, and the very next step steers at full lock.
        c.controller->heading.currentValue = c.controller->heading.targetValue = glm::vec3(1, 0, 0);
        w.Step(1);
        return c.rb->angularVelocity().y;
    };
    const float open = yawRateAfterTurning(-20.0f);
    const float nearWall = yawRateAfterTurning(TestArena::HALF_SIZE - 1.0f - 2.5f);  // bumper 0.6 from the wall
    EXPECT_GT(nearWall, open * 1.3f);
}

}  // namespace
}  // namespace zemba
