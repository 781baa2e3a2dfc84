// The battle's registry, one per arena scene: the cars still in play (in order of registration), the
// repair pickups lying in the arena and the arena's flee points. Cars register at their start of play
// and again when they respawn, pickups when they land (both through their static registration
// events, which the registry listens to while it exists); the registry follows their destruction and
// collection through their own events and tells the battle flow when a car is destroyed.
//
// Decisions:
// - Registering a car that is already in play changes nothing: a car is counted once, so the battle
//   flow's count of cars in play can reach the end of the battle.
// - A car or pickup whose scene object is destroyed without its event is dropped from the lists when
//   they are next read.
// - A flee-point parent without children is an authoring error: it is logged once and no point is
//   returned.
#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/framework/MonoSingleton.h"

namespace zemba {

class RepairCollectable;
class Transform;
class VehicleUnit;

class BattleElementsManager : public MonoSingleton<BattleElementsManager> {
public:
    static constexpr int TEMP_LIST_CAPACITY = 10;

    // After a registered car is destroyed and dropped from the list (so listeners count without it).
    Event<VehicleUnit*> VehicleDestroyedEvent;

    Ref<Transform> fleePointsParent;  // authored: its children are the arena's flee points

    void RegisterVehicle(VehicleUnit* unit);
    void RegisterCollectable(RepairCollectable* pickup);

    // A random car in play other than `requester`; none when fewer than two cars are in play.
    VehicleUnit* GetRandomVehicleExcluding(const VehicleUnit* requester);
    // The first car in play whose object carries the player's driver; none while it is destroyed.
    VehicleUnit* GetPlayerVehicle();
    Transform* GetRandomFleePoint();
    int GetActiveVehicleCount();
    VehicleUnit* GetRandomVehicle();
    RepairCollectable* GetRandomCollectable();
    int GetActiveCollectableCount();

    // Cars in play in order of registration.
    const std::vector<Ref<VehicleUnit>>& activeVehicles();

    void Awake() override;
    void OnDestroy() override;

private:
    void OnVehicleDestroyed(VehicleUnit* unit);
    void OnCollected(RepairCollectable* pickup);
    void DropGone();

    std::vector<Ref<VehicleUnit>> vehicles;
    std::vector<Ref<RepairCollectable>> collectables;
    std::vector<VehicleUnit*> tempList;
    bool listening = false;
    bool fleePointsReported = false;
};

}  // namespace zemba
