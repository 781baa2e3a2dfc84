// Ramming damage and push-back: hand-made contact records for the rules, then two real cars ramming in
// the test arena.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/CollisionDamageGenerator.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/CollisionForceAdder.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleUnit.h"
#include "support/PhysicsTestWorld.h"

namespace zemba {
namespace {

struct Generated {
    CollisionDamage hit;
    CollisionDamageReceiver* victim;
};

// A rammer with a generator and a victim with a receiver, each a body with two colliders.
class RamRecords : public ::testing::Test {
protected:
    RamRecords() {
        GameObject* r = GameObject::Create("Rammer");
        r->AddComponent<Rigidbody>();
        r->AddComponent<BoxCollider>();
        gen = r->AddComponent<CollisionDamageGenerator>();
        gen->maxDamage = 40.0f;
        gen->speedUpperLimit = 20.0f;
        gen->minimumImpactDirection = 0.0f;
        gen->minimumImpactSpeed = 5.0f;
        gen->directionWeight = 0.5f;
        gen->speedWeight = 0.5f;
        gen->DamageGeneratedEvent.Add([this](CollisionDamage d, CollisionDamageReceiver* v) { generated.push_back({d, v}); });
        GameObject* v = GameObject::Create("Victim");
        v->transform().SetPosition({0, 0, 5});
        v->AddComponent<Rigidbody>();
        victimBody = v->AddComponent<BoxCollider>();
        GameObject* bumper = GameObject::Create("Bumper", &v->transform());
        victimBumper = bumper->AddComponent<BoxCollider>();
        receiver = v->AddComponent<CollisionDamageReceiver>();
        receiver->CollisionEvent.Add([this](CollisionDamage d) { received.push_back(d.damage); });
        wall = GameObject::Create("Wall")->AddComponent<BoxCollider>();
        NewStep();
    }
    void NewStep() { gen->FixedUpdate(); }  // empties the step's list (and reads the body's velocity)
    // A contact against `other` whose normal, as this car sees it, points back along -z (a head-on hit
    // when the car moves +z).
    void Touch(Collider* other, glm::vec3 velocity, glm::vec3 normal = {0, 0, -1}) {
        gen->lastVelocity = velocity;
        Collision c;
        c.collider = other;
        c.rigidbody = other->attachedRigidbody();
        c.contactCount = 1;
        c.contacts[0].point = {0, 0, 4.5f};
        c.contacts[0].normal = normal;
        gen->OnCollisionEnter(c);
    }
    World world;
    CollisionDamageGenerator* gen;
    CollisionDamageReceiver* receiver;
    BoxCollider* victimBody;
    BoxCollider* victimBumper;
    BoxCollider* wall;
    std::vector<Generated> generated;
    std::vector<float> received;
};

TEST_F(RamRecords, APerfectHitAtFullSpeedDealsMaxDamageThroughTheArmourOnce) {
    receiver->Initialize(0.25f);
    Touch(victimBody, {0, 0, 20});
    ASSERT_EQ(generated.size(), 1u);
    EXPECT_FLOAT_EQ(generated[0].hit.damage, 40.0f);  // DamageGeneratedEvent: as generated
    EXPECT_EQ(generated[0].victim, receiver);
    EXPECT_EQ(received, std::vector<float>{30.0f});   // the victim's listeners: armour removed
    const CollisionDamage& hit = generated[0].hit;
    EXPECT_FALSE(hit.applyForce);
    EXPECT_FALSE(hit.showIndicator);
    EXPECT_EQ(hit.point, glm::vec3(0, 0, 4.5f));
    EXPECT_EQ(hit.direction, glm::vec3(0, 0, 1));
    EXPECT_EQ(hit.source.Get(), &gen->gameObject());
}

TEST_F(RamRecords, TwoCollidersTouchingOneReceiverInOneStepDamageItOnce) {
    Touch(victimBody, {0, 0, 20});
    Touch(victimBumper, {0, 0, 20});
    EXPECT_EQ(generated.size(), 1u);
    NewStep();
    gen->lastVelocity = {0, 0, 20};
    Touch(victimBumper, {0, 0, 20});
    EXPECT_EQ(generated.size(), 2u);  // a new step: it may be rammed again
}

TEST_F(RamRecords, ExactlyTheMinimumSpeedCountsJustBelowDoesNotButStillBlocksTheStep) {
    Touch(victimBody, {0, 0, 4.999f});
    EXPECT_TRUE(generated.empty());
    Touch(victimBumper, {0, 0, 20});  // the receiver is already taken for this step
    EXPECT_TRUE(generated.empty());
    NewStep();
    Touch(victimBody, {0, 0, 5.0f});
    ASSERT_EQ(generated.size(), 1u);
    // Head-on (direction factor 1) at a quarter of the upper limit: t = 0.5 + 0.5 × 0.25.
    EXPECT_NEAR(generated[0].hit.damage, 40.0f * 0.625f, 1e-4f);
}

struct SquarenessCase {
    const char* name;
    glm::vec3 normal;        // as the rammer sees it; the rammer moves +z at the upper limit
    float minimumDirection;
    float expectedT;         // damage / maxDamage with linear curves and weights 0.5 / 0.5
};

class Squareness : public RamRecords, public ::testing::WithParamInterface<SquarenessCase> {};

TEST_P(Squareness, ScalesTheHitAndAGrazeDealsNothing) {
    gen->minimumImpactDirection = GetParam().minimumDirection;
    Touch(victimBody, {0, 0, 20}, GetParam().normal);
    ASSERT_EQ(generated.size(), 1u);
    EXPECT_NEAR(generated[0].hit.damage, 40.0f * GetParam().expectedT, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Table, Squareness,
                         ::testing::Values(SquarenessCase{"HeadOn", {0, 0, -1}, 0.0f, 1.0f},
                                           SquarenessCase{"Sliding", {1, 0, 0}, 0.0f, 0.5f},
                                           SquarenessCase{"SlidingPastAGrazeFloor", {1, 0, 0}, 0.2f, 0.375f},
                                           SquarenessCase{"MovingAway", {0, 0, 1}, 0.0f, 0.0f},
                                           SquarenessCase{"BelowTheGrazeFloor", {0.8660254f, 0, 0.5f}, 0.8f, 0.0f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(RamRecords, ABodyWithoutAReceiverOrABodilessColliderMakesNoRecord) {
    Touch(wall, {0, 0, 20});
    EXPECT_TRUE(generated.empty());
}

// ---- push-back ----

struct PushCase {
    const char* name;
    bool applyForce;
    float damage;
    glm::vec3 direction;
    float expected;  // push magnitude, forceLimits (10, 50), linear curve, minimumDamage 0.2
};

class PushBack : public ::testing::TestWithParam<PushCase> {};

TEST_P(PushBack, FollowsTheClampThenDivideRuleAndIgnoresTheVertical) {
    World world;
    GameObject* go = GameObject::Create("Car");
    auto* adder = go->AddComponent<CollisionForceAdder>();
    adder->minimumDamage = 0.2f;
    adder->forceLimits = {10.0f, 50.0f};
    CollisionDamage d;
    d.applyForce = GetParam().applyForce;
    d.damage = GetParam().damage;
    d.direction = GetParam().direction;
    const glm::vec3 push = adder->PushFor(d);
    EXPECT_NEAR(glm::length(push), GetParam().expected, 1e-4f);
    if (GetParam().expected > 0.0f) {
        EXPECT_EQ(push.y, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PushBack,
                         ::testing::Values(PushCase{"NotAsked", false, 1.0f, {1, 0, 0}, 0.0f},
                                           PushCase{"Smallest", true, 0.2f, {1, 0, 0}, 10.0f},
                                           PushCase{"Midway", true, 0.6f, {0, 0, 1}, 10.0f + 40.0f * 0.5f},
                                           PushCase{"ClampBeforeDivide", true, 5.0f, {1, 0, 0}, 50.0f},  // u = 1.25, s clamps to 1
                                           PushCase{"DroppedVertical", true, 0.6f, {0.6f, 0.8f, 0}, 30.0f},
                                           PushCase{"PurelyVertical", true, 0.6f, {0, 1, 0}, 0.0f}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- two real cars ----

TEST(Ramming, ACarDrivingIntoAnotherDamagesItOncePerStepByItsOwnSpeed) {
    PhysicsTestWorld w;
    Car victim = w.SpawnCar(0, 10, 90);  // broadside across the rammer's lane
    Car rammer = w.SpawnCar(0, -40, 0);
    // A second collider on the rammer's nose: two of its colliders hit the victim in the same step.
    GameObject* nose = GameObject::Create("Nose", &rammer.root->transform());
    nose->SetLayer(rammer.root->layer());
    nose->transform().SetLocalPosition({0, 0.45f, 1.95f});
    nose->AddComponent<BoxCollider>()->SetSize({1.6f, 0.5f, 0.3f});
    std::vector<Generated> byRammer, byVictim;
    rammer.generator->DamageGeneratedEvent.Add([&](CollisionDamage d, CollisionDamageReceiver* r) { byRammer.push_back({d, r}); });
    victim.generator->DamageGeneratedEvent.Add([&](CollisionDamage d, CollisionDamageReceiver* r) { byVictim.push_back({d, r}); });
    std::vector<float> victimHits;
    victim.receiver->CollisionEvent.Add([&](CollisionDamage d) { victimHits.push_back(d.damage); });
    rammer.controller->SetTargetThrottle(1.0f);
    glm::vec3 speedAtImpact{0.0f};
    for (int i = 0; i < 400 && byRammer.empty(); ++i) {
        speedAtImpact = rammer.rb->velocity();
        w.Step();
    }
    ASSERT_EQ(byRammer.size(), 1u) << "one record for the first contact step, though two colliders touched";
    EXPECT_EQ(byRammer[0].victim, victim.receiver);
    EXPECT_EQ(victimHits.size(), 1u);
    EXPECT_FLOAT_EQ(victimHits[0], byRammer[0].hit.damage);  // no armour
    // Head-on into the victim's side at the speed just before the step: squareness close to 1.
    const float speed = glm::length(speedAtImpact);
    ASSERT_GT(speed, w.tuning.damage.minimumImpactSpeed);
    const auto& d = w.tuning.damage;
    const float t = d.directionWeight + d.speedWeight * std::min(speed / d.speedUpperLimit, 1.0f);
    EXPECT_NEAR(byRammer[0].hit.damage, d.maxDamage * t, d.maxDamage * 0.05f);
    EXPECT_NEAR(byRammer[0].hit.direction.z, 1.0f, 0.01f);
    EXPECT_EQ(victim.unit->currentHP, w.tuning.damage.maxHP - byRammer[0].hit.damage);
    // The standing victim hit back with nothing: below the minimum impact speed.
    EXPECT_TRUE(byVictim.empty());
    // Staying in contact does not ram again.
    w.Step(20);
    EXPECT_EQ(byRammer.size(), 1u);
}

}  // namespace
}  // namespace zemba
