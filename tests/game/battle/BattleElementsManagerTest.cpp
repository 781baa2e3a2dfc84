// The battle registry: who is in play (cars register when they start and again when they respawn,
// and drop out when destroyed), the player's car, random picks, pickups and flee points.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/vehicle/BattleElementsManager.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/PlayerVehicleDriver.h"
#include "game/vehicle/RepairCollectable.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {
namespace {

// Each test drives a live world and reads the registry back through its public queries. SetUp puts
// the registry in place before a test makes its cars, and a new car enters play only once a frame
// has run, so tests call world.Frame before they count. Cars leave through lethal damage or
// through destruction of their object, and come back through Respawn. InPlay turns the registry's
// handles into plain pointers, so that tests can compare the order of the cars as well as which
// ones are there.
class Registry : public ::testing::Test {
protected:
    // GameObject::Create is not handed a world, so this one has to exist before SetUp or a test
    // creates anything.
    World world;
    BattleElementsManager* registry = nullptr;

    void SetUp() override { registry = GameObject::Create("Battle")->AddComponent<BattleElementsManager>(); }

    // Initialize runs at once, but the car still waits for its first frame to join; a test that
    // skips the frame gets a car that is built but not in play.
    VehicleUnit* Car(const std::string& name, bool player = false) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<CollisionDamageReceiver>();
        auto* unit = go->AddComponent<VehicleUnit>();
        if (player) go->AddComponent<PlayerVehicleDriver>();
        unit->Initialize(100.0f);
        return unit;
    }
    static void Destroy(VehicleUnit* unit) {
        CollisionDamage hit;
        // Ten times the 100 hit points that Car gives, so one hit is enough.
        hit.damage = 1000.0f;
        unit->GetComponent<CollisionDamageReceiver>()->TakeDamage(hit);
    }
    std::vector<VehicleUnit*> InPlay() {
        std::vector<VehicleUnit*> out;
        for (const Ref<VehicleUnit>& r : registry->activeVehicles()) out.push_back(r.Get());
        return out;
    }
};

TEST_F(Registry, CarsJoinAtTheirStartOfPlayInOrder) {
    VehicleUnit* player = Car("Player", true);
    VehicleUnit* opponent = Car("Opponent");
    EXPECT_EQ(registry->GetActiveVehicleCount(), 0);  // not before their first frame
    world.Frame(0.02);
    EXPECT_EQ(InPlay(), (std::vector<VehicleUnit*>{player, opponent}));
    EXPECT_EQ(registry->GetPlayerVehicle(), player);
}

TEST_F(Registry, ADestroyedCarIsGoneWhenItsListenersAskAndComesBackLastOnRespawn) {
    VehicleUnit* player = Car("Player", true);
    VehicleUnit* a = Car("A");
    VehicleUnit* b = Car("B");
    world.Frame(0.02);
    std::vector<int> countsSeen;
    std::vector<VehicleUnit*> reported;
    // The count is sampled inside the event, not after it: with three cars in play, seeing 2
    // proves the wreck was removed before the listeners ran.
    registry->VehicleDestroyedEvent.Add([&](VehicleUnit* unit) {
        reported.push_back(unit);
        countsSeen.push_back(registry->GetActiveVehicleCount());
    });
    Destroy(player);
    EXPECT_EQ(reported, std::vector<VehicleUnit*>{player});
    EXPECT_EQ(countsSeen, std::vector<int>{2});
    EXPECT_EQ(registry->GetPlayerVehicle(), nullptr);  // while the player's car is a wreck
    Destroy(player);  // a wreck reports nothing more
    EXPECT_EQ(reported.size(), 1u);

    player->Respawn();
    // The order was player, a, b; the respawned car joins at the end instead of taking back its
    // old place.
    EXPECT_EQ(InPlay(), (std::vector<VehicleUnit*>{a, b, player}));
    EXPECT_EQ(registry->GetPlayerVehicle(), player);
    Destroy(player);  // followed again after the respawn
    EXPECT_EQ(reported.size(), 2u);
    EXPECT_EQ(InPlay(), (std::vector<VehicleUnit*>{a, b}));
}

TEST_F(Registry, ACarAlreadyInPlayIsCountedOnce) {
    VehicleUnit* a = Car("A");
    VehicleUnit* b = Car("B");
    world.Frame(0.02);
    a->Respawn();  // a respawn of a car that was never destroyed
    // Together with the respawn this is the second needless registration of the same car. The
    // single destroyed report below shows that neither one attached another listener.
    registry->RegisterVehicle(a);
    EXPECT_EQ(registry->GetActiveVehicleCount(), 2);
    int destroyed = 0;
    registry->VehicleDestroyedEvent.Add([&](VehicleUnit*) { ++destroyed; });
    Destroy(a);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(InPlay(), std::vector<VehicleUnit*>{b});
}

