/*
 * Keeps the lists of cars and repair pickups in play by listening to events. Static registration
 * events add an entry and subscribe to that object's own destroyed or collected event, which later
 * removes the entry and the subscription. Queries first drop entries whose object has gone, then
 * count or draw from what is left. A destroyed car is passed on through VehicleDestroyedEvent once
 * it is off the list.
 */
#include "game/vehicle/BattleElementsManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/random/Random.h"
#include "game/framework/ZembaListExtensions.h"
#include "game/vehicle/PlayerVehicleDriver.h"
#include "game/vehicle/RepairCollectable.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {

void BattleElementsManager::Awake() {
    MonoSingleton::Awake();
    // A stray instance leaves before subscribing, so listening stays false and its OnDestroy has
    // nothing to undo.
    if (IsStray()) return;
    vehicles.clear();
    collectables.clear();
    tempList.reserve(TEMP_LIST_CAPACITY);
    VehicleUnit::RegistrationRequestedEvent.Add(this, &BattleElementsManager::RegisterVehicle);
    RepairCollectable::RegistrationRequestedEvent.Add(this, &BattleElementsManager::RegisterCollectable);
    listening = true;
}

void BattleElementsManager::OnDestroy() {
    if (!listening) return;
    VehicleUnit::RegistrationRequestedEvent.Remove(this, &BattleElementsManager::RegisterVehicle);
    RepairCollectable::RegistrationRequestedEvent.Remove(this, &BattleElementsManager::RegisterCollectable);
    // Cars and pickups can outlive the registry, and their events must not call into it
    // afterwards.
    for (const Ref<VehicleUnit>& ref : vehicles)
        if (VehicleUnit* unit = ref.Get()) unit->VehicleUnitDestroyedEvent.Remove(this, &BattleElementsManager::OnVehicleDestroyed);
    for (const Ref<RepairCollectable>& ref : collectables)
        if (RepairCollectable* pickup = ref.Get()) pickup->CollectedEvent.Remove(this, &BattleElementsManager::OnCollected);
    vehicles.clear();
    collectables.clear();
    listening = false;
}

void BattleElementsManager::DropGone() {
    std::erase_if(vehicles, [](const Ref<VehicleUnit>& r) { return !r; });
    std::erase_if(collectables, [](const Ref<RepairCollectable>& r) { return !r; });
}

void BattleElementsManager::RegisterVehicle(VehicleUnit* unit) {
    // A second entry would also mean a second subscription, and so a second call for one
    // destruction.
    if (!unit || std::find(vehicles.begin(), vehicles.end(), unit) != vehicles.end()) return;
    vehicles.emplace_back(unit);
    unit->VehicleUnitDestroyedEvent.Add(this, &BattleElementsManager::OnVehicleDestroyed);
}

void BattleElementsManager::RegisterCollectable(RepairCollectable* pickup) {
    if (!pickup || std::find(collectables.begin(), collectables.end(), pickup) != collectables.end()) return;
    collectables.emplace_back(pickup);
    pickup->CollectedEvent.Add(this, &BattleElementsManager::OnCollected);
}

void BattleElementsManager::OnVehicleDestroyed(VehicleUnit* unit) {
    // A respawned car registers again and is subscribed anew; dropping the subscription here keeps
    // it at one.
    unit->VehicleUnitDestroyedEvent.Remove(this, &BattleElementsManager::OnVehicleDestroyed);
    // Erasing keeps the remaining cars in order of registration.
    if (auto it = std::find(vehicles.begin(), vehicles.end(), unit); it != vehicles.end()) vehicles.erase(it);
    VehicleDestroyedEvent.Invoke(unit);
}

void BattleElementsManager::OnCollected(RepairCollectable* pickup) {
    pickup->CollectedEvent.Remove(this, &BattleElementsManager::OnCollected);
    if (auto it = std::find(collectables.begin(), collectables.end(), pickup); it != collectables.end()) collectables.erase(it);
}

// Hands out the live list, not a copy: a car registered or destroyed while a caller loops over it
// invalidates the loop's iterators.
const std::vector<Ref<VehicleUnit>>& BattleElementsManager::activeVehicles() {
    DropGone();
    return vehicles;
}

VehicleUnit* BattleElementsManager::GetRandomVehicleExcluding(const VehicleUnit* requester) {
    DropGone();
    // With a single car left the answer is none, even if that car is not the requester.
    if (vehicles.size() < 2) return nullptr;
    // The scratch list is a member so that its storage, reserved in Awake, is reused; up to
    // TEMP_LIST_CAPACITY candidates fit without allocating.
    tempList.clear();
    for (const Ref<VehicleUnit>& ref : vehicles)
        if (ref.Get() != requester) tempList.push_back(ref.Get());
    VehicleUnit* picked = nullptr;
    ZembaListExtensions::TryGetRandom(tempList, picked);
    return picked;
}

VehicleUnit* BattleElementsManager::GetPlayerVehicle() {
    DropGone();
    // The Refs can be followed without a null check because DropGone has just removed the empty
    // ones.
    for (const Ref<VehicleUnit>& ref : vehicles)
        if (ref->gameObject().HasComponent<PlayerVehicleDriver>()) return ref.Get();
    return nullptr;
}

Transform* BattleElementsManager::GetRandomFleePoint() {
    Transform* parent = fleePointsParent.Get();
    const int count = parent ? parent->childCount() : 0;
    if (count == 0) {
        // Drivers ask again with each new flight, so without the flag the same error would fill
        // the log. The null return sends a fleeing car back to chasing.
        if (!fleePointsReported)
            Debug::LogError("BattleElementsManager on '" + gameObject().name() + "': no flee points (fleePointsParent " +
                            (parent ? "has no children" : "is not set") + ").");
        fleePointsReported = true;
        return nullptr;
    }
    return parent->GetChild(Random::Range(0, count));
}

int BattleElementsManager::GetActiveVehicleCount() {
    DropGone();
    return static_cast<int>(vehicles.size());
}

VehicleUnit* BattleElementsManager::GetRandomVehicle() {
    DropGone();
    Ref<VehicleUnit> picked;
    ZembaListExtensions::TryGetRandom(vehicles, picked);
    return picked.Get();
}

RepairCollectable* BattleElementsManager::GetRandomCollectable() {
    // Without this the draw could land on a pickup that no longer exists and return none while
    // others still lie in the arena.
    DropGone();
    Ref<RepairCollectable> picked;
    ZembaListExtensions::TryGetRandom(collectables, picked);
    return picked.Get();
}

int BattleElementsManager::GetActiveCollectableCount() {
    DropGone();
    return static_cast<int>(collectables.size());
}

}  // namespace zemba
