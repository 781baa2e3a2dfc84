// Sheds repair pickups from a damaged car: every time the car has lost ejectThreshold hit points
// since the last pickup (or since its start), one pickup is thrown out of it. One hit ejects at most
// one pickup, however much it took; repairs do not move the mark, so hit points won back must be lost
// again before the next pickup, and the killing hit can eject one too.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/vehicle/CollisionDamage.h"

namespace zemba {

class VehicleUnit;

class CollectableEjector : public Component {
public:
    static constexpr float SPAWN_HEIGHT = 1.0f;  // world units above the car's position

    // ---- authored ----
    float ejectThreshold = 30.0f;  // hit points lost between two pickups
    Prefab repairCollectable;      // its root carries a RepairCollectable

    float previousHP = 0.0f;       // the car's hit points at the last ejection (or at the start)
    VehicleUnit* unit = nullptr;   // on the same object

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnDamaged(VehicleUnit* damaged, CollisionDamage damageArgs);
};

// Adds a CollectableEjector to a car's root (the object with its VehicleUnit), its threshold from
// content/tuning/pickups.json and its pickup from `repairCollectable` (the "RepairPickup" template of
// game/car/CarEffectTemplates.h). Called by the car templates while they build the tree.
CollectableEjector* AddCollectableEjector(GameObject& root, Prefab repairCollectable);

}  // namespace zemba
