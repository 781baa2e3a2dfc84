// On every opponent's car: from its start of play the car has an edge arrow (TargetTrackerManager) and
// counts on the foe counter (FoeCounterDisplayer); its arrow goes when the car is destroyed. Either
// manager missing from the scene is skipped.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zemba {

class GameObject;
class Transform;
class VehicleUnit;

class EnemyVehicleTracker : public Component {
public:
    Ref<VehicleUnit> unit;  // the car's, among the tracker's object and its ancestors

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Transform* CarNode() const;
    void OnDestroyed(VehicleUnit*);
};

// The tracker of the opponent's car `carRoot`, added unless the car already has one. The arena
// set-up calls it for every opponent it spawns, so an opponent's template need not carry one.
EnemyVehicleTracker* AddEnemyVehicleTracker(GameObject& carRoot);

}  // namespace zemba
