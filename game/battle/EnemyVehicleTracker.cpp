/*
 * Ties an opponent's car to the arrow and foe-counter managers. Awake finds the car and subscribes
 * to its destroyed event, Start registers it with both managers, and the event later stops the
 * arrow; the counter listens to the car for itself.
 */
#include "game/battle/EnemyVehicleTracker.h"

#include "engine/core/GameObject.h"
#include "game/battle/FoeCounterDisplayer.h"
#include "game/battle/TargetTrackerManager.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {

void EnemyVehicleTracker::Awake() {
    unit = GetComponentInParent<VehicleUnit>(true);
    if (VehicleUnit* car = unit.Get()) car->VehicleUnitDestroyedEvent.Add(this, &EnemyVehicleTracker::OnDestroyed);
}

void EnemyVehicleTracker::Start() {
    if (TargetTrackerManager* trackers = TargetTrackerManager::instance()) trackers->StartTrackingTarget(CarNode());
    // The unit may be null here; RegisterFoe ignores that.
    if (FoeCounterDisplayer* counter = FoeCounterDisplayer::instance()) counter->RegisterFoe(unit.Get());
}

void EnemyVehicleTracker::OnDestroy() {
    if (VehicleUnit* car = unit.Get()) car->VehicleUnitDestroyedEvent.Remove(this, &EnemyVehicleTracker::OnDestroyed);
}

// Starting and stopping the arrow both go through here so that they name the same transform;
// without a unit it is the tracker's own.
Transform* EnemyVehicleTracker::CarNode() const {
    const VehicleUnit* car = unit.Get();
    return car ? &car->transform() : &transform();
}

void EnemyVehicleTracker::OnDestroyed(VehicleUnit*) {
    if (TargetTrackerManager* trackers = TargetTrackerManager::instance()) trackers->StopTrackingTarget(CarNode());
}

EnemyVehicleTracker* AddEnemyVehicleTracker(GameObject& carRoot) {
    if (auto* tracker = carRoot.GetComponent<EnemyVehicleTracker>()) return tracker;
    return carRoot.AddComponent<EnemyVehicleTracker>();
}

}  // namespace zemba