TEST_F(Registry, RandomPicksExcludeTheRequester) {
    VehicleUnit* player = Car("Player", true);
    world.Frame(0.02);
    EXPECT_EQ(registry->GetRandomVehicleExcluding(player), nullptr);  // alone in play
    VehicleUnit* opponent = Car("Opponent");
    world.Frame(0.02);
    // Repeated because a pick that ignored the requester could still return the opponent by luck
    // on a single try.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(registry->GetRandomVehicleExcluding(player), opponent);

    // A requester that is not in play (it has not started yet) picks among every car.
    VehicleUnit* stranger = Car("Stranger");
    std::set<VehicleUnit*> picked, any;
    // With two cars to choose from, 200 rounds make it practically certain that both turn up. No
    // frame runs after the stranger is made, so it must appear in neither set.
    for (int i = 0; i < 200; ++i) {
        picked.insert(registry->GetRandomVehicleExcluding(stranger));
        any.insert(registry->GetRandomVehicle());
    }
    EXPECT_EQ(picked, (std::set<VehicleUnit*>{player, opponent}));
    EXPECT_EQ(any, (std::set<VehicleUnit*>{player, opponent}));
}

TEST_F(Registry, ACarWhoseObjectIsDestroyedLeavesThePlay) {
    VehicleUnit* a = Car("A");
    Car("B");
    world.Frame(0.02);
    // This car is never damaged, so the registry has to notice the loss of the object itself
    // rather than a destroyed report.
    Object::Destroy(&a->gameObject());
    world.Frame(0.02);
    EXPECT_EQ(registry->GetActiveVehicleCount(), 1);
    EXPECT_NE(registry->GetRandomVehicle(), nullptr);
    // With one car left the result is null even though nobody is excluded, so null here does not
    // mean that the field is empty.
    EXPECT_EQ(registry->GetRandomVehicleExcluding(nullptr), nullptr);
}

TEST_F(Registry, PickupsJoinWhenTheyLandAndLeaveWhenTaken) {
    EXPECT_EQ(registry->GetRandomCollectable(), nullptr);
    auto* first = GameObject::Create("Pickup")->AddComponent<RepairCollectable>();
    auto* second = GameObject::Create("Pickup")->AddComponent<RepairCollectable>();
    world.Frame(0.02);
    EXPECT_EQ(registry->GetActiveCollectableCount(), 2);
    // Raising the event by hand stands for a car taking the pickup, so no vehicle or collision is
    // needed.
    first->CollectedEvent.Invoke(first);
    EXPECT_EQ(registry->GetActiveCollectableCount(), 1);
    EXPECT_EQ(registry->GetRandomCollectable(), second);
    first->CollectedEvent.Invoke(first);  // no longer followed
    EXPECT_EQ(registry->GetActiveCollectableCount(), 1);
}

TEST_F(Registry, FleePointsAreTheParentsChildren) {
    GameObject* parent = GameObject::Create("Flee Points");
    std::set<Transform*> points;
    for (int i = 0; i < 3; ++i) points.insert(&GameObject::Create("Point", &parent->transform())->transform());
    registry->fleePointsParent = &parent->transform();
    std::set<Transform*> picked;
    // A hundred picks among three points leave almost no chance of missing one. Comparing whole
    // sets also shows that the parent itself is never returned.
    for (int i = 0; i < 100; ++i) picked.insert(registry->GetRandomFleePoint());
    EXPECT_EQ(picked, points);
}

TEST_F(Registry, NoFleePointsIsLoggedOnceAndGivesNone) {
    // The error is expected, so it is kept off stderr, and the log is cleared so that the count
    // below starts from zero. The echo is switched back on at the end because the setting is not
    // tied to this test's world.
    Debug::SetEchoToStderr(false);
    Debug::Clear();
    registry->fleePointsParent = &GameObject::Create("Flee Points")->transform();
    EXPECT_EQ(registry->GetRandomFleePoint(), nullptr);
    EXPECT_EQ(registry->GetRandomFleePoint(), nullptr);
    EXPECT_EQ(Debug::Count(LogType::Error), 1u);
    Debug::SetEchoToStderr(true);
}

TEST_F(Registry, OnlyTheSceneRegistryListensAndNotAfterItIsGone) {
    // Made while the fixture's registry exists, so this second one must stay passive: instance()
    // still names the first.
    auto* stray = GameObject::Create("Second Battle")->AddComponent<BattleElementsManager>();
    EXPECT_TRUE(stray->IsStray());
    VehicleUnit* a = Car("A");
    world.Frame(0.02);
    EXPECT_EQ(registry->GetActiveVehicleCount(), 1);
    EXPECT_EQ(BattleElementsManager::instance(), registry);

    Object::Destroy(&registry->gameObject());
    world.Frame(0.02);
    // The registration event is static and outlives any registry, so a listener left on it would
    // be called for a registry that no longer exists.
    EXPECT_EQ(VehicleUnit::RegistrationRequestedEvent.ListenerCount(), 0u);
    EXPECT_EQ(a->VehicleUnitDestroyedEvent.ListenerCount(), 0u);
    Destroy(a);  // nothing left that listens
    // A wreck and a newly started car use both events once more; the test passes if the frame
    // completes without a registry.
    Car("B");
    world.Frame(0.02);
}

}  // namespace
}  // namespace zemba
