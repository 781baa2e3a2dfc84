// Repair pickups and boost pads: the pickup's 2 s arming, who may take it (the first living car that
// is not at full health, its repairs not blocked), registration with the battle registry; one pickup
// per ejectThreshold lost, one only for a hit of 2.5 thresholds; the boost pad's once-until-away rule.
#include <gtest/gtest.h>

#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/car/CarEffectTemplates.h"
#include "game/vehicle/ArenaPickupTuning.h"
#include "game/vehicle/BattleElementsManager.h"
#include "game/vehicle/BoostTrigger.h"
#include "game/vehicle/CollectableEjector.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/RepairCollectable.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleUnit.h"
#include "support/PhysicsTestWorld.h"

namespace zemba {
namespace {

// Gives the whole number of fixed steps nearest to a non-negative time. The cast cuts off the
// fraction, so the added 0.5 keeps a quotient such as 94.9999 from coming out one step short.
int Frames(float seconds) { return static_cast<int>(seconds / PhysicsTestWorld::FIXED_DT + 0.5f); }

// Finds the collider by the child's name and dereferences each result unchecked, so the car must
// have a "Chassis" child with a BoxCollider. The reference is valid only as long as that car
// exists.
Collider& ChassisOf(const Car& car) { return *car.root->transform().Find("Chassis")->gameObject().GetComponent<BoxCollider>(); }

// Sends the damage through the car's receiver, as a collision would, leaving the other fields at
// their defaults. The tests count on the whole amount reaching the hit points: 50 off 100 leaves
// 50.
void Hit(const Car& car, float damage) {
    CollisionDamage d;
    d.damage = damage;
    car.receiver->TakeDamage(d);
}

// Sets up a registry, a car with 100 hit points and a counter fed by the pickups' CollectedEvent.
// The registry is created before the first pickup so that it is there to take the registration.
class RepairPickupTest : public ::testing::Test {
protected:
    RepairPickupTest() {
        registry = GameObject::Create("Battle")->AddComponent<BattleElementsManager>();
        car = w.SpawnCar(0, 0);
        // With a maximum of 100, a hit of 50 leaves 50 and a repair adds 100 times the repair
        // ratio.
        car.unit->Initialize(100.0f);
        w.Step(10);
    }
    // An ejected pickup far from every car.
    RepairCollectable* Eject() {
        // The distance keeps physics from touching the pickup to a car, so contacts happen just
        // where a test calls OnTriggerEnter itself.
        auto* pickup = Instantiate<RepairCollectable>(RepairPickupPrefab(), {60.0f, 1.0f, 60.0f}, glm::quat(1, 0, 0, 0));
        pickup->CollectedEvent.Add([this](RepairCollectable*) { ++collected; });
        pickup->Eject();
        return pickup;
    }
    // Declared first and therefore destroyed last, after the members that refer to objects living
    // in it.
    PhysicsTestWorld w;
    BattleElementsManager* registry = nullptr;
    Car car;
    int collected = 0;
};

TEST_F(RepairPickupTest, TouchedBeforeTwoSecondsItStaysTouchedAgainAfterItHeals) {
    Hit(car, 50.0f);
    RepairCollectable* pickup = Eject();
    // The Ref turns false once the pickup is destroyed, which a raw pointer could not show.
    const Ref<RepairCollectable> alive = pickup;
    w.Step(Frames(1.9f));
    pickup->OnTriggerEnter(ChassisOf(car));
    EXPECT_EQ(car.unit->currentHP, 50.0f);
    EXPECT_EQ(collected, 0);
    // The extra step covers the rounding in the two Frames calls, so that the total is surely past
    // 2 s.
    w.Step(Frames(0.1f) + 1);
    ASSERT_TRUE(alive);
    alive->OnTriggerEnter(ChassisOf(car));
    EXPECT_FLOAT_EQ(car.unit->currentHP, 50.0f + 100.0f * alive->repairRatio);
    EXPECT_EQ(collected, 1);
    // A collected pickup still exists until the next step, so another contact can reach it in the
    // same frame. It must neither heal nor raise the event again.
    alive->OnTriggerEnter(ChassisOf(car));
    EXPECT_EQ(collected, 1) << "taken once";
    w.Step();
    EXPECT_FALSE(alive);
}

TEST_F(RepairPickupTest, ACarDrivingIntoAPickupLyingInItsWayTakesIt) {
    Hit(car, 50.0f);
    // Placed 8 units ahead of the car and not ejected, so no launch carries it out of the way.
    // Without Eject nothing arms it, hence the flag cleared by hand below.
    auto* pickup = Instantiate<RepairCollectable>(RepairPickupPrefab(), car.root->transform().position() + glm::vec3(0.0f, 0.5f, 8.0f),
                                                  glm::quat(1, 0, 0, 0));
    pickup->CollectedEvent.Add([this](RepairCollectable*) { ++collected; });
    pickup->blockCollection = false;  // armed, as 2 s after its launch
    w.Step(Frames(1.0f));
    EXPECT_EQ(registry->GetActiveCollectableCount(), 1) << "registered before its first frame";
    EXPECT_LT(pickup->transform().position().y, 0.1f) << "lying on the ground";
    // Three seconds at 5 units per second cover 15 units, well over the 8 to the pickup. The loop
    // ends at the first collection, so a miss shows as a count of 0.
    for (int i = 0; i < Frames(3.0f) && collected == 0; ++i) {
        // Set again before each step to hold the pace against friction; the vertical part is kept
        // so that gravity and the springs still act.
        car.rb->SetVelocity(glm::vec3(0.0f, car.rb->velocity().y, 5.0f));
        w.Step();
    }
    EXPECT_EQ(collected, 1);
    // The ratio comes from the tuning because the collected pickup may already be destroyed here.
    EXPECT_FLOAT_EQ(car.unit->currentHP, 50.0f + 100.0f * ArenaPickupTuning::Get().repairPickup.repairRatio);
    EXPECT_EQ(registry->GetActiveCollectableCount(), 0) << "dropped by the registry";
}

TEST_F(RepairPickupTest, OnlyADamagedLivingCarWhoseRepairsAreFreeTakesIt) {
    struct Case {
        const char* car;
        float maxHP, currentHP;
        bool blockRepairs, taken;
    };
    // Two cases share 1 hit point: 1 of 100 is taken and 1 of 1 is refused, so "full" is measured
    // against the car's own maximum.
    for (const Case c : {Case{"at full health", 100, 100, false, false}, Case{"a wreck", 100, 0, false, false},
                         Case{"with repairs blocked", 100, 40, true, false}, Case{"left with 1 HP", 100, 1, false, true},
                         Case{"half", 100, 50, false, true}, Case{"full at 1 HP", 1, 1, false, false},
                         Case{"just below full", 100, 99, false, true}}) {
        RepairCollectable* pickup = Eject();
        // A fresh pickup is past its arming in each case, so a refusal can come only from the
        // car's state, which is written after the wait.
        w.Step(Frames(2.0f) + 1);
        car.unit->maxHP = c.maxHP;
        car.unit->currentHP = c.currentHP;
        car.unit->blockRepairs = c.blockRepairs;
        const int before = collected;
        pickup->OnTriggerEnter(ChassisOf(car));
        EXPECT_EQ(collected - before, c.taken ? 1 : 0) << c.car;
        // A refused pickup has to stay open for the next car, while a taken one closes itself.
        EXPECT_EQ(pickup->blockCollection, c.taken) << c.car;
        if (!c.taken) Object::Destroy(&pickup->gameObject());
    }
    car.unit->blockRepairs = false;
}

TEST_F(RepairPickupTest, AWreckLeavesItForTheNextLivingCar) {
    const Car wreck = w.SpawnCar(10, 0);
    w.Step();
    // Far more than the car has; the hit points stop at 0 and do not go negative.
    Hit(wreck, 1e6f);
    Hit(car, 60.0f);
    RepairCollectable* pickup = Eject();
    w.Step(Frames(2.0f) + 1);
    pickup->OnTriggerEnter(ChassisOf(wreck));
    EXPECT_EQ(collected, 0);
    EXPECT_EQ(wreck.unit->currentHP, 0.0f) << "wrecks stay wrecks";
    pickup->OnTriggerEnter(ChassisOf(car));
    EXPECT_EQ(collected, 1);
    // The hit of 60 left 40 of 100, so anything above 40 is the repair.
    EXPECT_GT(car.unit->currentHP, 40.0f);
}

// Fixes the numbers by hand, 200 hit points and a threshold of 30, so the sums below do not depend
// on the tuning. Initialize comes before the step so that the ejector's mark starts at 200.
class CollectableEjectorTest : public ::testing::Test {
protected:
    CollectableEjectorTest() {
        car = w.SpawnCar(0, 0);
        car.unit->Initialize(200.0f);
        ejector = AddCollectableEjector(*car.root, RepairPickupPrefab());
        ejector->ejectThreshold = 30.0f;
        w.Step();
    }
    // Tests call this right after a hit with no step between, so the ejection has to happen within
    // the damage call.
    static int Pickups() { return static_cast<int>(GameObject::FindObjectsOfType<RepairCollectable>(true).size()); }
    PhysicsTestWorld w;
    Car car;
    CollectableEjector* ejector = nullptr;
};

// From 200, a hit of 20 leaves 180, too little lost. The next 15 makes 165, 35 below the mark: one
// pickup, and the mark moves to 165. The hit of 75 leaves 90, 2.5 thresholds lower, yet adds a
// single pickup.
TEST_F(CollectableEjectorTest, OnePickupPerThresholdLostAndOneOnlyForAHitOfTwoAndAHalf) {
    EXPECT_EQ(ejector->previousHP, 200.0f) << "the car's hit points at its start";
    Hit(car, 20.0f);
    EXPECT_EQ(Pickups(), 0);
    Hit(car, 15.0f);
    EXPECT_EQ(Pickups(), 1) << "35 lost since the start";
    Hit(car, 75.0f);
    EXPECT_EQ(Pickups(), 2) << "2.5 thresholds in one hit eject one";
    w.Step();
    const std::vector<RepairCollectable*> pickups = GameObject::FindObjectsOfType<RepairCollectable>(true);
    for (const RepairCollectable* p : pickups) {
        EXPECT_TRUE(p->blockCollection);
        EXPECT_GT(p->GetComponent<Rigidbody>()->velocity().y, 1.0f) << "launched up";
    }
}

// If the repair raised the mark back to 200, the hit of 35 would pass the threshold of 30 and
// eject a second pickup. The last hit takes the car from 135 to 0, 160 below the mark, and ejects
// one.
TEST_F(CollectableEjectorTest, RepairsDoNotMoveTheMarkAndTheKillingHitEjects) {
    Hit(car, 40.0f);  // 160: one pickup, the mark at 160
    car.unit->RepairVehicle(0.2f);  // back to 200
    Hit(car, 35.0f);  // 165: above the mark
    EXPECT_EQ(Pickups(), 1);
    Hit(car, 30.0f);  // 135: 25 below the mark
    EXPECT_EQ(Pickups(), 1);
    Hit(car, 1000.0f);
    EXPECT_EQ(Pickups(), 2);
}

// The pad starts far from the car, which settles first, so no kick happens before a test brings
// the two together.
class BoostPadTest : public ::testing::Test {
protected:
    BoostPadTest() {
        car = w.SpawnCar(0, 0);
        w.Step(10);
        pad = Instantiate<BoostTrigger>(BoostPadPrefab(), {40.0f, 0.0f, 40.0f}, glm::quat(1, 0, 0, 0));
    }
    // Projects the velocity on the car's facing, which leaves out sideways drift and, on a level
    // car, bouncing on the springs.
    float ForwardSpeed() const { return glm::dot(car.rb->velocity(), car.root->transform().forward()); }
    PhysicsTestWorld w;
    Car car;
    BoostTrigger* pad = nullptr;
};

TEST_F(BoostPadTest, ACarDrivingOntoThePadIsKickedForwardOnce) {
    // Taking the car's height off its own position puts the pad on the ground, y = 0, right
    // beneath it.
    pad->transform().SetPosition(car.root->transform().position() - glm::vec3(0, car.root->transform().position().y, 0));
    w.Step(2);  // the contact, then the kick
    ASSERT_EQ(pad->boostedVehicles().size(), 1u);
    // The boost acts as an acceleration for one fixed step, so it adds boost times the step
    // length. The bounds of 0.6 and 1.2 allow for losses but not for a second kick, which would
    // come near 2.
    const float kick = pad->boost * PhysicsTestWorld::FIXED_DT;
    EXPECT_GT(ForwardSpeed(), 0.6f * kick);
    EXPECT_LT(ForwardSpeed(), 1.2f * kick) << "one kick, whatever number of its colliders touched";
}

TEST_F(BoostPadTest, OnceUntilFartherThanForgetDistance) {
    Collider& chassis = ChassisOf(car);
    const glm::vec3 centre = pad->transform().position();
    // Puts the car at the given distance from the pad, turned about the up axis by an angle in
    // degrees. The world is not stepped in this test, so position and direct calls alone decide
    // the outcome.
    auto placeCar = [&](float distance, float angle) {
        car.root->transform().SetPosition(centre + Math::AngleAxis(angle, Math::WORLD_UP) * glm::vec3(0, 0.5f, distance));
    };
    placeCar(0.5f, 0.0f);
    pad->OnTriggerEnter(chassis);
    EXPECT_EQ(pad->boostedVehicles().size(), 1u);
    // Circling within forgetDistance: remembered, touching again boosts nothing.
    for (int i = 0; i < 36; ++i) {
        // The 36 turns of 10 degrees go from 0 to 350, a full circle just inside the limit. A
        // second entry for the same car would show as a size of 2.
        placeCar(pad->forgetDistance - 0.1f, 10.0f * static_cast<float>(i));
        pad->Update();
        pad->OnTriggerEnter(chassis);
        ASSERT_EQ(pad->boostedVehicles().size(), 1u) << i;
    }
    placeCar(pad->forgetDistance + 0.1f, 0.0f);
    // Update does the forgetting by distance; no exit event is sent.
    pad->Update();
    EXPECT_TRUE(pad->boostedVehicles().empty()) << "forgotten once away";
    placeCar(0.5f, 0.0f);
    pad->OnTriggerEnter(chassis);
    EXPECT_EQ(pad->boostedVehicles().size(), 1u) << "and kicked again";
}

}  // namespace
}  // namespace zemba
