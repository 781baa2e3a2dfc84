// The computer driver: where it steers (the sweep toward the goal, the fan of side directions, the
// turn-around, never its own colliders) and its chase/flee machine driven by seeded rolls.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/random/Random.h"
#include "game/vehicle/AIVehicleDriver.h"
#include "game/vehicle/BattleElementsManager.h"
#include "game/vehicle/CollisionDamageGenerator.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleUnit.h"
#include "support/AITestWorld.h"

namespace zemba {
namespace {

using Chase = AIVehicleDriver::ChaseState;
using Flee = AIVehicleDriver::FleeState;

AIConfigSO Brain(float timer, float stop, float crash, float player, float stay) {
    AIConfigSO b;
    b.chaseStopDecisionTimer = timer;
    b.chaseStopChance = stop;
    b.crashChance = crash;
    b.playerChaseChance = player;
    b.stayInFleeChance = stay;
    return b;
}

// The shared stream as it stands: draws from the copy predict the rolls the drivers are about to make.
RandomStream Peek() {
    RandomStream s;
    s.SetState(Random::Shared().GetState());
    return s;
}

float JustAbove(float v) { return std::nextafter(v, 2.0f); }

Chase* ChaseOf(const Ref<AIVehicleDriver>& d) { return dynamic_cast<Chase*>(d->activeState.get()); }
Flee* FleeOf(const Ref<AIVehicleDriver>& d) { return dynamic_cast<Flee*>(d->activeState.get()); }

GameObject* Pillar(glm::vec3 centre, glm::vec3 size, const char* layerName = "Environment") {
    GameObject* go = GameObject::Create("Pillar");
    go->SetLayer(Physics::collisionMatrix().NameToLayer(layerName));
    go->transform().SetPosition(centre);
    go->AddComponent<BoxCollider>()->SetSize(size);
    return go;
}

// Horizontal unit vector `degrees` to the right of +z.
glm::vec3 Heading(float degrees) {
    const float r = degrees * Math::DEG2RAD;
    return {std::sin(r), 0.0f, std::cos(r)};
}

class AIDriverTest : public ::testing::Test {
protected:
    AIDriverTest() {
        Debug::SetEchoToStderr(false);
        Debug::Clear();
        Random::InitState(1234);
    }
    ~AIDriverTest() override { Debug::SetEchoToStderr(true); }
};

// ---------------------------------------------------------------------------------------------------
// Where it steers. The car stands at the origin facing +z (the level is not started, so it stays put);
// its pose is cached by hand and the sweeps asked directly.

class DriveDirection : public AIDriverTest {
protected:
    AITestWorld w{false};
    AITestCar ai = w.SpawnAICar(0.0f, 0.0f, 0.0f);

