// The player's driver and haptics on the test car: the steering rule (dead zone, proportional angle,
// clamp, straightening on lift), full throttle always, and which hits give which pulse.
#include <gtest/gtest.h>

#include <functional>

#include <glm/geometric.hpp>

#include "engine/haptics/Haptics.h"
#include "engine/math/Math.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/PlayerVehicleDriver.h"
#include "game/vehicle/PlayerVehicleHaptics.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleUnit.h"
#include "support/PhysicsTestWorld.h"

namespace zemba {
namespace {

// Each test gets a fresh arena with one player-driven car at the origin facing +z. With
// sensitivity 200 and a 30 degree limit, a drag of 0.1 asks for 0.1 × 200 = 20 degrees, so
// expected angles can be worked out by hand.
class PlayerDriverTest : public ::testing::Test {
protected:
    PlayerDriverTest() {
        input = GameObject::Create("Input")->AddComponent<InputManager>();
        car = w.SpawnCar(0, 0, 0, CarDriver::Player);
        car.controller->maxSteeringAngle = 30.0f;
        driver = car.root->GetComponent<PlayerVehicleDriver>();
        driver->sensitivity = 200.0f;
        haptics = car.root->GetComponent<PlayerVehicleHaptics>();
        Haptics::ResetCounts();
    }
    ~PlayerDriverTest() override {
        // The hook is static and outlives the fixture. A test may have replaced it with a lambda
        // holding a pointer to an object of its own world, which must not be called once that
        // world is gone.
        PlayerVehicleHaptics::isBreakableScenery = breakableHook;  // the game's own hook, for later tests
        Haptics::ResetCounts();
    }
    static InputManager::TouchData Drag(float dx) {
        InputManager::TouchData d;
        d.absoluteDelta = {dx, 0.0f, 0.0f};
        return d;
    }
    // Copied while the fixture is being built, before a test body can replace the hook.
    const std::function<bool(const GameObject&)> breakableHook = PlayerVehicleHaptics::isBreakableScenery;
    PhysicsTestWorld w;
    InputManager* input = nullptr;
    Car car;
    PlayerVehicleDriver* driver = nullptr;
    PlayerVehicleHaptics* haptics = nullptr;
};

TEST_F(PlayerDriverTest, DragTurnsTheHeadingProportionallyUpToTheSteeringLimit) {
    struct Case {
        float drag;
        float degrees;
    };
    // The first two drags would give 1 and -1.8 degrees but fall in the dead zone, so the heading
    // stays straight ahead. -0.3 asks for -60 and 0.5 for 100, and both clamp to 30 either way.
    // The car never moves between cases, so each angle is measured from the same +z forward and
    // nothing accumulates.
    for (const Case c : {Case{0.005f, 0.0f}, Case{-0.009f, 0.0f}, Case{0.1f, 20.0f}, Case{-0.3f, -30.0f}, Case{0.5f, 30.0f}}) {
        driver->OnTouchContinue(Drag(c.drag));
        const glm::vec3 h = driver->currentHeading();
        EXPECT_NEAR(glm::length(h), 1.0f, 1e-5) << c.drag;
        EXPECT_NEAR(h.y, 0.0f, 1e-6) << c.drag;
        EXPECT_NEAR(Math::SignedAngle({0, 0, 1}, h, Math::WORLD_UP), c.degrees, 1e-3) << c.drag;
    }
}

TEST_F(PlayerDriverTest, TheTurnStartsFromTheCarsCurrentHeadingEachFrame) {
    // The car faces 90 degrees and the drag adds 20, hence 110 below; a turn measured from world
    // forward would give 20.
    car.root->transform().SetRotation(Math::AngleAxis(90.0f, Math::WORLD_UP));
    driver->OnTouchContinue(Drag(0.1f));
    EXPECT_NEAR(Math::SignedAngle({0, 0, 1}, driver->currentHeading(), Math::WORLD_UP), 110.0f, 1e-3);
}

TEST_F(PlayerDriverTest, LiftingTheFingerTakesTheCarsForwardPitchIncluded) {
    driver->OnTouchContinue(Drag(0.2f));
    // A negative angle about the right axis lifts the nose, so forward.y is about sin 10° = 0.17.
    // A drag heading is flat, so the vertical part shows that lifting took the car's forward
    // unflattened.
    car.root->transform().SetRotation(Math::AngleAxis(-10.0f, Math::WORLD_RIGHT));
    driver->OnTouchEnd(Drag(0.2f));
    const glm::vec3 f = car.root->transform().forward();
    EXPECT_GT(f.y, 0.1f);
    EXPECT_NEAR(glm::distance(driver->currentHeading(), f), 0.0f, 1e-6);
}

TEST_F(PlayerDriverTest, AlwaysAsksForFullThrottleAndHandsOverItsHeading) {
    w.Step();
    EXPECT_FLOAT_EQ(car.controller->throttle.targetValue, 1.0f);
    EXPECT_EQ(car.controller->heading.targetValue, glm::vec3(0.0f)) << "zero until the first touch";
    // Raised through the input manager rather than by calling the driver, so the driver's
    // subscription is covered too.
    input->TouchContinueEvent.Invoke(Drag(0.1f));
    w.Step();
    EXPECT_EQ(car.controller->heading.targetValue, driver->currentHeading());
    // Without this, two zero vectors would satisfy the comparison above.
    EXPECT_NE(driver->currentHeading(), glm::vec3(0.0f));
}

TEST_F(PlayerDriverTest, HitsAndRepairsGiveTheirPulses) {
    GameObject* crate = GameObject::Create("Crate");
    // Matches by address, so only this crate counts as breakable.
    PlayerVehicleHaptics::isBreakableScenery = [crate](const GameObject& o) { return &o == crate; };
    struct Case {
        const char* what;
        bool applyForce;
        GameObject* source;
        int light, medium;
    };
    // The two pulses are independent: applyForce gives the light one, a breakable source the
    // medium one, and the third row gets both.
    const Case cases[] = {
        {"turret projectile", false, nullptr, 0, 0},
        {"ramming knock-back", true, nullptr, 1, 0},
        {"breakable scenery that pushes", true, crate, 1, 1},
        {"breakable scenery alone", false, crate, 0, 1},
    };
    for (const Case& c : cases) {
        Haptics::ResetCounts();
        CollisionDamage hit;
        hit.applyForce = c.applyForce;
        hit.damage = 1.0f;
        hit.source = c.source;
        car.receiver->TakeDamage(hit);
        EXPECT_EQ(Haptics::Count(HapticImpact::Light), c.light) << c.what;
        EXPECT_EQ(Haptics::Count(HapticImpact::Medium), c.medium) << c.what;
    }
    Haptics::ResetCounts();
    car.unit->VehicleUnitRepairedEvent.Invoke(car.unit.Get(), 10.0f);
    EXPECT_EQ(Haptics::Count(HapticImpact::Medium), 1);
    // The total rules out a light pulse alongside the medium one.
    EXPECT_EQ(Haptics::TotalCount(), 1);
}

}  // namespace
}  // namespace zemba
