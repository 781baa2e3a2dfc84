// The opponent's health bar: only the player's hits show it and raise a damage number, for
// showDuration; every hit moves the fill and restarts the ghost's fade from the fill before it; the
// destroyed notice; placement over the car.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/VehicleUnit.h"
#include "tests/game/car/CarFeedbackTestWorld.h"

namespace zemba {
namespace {

// Hits an opponent through its damage receiver and reads the outcome in two places: the bar's
// images and visibility, and two static events that carry the damage number and the destroyed
// notice. The fixture listens to both events and records what arrives. Who caused a hit decides
// whether anything is shown, while the fill and its ghost change either way. Health carries over
// between the hits of one test, so expected fills add up.
class HealthBarTest : public ::testing::Test {
protected:
    HealthBarTest() : opponent(world.Spawn(0, 0)), player(world.Spawn(10, 0, CarDriver::Player)) {
        // With 100 health, a hit of 10 moves the fill by exactly 0.1.
        opponent.car.unit->Initialize(100.0f);
        damageListener = HealthBarController::ShowDamageRequestedEvent.Add([this](CollisionDamage d, glm::vec3 at) {
            shownDamage.push_back(d.damage);
            shownAt = at;
        });
        destroyedListener = HealthBarController::ShowDestroyedRequestedEvent.Add([this](glm::vec3) { ++shownDestroyed; });
        world.Step();
    }
    // The events are static and outlive the fixture, while the listeners capture this. Left
    // registered, they would write into a destroyed object when a later test raises an event.
    ~HealthBarTest() override {
        HealthBarController::ShowDamageRequestedEvent.Remove(damageListener);
        HealthBarController::ShowDestroyedRequestedEvent.Remove(destroyedListener);
    }
    void Hit(float damage, GameObject* source) {
        CollisionDamage d;
        d.damage = damage;
        d.showIndicator = true;
        d.source = source;
        opponent.car.receiver->TakeDamage(d);
    }
    HealthBarController& Bar() const { return *opponent.bar; }
    float Fill() const { return Bar().fillImage->fillAmount(); }
    float GhostFill() const { return Bar().bgFillImage->fillAmount(); }
    float GhostAlpha() const { return Bar().bgFillImage->alpha(); }
    // Reads the visibility's target, which lets the tests ask right after a hit, before any step.
    bool Shown() const { return Bar().visibility->target() == 1.0f; }

    CarFeedbackWorld world;
    FeedbackCar opponent;
    FeedbackCar player;
    std::vector<float> shownDamage;
    glm::vec3 shownAt{0.0f};
    int shownDestroyed = 0;
    ListenerId damageListener = 0, destroyedListener = 0;
};

TEST_F(HealthBarTest, HitsByAnyoneButThePlayerMoveFillAndGhostButShowNothing) {
    const FeedbackCar other = world.Spawn(-10, 0);
    GameObject* meteor = GameObject::Create("Meteor");
    struct Case {
        const char* who;
        GameObject* source;
    };
    float expected = 1.0f;
    // The fill goes 0.9, 0.8, 0.7 while the ghost stands at 1.0, 0.9, 0.8, one hit behind.
    for (const Case c : {Case{"an opponent", other.car.root.Get()}, Case{"a meteor", meteor}, Case{"nobody", nullptr}}) {
        const float before = Fill();
        Hit(10.0f, c.source);
        expected -= 0.1f;
        EXPECT_NEAR(Fill(), expected, 1e-5f) << c.who;
        EXPECT_NEAR(GhostFill(), before, 1e-5f) << c.who;
        EXPECT_FLOAT_EQ(GhostAlpha(), 1.0f) << c.who;
        world.Step();
        EXPECT_FALSE(Shown()) << c.who;
    }
    EXPECT_TRUE(shownDamage.empty());
}

TEST_F(HealthBarTest, APlayersHitShowsTheBarForShowDurationAndRaisesItsNumber) {
    Hit(25.0f, player.car.root.Get());
    EXPECT_TRUE(Shown());
    ASSERT_EQ(shownDamage.size(), 1u);
    EXPECT_EQ(shownDamage[0], 25.0f);
    EXPECT_EQ(shownAt, opponent.car.root->transform().position());
    const float until = Time::time() + Bar().showDuration;
    // Stops 0.1 s short of the end, and the 0.2 s after the loop carry past it, so the bar may
    // hide a little early or late without failing.
    while (Time::time() < until - 0.1f) {
        world.Step();
        ASSERT_TRUE(Shown()) << "hidden early, at " << until - Time::time() << " s before the end";
    }
    world.Step(CarFeedbackWorld::Frames(0.2f));
    EXPECT_FALSE(Shown());
}

TEST_F(HealthBarTest, TwoHitsHalfASecondApartRestartTheGhostFromTheFillBeforeTheSecond) {
    Hit(20.0f, nullptr);
    world.Step(CarFeedbackWorld::Frames(0.5f));
    EXPECT_GT(GhostAlpha(), 0.0f);
    EXPECT_LT(GhostAlpha(), 1.0f);
    // 20 of 100 is gone, so this is 0.8; the second hit takes the fill to 0.5 and the ghost must
    // jump back to 0.8.
    const float beforeSecond = Fill();
    Hit(30.0f, nullptr);
    EXPECT_NEAR(GhostFill(), beforeSecond, 1e-6f);
    EXPECT_FLOAT_EQ(GhostAlpha(), 1.0f);
    EXPECT_NEAR(Fill(), 0.5f, 1e-6f);
    world.Step(CarFeedbackWorld::Frames(0.75f));
    EXPECT_GT(GhostAlpha(), 0.0f) << "1.25 s after the first hit the second's fade still runs";
    // 0.75 + 0.3 = 1.05 s after the second hit the ghost is gone, so its fade must last between
    // 0.75 and 1.05 s.
    world.Step(CarFeedbackWorld::Frames(0.3f));
    EXPECT_EQ(GhostAlpha(), 0.0f);
}

TEST_F(HealthBarTest, TheKillingHitHidesTheBarAndRaisesTheDestroyedNotice) {
    Hit(30.0f, player.car.root.Get());
    // Only 70 health is left, so the fill must stop at 0 instead of going negative.
    Hit(500.0f, player.car.root.Get());
    EXPECT_EQ(shownDamage.size(), 1u) << "no number for the hit on a car that it left dead";
    EXPECT_EQ(shownDestroyed, 1);
    EXPECT_EQ(Fill(), 0.0f);
    EXPECT_FALSE(Shown());
}

TEST_F(HealthBarTest, TheBarSitsOnScreenBelowItsCar) {
    world.Step();
    // The offset runs along the camera's up, not the world's, so the bar stays below the car on
    // screen however the camera is tilted.
    const glm::vec3 under = opponent.car.root->transform().position() - world.camera->transform().up() * Bar().offset;
    const glm::vec3 screen = world.camera->WorldToScreenPoint(under);
    const glm::vec3 bar = Bar().barHolder->transform().position();
    EXPECT_NEAR(bar.x, screen.x, 0.5f);
    EXPECT_NEAR(bar.y, screen.y, 0.5f);
}

}  // namespace
}  // namespace zemba