    glm::vec3 Drive(glm::vec3 goal, bool avoidOtherCars = true) {
        ai.driver->CacheFrameStats();
        return ai.driver->CalculateDriveDirection(goal, avoidOtherCars);
    }
};

// The fan's order, relative to the goal's direction; the first two both look at the goal itself.
constexpr float FAN_DEGREES[AIVehicleDriver::SENSOR_COUNT] = {0, 0, 40, -40, 80, -80, 120, -120, 160, -160};

class BlockedFan : public DriveDirection, public ::testing::WithParamInterface<int> {};

// Pillars 5.5 units out (beyond the 3-unit look straight ahead, inside the 7-unit sweeps), one on each
// of the first k directions of the fan; each sweep passes the others well clear.
TEST_P(BlockedFan, TakesTheFirstOpenDirectionInFanOrderAndTurnsAroundWhenAllAreShut) {
    const int blocked = GetParam();
    for (int i = 0; i < blocked; ++i) {
        const glm::vec3 at = Heading(FAN_DEGREES[i]) * 5.5f;
        Pillar({at.x, 1.5f, at.z}, {1.0f, 3.0f, 1.0f});
    }
    const glm::vec3 goal{0.0f, 0.0f, 40.0f};
    const glm::vec3 got = Drive(goal);
    const glm::vec3 expected = blocked == AIVehicleDriver::SENSOR_COUNT ? glm::vec3(0, 0, -1) : Heading(FAN_DEGREES[blocked]);
    const glm::vec3 dir = glm::normalize(got);
    EXPECT_NEAR(dir.x, expected.x, 1e-4f) << blocked << " blocked";
    EXPECT_NEAR(dir.y, 0.0f, 1e-4f);
    EXPECT_NEAR(dir.z, expected.z, 1e-4f) << blocked << " blocked";
}

// 0: nothing in the way. 1 is the same as 2 (both straight-ahead sensors repeat the blocked sweep).
INSTANTIATE_TEST_SUITE_P(FirstKBlocked, BlockedFan, ::testing::Values(0, 2, 3, 4, 5, 6, 7, 8, 9, 10));

TEST_F(DriveDirection, TheFanTurnsWithTheGoalNotWithTheCar) {
    // Goal to the right (+x): the fan's +40 degrees is 130 degrees from the car's nose.
    for (float degrees : {90.0f, 90.0f + 40.0f}) {
        const glm::vec3 at = Heading(degrees) * 5.5f;
        Pillar({at.x, 1.5f, at.z}, {1.0f, 3.0f, 1.0f});
    }
    const glm::vec3 dir = glm::normalize(Drive({40.0f, 0.0f, 0.0f}));
    const glm::vec3 expected = Heading(90.0f - 40.0f);
    EXPECT_NEAR(dir.x, expected.x, 1e-4f);
    EXPECT_NEAR(dir.z, expected.z, 1e-4f);
}

struct WallAhead {
    float distance;  // of the wall's near face from the car's origin
    bool turnsAround;
};

class WallInFront : public DriveDirection, public ::testing::WithParamInterface<WallAhead> {};

TEST_P(WallInFront, WithinThreeUnitsTurnsTheCarAroundEvenWhenTheGoalLiesBeside) {
    // The swept box reaches 3 + 1.2 units ahead of the origin.
    Pillar({0.0f, 1.5f, GetParam().distance + 0.5f}, {4.0f, 3.0f, 1.0f});
    const glm::vec3 goal{40.0f, 0.0f, 0.0f};  // beside the car, its path clear
    const glm::vec3 dir = glm::normalize(Drive(goal));
    if (GetParam().turnsAround) {
        EXPECT_NEAR(dir.z, -1.0f, 1e-4f);
    } else {
        EXPECT_NEAR(dir.x, 1.0f, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Distances, WallInFront,
                         ::testing::Values(WallAhead{2.5f, true}, WallAhead{4.0f, true}, WallAhead{4.6f, false}));

TEST_F(DriveDirection, AnotherCarInTheWayIsAvoidedOnlyWhenNotRamming) {
    w.SpawnParkedCar(0.0f, 6.5f, 0.0f, false);  // end on, its tail 4.6 units ahead
    const glm::vec3 goal{0.0f, 0.0f, 40.0f};
    const glm::vec3 avoiding = glm::normalize(Drive(goal, true));
    EXPECT_NEAR(avoiding.x, Heading(40.0f).x, 1e-4f);  // round it, to the right first
    const glm::vec3 ramming = glm::normalize(Drive(goal, false));
    EXPECT_NEAR(ramming.z, 1.0f, 1e-4f);  // straight at it
}

TEST_F(DriveDirection, GoalStraightAboveOrUnderTheCarGivesNoDirection) {
    EXPECT_EQ(Drive(ai.driver->carPosition + glm::vec3(0.0f, 5.0f, 0.0f)), glm::vec3(0.0f));
}

// The car's own voxel boxes in a ring around it, clear of where the sweeps start but across every
// sweep's path: were they obstacles, every sweep would be blocked and the car would turn around.
TEST_F(DriveDirection, TheCarsOwnCollidersNeverBlockItsSweeps) {
    const int voxelLayer = Physics::collisionMatrix().NameToLayer("VoxelBox");
    ASSERT_NE(ai.driver->carsAndEnvironmentMask & (1u << voxelLayer), 0u);
    for (int i = 0; i < 12; ++i) {
        GameObject* box = GameObject::Create("Own Box", &ai.car.root->transform());
        box->SetLayer(voxelLayer);
        const glm::vec3 at = Heading(30.0f * static_cast<float>(i)) * 3.5f;
        box->transform().SetLocalPosition({at.x, 1.0f, at.z});
        box->AddComponent<BoxCollider>()->SetSize({1.5f, 2.0f, 1.5f});
    }
    // Another car's identical ring does block: the ring really is in the way.
    Car other = w.SpawnParkedCar(60.0f, 0.0f, 0.0f, false);
    for (int i = 0; i < 12; ++i) {
        GameObject* box = GameObject::Create("Other Box", &other.root->transform());
        box->SetLayer(voxelLayer);
        const glm::vec3 at = Heading(30.0f * static_cast<float>(i)) * 3.5f;
        box->transform().SetLocalPosition({at.x, 1.0f, at.z});
        box->AddComponent<BoxCollider>()->SetSize({1.5f, 2.0f, 1.5f});
    }

    const glm::vec3 goal{0.0f, 0.0f, 40.0f};
    EXPECT_NEAR(glm::normalize(Drive(goal)).z, 1.0f, 1e-4f);  // straight on to the goal

    // The same sweeps from the middle of the other car's ring (the AI car is not that car): boxed in,
    // it turns around.
    ai.driver->carPosition += glm::vec3(60.0f, 0.0f, 0.0f);
    EXPECT_NEAR(glm::normalize(ai.driver->CalculateDriveDirection(goal + glm::vec3(60, 0, 0), true)).z, -1.0f, 1e-4f);
}

// ---------------------------------------------------------------------------------------------------
// The chase set-up: the victim and the ram roll. A parked player car and a parked other car are in play
// before the AI car; the brain is made from the rolls the set-up is about to draw.

struct SetUpCase {
    const char* name;
    bool playerRollPasses;  // playerChaseChance just above the roll (else equal to it: not below)
    bool crashRollPasses;
    bool withOther;         // a car besides the player's and the AI's
    bool withPlayer;
};

class ChaseSetUp : public AIDriverTest, public ::testing::WithParamInterface<SetUpCase> {};

TEST_P(ChaseSetUp, PicksTheVictimAndTheRamFromItsRolls) {
    const SetUpCase& c = GetParam();
    AITestWorld w{false};
    Car player = c.withPlayer ? w.SpawnParkedCar(-20.0f, 30.0f, 0.0f, true) : Car{};
    Car other = c.withOther ? w.SpawnParkedCar(20.0f, 30.0f, 0.0f, false) : Car{};
    AITestCar ai = w.SpawnAICar(0.0f, 0.0f, 0.0f);

    RandomStream s = Peek();
    const float r1 = s.value();
    const float playerChance = c.playerRollPasses ? JustAbove(r1) : r1;
    std::vector<VehicleUnit*> others;
    if (c.withPlayer) others.push_back(player.unit.Get());
    if (c.withOther) others.push_back(other.unit.Get());
    VehicleUnit* expected = nullptr;
    if (c.playerRollPasses) {
        expected = c.withPlayer ? player.unit.Get() : nullptr;
    } else if (!others.empty()) {
        expected = others[static_cast<std::size_t>(s.Range(0, static_cast<int>(others.size())))];
    }
    const float r2 = s.value();
    ai.driver->aiConfig = Brain(1000.0f, 0.0f, c.crashRollPasses ? JustAbove(r2) : r2, playerChance, 0.0f);

    w.Step();
    Chase* chase = ChaseOf(ai.driver);
    ASSERT_NE(chase, nullptr);
    EXPECT_EQ(chase->targetVehicle.Get(), expected);
    EXPECT_EQ(chase->isCrashing, c.crashRollPasses);
    EXPECT_FALSE(chase->forceFlee);
}

INSTANTIATE_TEST_SUITE_P(Rolls, ChaseSetUp,
                         ::testing::Values(SetUpCase{"PlayerRollBelowChance", true, false, true, true},
                                           SetUpCase{"PlayerRollAtChanceGoesRandom", false, true, true, true},
                                           SetUpCase{"OnlyThePlayerBesidesIsPickedEitherWay", false, false, false, true},
                                           SetUpCase{"NoPlayerInPlayMeansNoVictim", true, true, true, false},
                                           SetUpCase{"AloneThereIsNoVictim", false, false, false, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(AIDriverTest, AChaseWithoutAVictimPicksAgainAboutEverySecond) {
    AITestWorld w{false};
    AITestCar ai = w.SpawnAICar(0.0f, 0.0f, 0.0f, 0, Brain(1000.0f, 0.0f, 0.0f, 1.0f, 0.0f));
    w.Step(25);  // half a second: nobody to chase
    ASSERT_NE(ChaseOf(ai.driver), nullptr);
    EXPECT_EQ(ChaseOf(ai.driver)->targetVehicle.Get(), nullptr);
    Car player = w.SpawnParkedCar(0.0f, 40.0f, 0.0f, true);
    w.Step(20);  // 0.9 s: still waiting out the pause
    EXPECT_EQ(ChaseOf(ai.driver)->targetVehicle.Get(), nullptr);
    w.Step(10);  // 1.1 s: the pause ended, torn down, one frame, set up again
    EXPECT_EQ(ChaseOf(ai.driver)->targetVehicle.Get(), player.unit.Get());
}

TEST_F(AIDriverTest, AVictimThatDiesIsReplacedAtTheNextSetUp) {
    AITestWorld w{false};
    Car a = w.SpawnParkedCar(-20.0f, 30.0f, 0.0f, false);
    Car b = w.SpawnParkedCar(20.0f, 30.0f, 0.0f, false);
    AITestCar ai = w.SpawnAICar(0.0f, 0.0f, 0.0f, 0, Brain(1000.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    w.Step(3);
    Chase* chase = ChaseOf(ai.driver);
    ASSERT_NE(chase, nullptr);
    VehicleUnit* victim = chase->targetVehicle.Get();
    ASSERT_TRUE(victim == a.unit.Get() || victim == b.unit.Get());
    VehicleUnit* survivor = victim == a.unit.Get() ? b.unit.Get() : a.unit.Get();
    CollisionDamage kill;
    kill.damage = 1000.0f;
    victim->GetComponent<CollisionDamageReceiver>()->TakeDamage(kill);
    w.Step(3);  // the routine sees the wreck, tears down, waits a frame, sets up anew
    ASSERT_EQ(ChaseOf(ai.driver), chase);  // the same chase, set up again
    EXPECT_EQ(chase->targetVehicle.Get(), survivor);
    EXPECT_GT(chase->lastDecisionTimestamp, 0.05f);
}

// ---------------------------------------------------------------------------------------------------
// Giving up the chase: a roll every chaseStopDecisionTimer seconds.

struct StopCase {
    float timer;
    float chance;        // < 0: exactly the decision roll (flees); -2: just below it (stays)
    bool flees;
};

class ChaseStop : public AIDriverTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ChaseStop, RollsOncePerTimerAndFleesWhenTheRollIsAtMostTheChance) {
    const StopCase& c = GetParam();
    AITestWorld w{false};
    w.SpawnParkedCar(0.0f, 40.0f, 0.0f, true);
    AITestCar ai = w.SpawnAICar(0.0f, 0.0f, 0.0f);
    RandomStream s = Peek();
    s.value();  // the victim roll (the player's car: no pick from the list)
    s.value();  // the ram roll
    const float decision = s.value();
    float chance = c.chance;
    if (chance == -1.0f) chance = decision;
    if (chance == -2.0f) chance = std::nextafter(decision, -1.0f);
    ai.driver->aiConfig = Brain(c.timer, chance, 0.0f, 1.0f, 0.0f);

    w.Step();
    const float start = ChaseOf(ai.driver)->lastDecisionTimestamp;
    float fledAt = -1.0f;
    // Up to just past the first decision: later rolls are other numbers.
    const int frames = static_cast<int>((c.timer + 0.1f) / 0.02f);
    for (int frame = 0; frame < frames && fledAt < 0.0f; ++frame) {
        w.Step();
        if (FleeOf(ai.driver)) fledAt = Time::time();
    }
    if (!c.flees) {
        EXPECT_LT(fledAt, 0.0f);
        ASSERT_NE(ChaseOf(ai.driver), nullptr);
        return;
    }
    ASSERT_GT(fledAt, 0.0f);
    EXPECT_GE(fledAt - start, c.timer - 1e-4f);
    EXPECT_LE(fledAt - start, c.timer + 0.02f + 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Table, ChaseStop,
                         ::testing::Values(StopCase{0.5f, 1.0f, true}, StopCase{1.0f, 1.0f, true},
                                           StopCase{2.5f, 1.0f, true}, StopCase{1.0f, -1.0f, true},
                                           StopCase{0.5f, -2.0f, false}, StopCase{0.5f, 0.0f, false}));

// ---------------------------------------------------------------------------------------------------
// Ram then flee.

class RamThenFlee : public AIDriverTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RamThenFlee, ARamReportedByTheOwnCarEndsOnlyARammingChase) {
    const bool crashing = GetParam();
    AITestWorld w{false};
    w.AddFleePoint(80.0f, 80.0f);
    Car player = w.SpawnParkedCar(0.0f, 40.0f, 0.0f, true);
    AITestCar ai = w.SpawnAICar(0.0f, 0.0f, 0.0f, 0, Brain(1000.0f, 0.0f, crashing ? 1.0f : 0.0f, 1.0f, 0.0f));
    w.Step(2);
    ASSERT_NE(ChaseOf(ai.driver), nullptr);
    ASSERT_EQ(ChaseOf(ai.driver)->isCrashing, crashing);
    CollisionDamage ram;
    ram.damage = 10.0f;
    ai.car.generator->DamageGeneratedEvent.Invoke(ram, player.receiver.Get());
    EXPECT_NE(ChaseOf(ai.driver), nullptr);  // nothing happens before the evaluation
    w.Step();
    EXPECT_EQ(FleeOf(ai.driver) != nullptr, crashing);
}

INSTANTIATE_TEST_SUITE_P(Crashing, RamThenFlee, ::testing::Bool());

TEST_F(AIDriverTest, ARammerDrivesIntoItsVictimAndFleesAfterTheFirstHit) {
    AITestWorld w;
    Transform* point = w.AddFleePoint(-80.0f, -80.0f);
    Car player = w.SpawnParkedCar(0.0f, 30.0f, 90.0f, true);
    AITestCar ai = w.SpawnAICar(0.0f, 0.0f, 0.0f, 0, Brain(1000.0f, 0.0f, 1.0f, 1.0f, 0.0f));
    int rams = 0;
    bool chasingAtFirstRam = false;
    ai.car.generator->DamageGeneratedEvent.Add([&](CollisionDamage, CollisionDamageReceiver* victim) {
        if (rams++ == 0) chasingAtFirstRam = ChaseOf(ai.driver) && ChaseOf(ai.driver)->isCrashing && victim == player.receiver.Get();
    });
    int frame = 0;
    for (; frame < 300 && rams == 0; ++frame) w.Step();
    ASSERT_GT(rams, 0) << "never reached its victim";
    EXPECT_TRUE(chasingAtFirstRam);
    Flee* flee = FleeOf(ai.driver);
    ASSERT_NE(flee, nullptr);  // at the evaluation right after the ram
    EXPECT_EQ(flee->fleePoint.Get(), point);
    EXPECT_LT(player.unit->currentHP, player.unit->maxHP);
}

// ---------------------------------------------------------------------------------------------------
// Fleeing: at most seven seconds, and what happens on arrival.

TEST_F(AIDriverTest, AFlightThatNeverArrivesEndsJustAfterSevenSeconds) {
    AITestWorld w{false};  // the car stands: it never gets near its flee point
    w.AddFleePoint(80.0f, 80.0f);
    AITestCar ai = w.SpawnAICar(0.0f, 0.0f, 0.0f, 0, Brain(0.0f, 1.0f, 0.0f, 1.0f, 0.0f));
    w.Step();  // the first evaluation already flees
    Flee* flee = FleeOf(ai.driver);
    ASSERT_NE(flee, nullptr);
    const float began = Time::time();
    EXPECT_FLOAT_EQ(flee->fleeEndTimestamp, began + 7.0f);
    float endedAt = -1.0f;
    for (int frame = 0; frame < 400 && endedAt < 0.0f; ++frame) {
        w.Step();
        if (!FleeOf(ai.driver)) endedAt = Time::time();
        else ASSERT_EQ(FleeOf(ai.driver), flee);
    }
    ASSERT_NE(ChaseOf(ai.driver), nullptr);
    EXPECT_GT(endedAt - began, 7.0f - 1e-4f);
    EXPECT_LE(endedAt - began, 7.0f + 0.02f + 1e-4f);
}

struct ArrivalCase {
    const char* name;
    float stay;  // < 0: exactly the arrival roll (not below it: chases); -2: just above it (flees on)
    bool fleesOn;
};

class FleeArrival : public AIDriverTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(FleeArrival, WithinThreeUnitsRollsOnStayingInFlight) {
    const ArrivalCase& c = GetParam();
    AITestWorld w{false};
    w.AddFleePoint(2.0f, 2.0f);  // 2.8 units from where the car stands
    AITestCar ai = w.SpawnAICar(0.0f, 0.0f, 0.0f);
    RandomStream s = Peek();
    s.value();     // victim roll
    s.value();     // ram roll
    s.value();     // the first decision: flee
    s.Range(0, 1); // the flee point
    const float arrival = s.value();
    float stay = c.stay;
    if (stay == -1.0f) stay = arrival;
    if (stay == -2.0f) stay = JustAbove(arrival);
    ai.driver->aiConfig = Brain(0.0f, 1.0f, 0.0f, 1.0f, stay);

    w.Step();
    Flee* first = FleeOf(ai.driver);
    ASSERT_NE(first, nullptr);
    w.Step();  // arrived
    if (c.fleesOn) {
        Flee* next = FleeOf(ai.driver);
        ASSERT_NE(next, nullptr);
        EXPECT_NE(next, first);
        EXPECT_FLOAT_EQ(next->fleeEndTimestamp, Time::time() + 7.0f);
    } else {
        EXPECT_NE(ChaseOf(ai.driver), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Rolls, FleeArrival,
                         ::testing::Values(ArrivalCase{"NeverStays", 0.0f, false}, ArrivalCase{"AlwaysStays", 1.0f, true},
                                           ArrivalCase{"RollAtChanceChases", -1.0f, false},
                                           ArrivalCase{"RollBelowChanceFleesOn", -2.0f, true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(AIDriverTest, AFlightFarFromItsPointKeepsFleeing) {
    AITestWorld w{false};
    w.AddFleePoint(3.1f, 0.0f);  // just out of reach, and the car stands
    AITestCar ai = w.SpawnAICar(0.0f, 0.0f, 0.0f, 0, Brain(0.0f, 1.0f, 0.0f, 1.0f, 0.0f));
    w.Step();
    Flee* flee = FleeOf(ai.driver);
    ASSERT_NE(flee, nullptr);
    w.Step(100);
    EXPECT_EQ(FleeOf(ai.driver), flee);
}

TEST_F(AIDriverTest, WithoutFleePointsTheFlightEndsAtOnceAndTheCarChasesOn) {
    AITestWorld w{false};  // no flee points: an authoring error the registry reports once
    w.SpawnParkedCar(0.0f, 40.0f, 0.0f, true);
    AITestCar ai = w.SpawnAICar(0.0f, 0.0f, 0.0f, 0, Brain(0.0f, 1.0f, 0.0f, 1.0f, 0.0f));
    int flights = 0;
    for (int frame = 0; frame < 50; ++frame) {
        w.Step();
        if (FleeOf(ai.driver)) {
            ++flights;
            EXPECT_EQ(FleeOf(ai.driver)->fleePoint.Get(), nullptr);
        }
    }
    EXPECT_GT(flights, 10);
    EXPECT_EQ(Debug::Count(LogType::Error), 1u);
}

// ---------------------------------------------------------------------------------------------------
// The machine's life.

TEST_F(AIDriverTest, ADestroyedCarStopsItsMachineAndARespawnStartsAFreshChase) {
    AITestWorld w{false};
    Car player = w.SpawnParkedCar(0.0f, 40.0f, 0.0f, true);
    AITestCar ai = w.SpawnAICar(0.0f, 0.0f, 0.0f, 0, Brain(1000.0f, 0.0f, 0.0f, 1.0f, 0.0f));
    const std::size_t listenersBefore = ai.car.generator->DamageGeneratedEvent.ListenerCount();
    w.Step(3);
    ASSERT_NE(ChaseOf(ai.driver), nullptr);
    EXPECT_EQ(ai.car.generator->DamageGeneratedEvent.ListenerCount(), listenersBefore + 1);
    const RoutineHandle routine = ai.driver->activeState->stateRoutine;
    ASSERT_TRUE(Component::IsRoutineRunning(routine));

    CollisionDamage kill;
    kill.damage = 1000.0f;
    ai.car.receiver->TakeDamage(kill);
    EXPECT_EQ(ai.driver->activeState, nullptr);
    EXPECT_FALSE(Component::IsRoutineRunning(routine));
    EXPECT_EQ(ai.car.generator->DamageGeneratedEvent.ListenerCount(), listenersBefore);
    w.Step(60);
    EXPECT_EQ(ai.driver->activeState, nullptr);

    ai.car.unit->Respawn();
    ASSERT_NE(ChaseOf(ai.driver), nullptr);
    EXPECT_EQ(ChaseOf(ai.driver)->targetVehicle.Get(), player.unit.Get());
    w.Step(3);
    const RoutineHandle second = ai.driver->activeState->stateRoutine;
    EXPECT_TRUE(Component::IsRoutineRunning(second));

    // A respawn of a car that is still running replaces its machine rather than adding one.
    ai.car.unit->Respawn();
    EXPECT_FALSE(Component::IsRoutineRunning(second));
    EXPECT_TRUE(Component::IsRoutineRunning(ai.driver->activeState->stateRoutine));
    EXPECT_EQ(ai.car.generator->DamageGeneratedEvent.ListenerCount(), listenersBefore + 1);
}

TEST_F(AIDriverTest, AChaseSteersAtFullThrottleTowardItsVictim) {
    AITestWorld w{false};
    w.SpawnParkedCar(30.0f, 0.0f, 0.0f, true);  // to the right, path clear
    AITestCar ai = w.SpawnAICar(0.0f, 0.0f, 0.0f, 0, Brain(1000.0f, 0.0f, 0.0f, 1.0f, 0.0f));
    w.Step(3);
    // The controller holds a car still before the level starts, but the driver keeps asking.
    const glm::vec3 heading = glm::normalize(ai.car.controller->heading.targetValue);
    EXPECT_NEAR(heading.x, 1.0f, 1e-3f);
    EXPECT_EQ(ai.car.controller->throttle.targetValue, 1.0f);
}

}  // namespace
}  // namespace zemba
