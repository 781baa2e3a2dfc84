// Hit points: damage floored at zero, destroyed once, wrecks stay wrecks, repair rules, armour, the
// registration seam and the explosion.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {
namespace {

// A car with only a damage receiver and a unit. Hits enter at the receiver, which passes them on
// to the unit, and listeners on the unit's events record what comes out. world is a member, so it
// already exists when the constructor body creates the car.
class VehicleUnitTest : public ::testing::Test {
protected:
    VehicleUnitTest() {
        GameObject* go = GameObject::Create("Car");
        receiver = go->AddComponent<CollisionDamageReceiver>();
        unit = go->AddComponent<VehicleUnit>();
        unit->Initialize(100.0f);
        unit->VehicleUnitDamagedEvent.Add([this](VehicleUnit*, CollisionDamage d) { damaged.push_back(d.damage); });
        unit->VehicleUnitDestroyedEvent.Add([this](VehicleUnit*) { ++destroyed; });
        unit->VehicleUnitRepairedEvent.Add([this](VehicleUnit*, float change) { repaired.push_back(change); });
    }
    // Goes through the receiver and not straight to the unit, so armour has its effect here as
    // well.
    void Hit(float damage) {
        CollisionDamage d;
        d.damage = damage;
        receiver->TakeDamage(d);
    }
    World world;
    CollisionDamageReceiver* receiver;
    VehicleUnit* unit;
    std::vector<float> damaged;
    std::vector<float> repaired;
    int destroyed = 0;
};

// With 20 points left, a hit of 30 ends at 0 and not at -10, yet the event still reports 30.
// Listeners that need the damage really taken cannot get it from the event alone.
TEST_F(VehicleUnitTest, AHitBiggerThanWhatIsLeftFloorsAtZeroAndDestroysOnce) {
    unit->Initialize(20.0f);
    Hit(30.0f);
    EXPECT_EQ(unit->currentHP, 0.0f);
    EXPECT_EQ(damaged, std::vector<float>{30.0f});  // the event carries the whole hit
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(unit->IsValid());
    Hit(5.0f);  // a wreck changes nothing and raises nothing
    EXPECT_EQ(damaged.size(), 1u);
    EXPECT_EQ(destroyed, 1);
}

// One row of the repair table. The ratio is a share of the full hit points, and reported is looked
// at only when raised is true.
struct RepairCase {
    const char* name;
    float hpBefore;
    bool blockRepairs;
    float ratio;
    float hpAfter;
    bool raised;
    float reported;
};

class Repairs : public VehicleUnitTest, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(Repairs, FollowTheRules) {
    const RepairCase& c = GetParam();
    unit->currentHP = c.hpBefore;
    unit->blockRepairs = c.blockRepairs;
    unit->RepairVehicle(c.ratio);
    EXPECT_EQ(unit->currentHP, c.hpAfter);
    // Stops the test if the number of events is wrong, because the first entry is read next.
    ASSERT_EQ(repaired.size(), c.raised ? 1u : 0u);
    if (c.raised) {
        EXPECT_EQ(repaired[0], c.reported);
    }
}

// With 100 points in full, 90 plus 0.5 * 100 makes 140, which is cut to 100 while the event still
// reports 50. 40 plus 25 makes 65. A car at 0 stays at 0, and a blocked repair changes nothing and
// raises no event.
INSTANTIATE_TEST_SUITE_P(Table, Repairs,
                         ::testing::Values(RepairCase{"NearlyFullReportsTheUnclampedChange", 90, false, 0.5f, 100, true, 50},
                                           RepairCase{"Partial", 40, false, 0.25f, 65, true, 25},
                                           RepairCase{"WrecksStayWrecks", 0, false, 0.5f, 0, false, 0},
                                           RepairCase{"Blocked", 40, true, 0.5f, 40, false, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

// Armour of 0.25 leaves 40 * 0.75 = 30, so 100 falls to 70. If both receiver and unit took armour
// off, the hit would shrink to 22.5.
TEST_F(VehicleUnitTest, ArmourTakesItsShareOnceOnTheWayIn) {
    receiver->Initialize(0.25f);
    Hit(40.0f);
    EXPECT_EQ(damaged, std::vector<float>{30.0f});
    EXPECT_EQ(unit->currentHP, 70.0f);
    EXPECT_EQ(receiver->ReduceByArmor(40.0f), 30.0f);
    receiver->Initialize(3.0f);  // clamped to 1: everything absorbed
    EXPECT_EQ(receiver->ReduceByArmor(40.0f), 0.0f);
}

// NaN needs a rule of its own: subtracted from the hit points it would make them NaN, and no later
// comparison with zero would be true. Blocking is lifted before that hit, so the block is not what
// stops it.
TEST_F(VehicleUnitTest, BlockedDamageAndBrokenNumbersAreIgnored) {
    unit->blockDamage = true;
    Hit(10.0f);
    unit->blockDamage = false;
    Hit(std::nanf(""));
    EXPECT_EQ(unit->currentHP, 100.0f);
    EXPECT_TRUE(damaged.empty());
}

TEST_F(VehicleUnitTest, RegistersBeforeItsFirstFrameAndAgainOnRespawn) {
    std::vector<VehicleUnit*> registered;
    // The event is static and shared by all units. The listener holds references to this test's
    // locals, so it has to be removed before the test returns.
    ListenerId id = VehicleUnit::RegistrationRequestedEvent.Add([&](VehicleUnit* u) { registered.push_back(u); });
    int respawned = 0;
    unit->VehicleUnitRespawnedEvent.Add([&](VehicleUnit*) { ++respawned; });
    world.Frame(0.02);
    EXPECT_EQ(registered, std::vector<VehicleUnit*>{unit});
    // 200 is more than the full 100, so the car is a wreck and the respawn starts from zero hit
    // points.
    Hit(200.0f);
    unit->Respawn();
    EXPECT_EQ(unit->currentHP, 100.0f);
    // One request came from the first frame and one from the respawn.
    EXPECT_EQ(registered.size(), 2u);
    EXPECT_EQ(respawned, 1);
    VehicleUnit::RegistrationRequestedEvent.Remove(id);
}

TEST_F(VehicleUnitTest, DestructionPlaysTheExplosionOneUnitAboveTheCar) {
    GameObject* boom = nullptr;
    // The factory hands over the new object and also keeps its pointer in boom, which is how the
    // test finds the explosion.
    unit->explosionFX = Prefab{"Boom", [&] { return boom = GameObject::Create("Boom"); }};
    unit->transform().SetPosition({3, 0, 4});
    Hit(100.0f);
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(boom->transform().position(), glm::vec3(3, 1, 4));
}

}  // namespace
}  // namespace zemba
