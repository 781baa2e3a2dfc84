/*
 * Listens for damage to the car and spawns a repair pickup once enough hit points are gone since a
 * stored mark. Awake subscribes, Start sets the first mark and OnDamaged moves it after a spawn.
 */
#include "game/vehicle/CollectableEjector.h"

#include <utility>

#include "engine/math/Math.h"
#include "game/vehicle/ArenaPickupTuning.h"
#include "game/vehicle/RepairCollectable.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {

void CollectableEjector::Awake() {
    unit = GetComponent<VehicleUnit>();
    if (unit) unit->VehicleUnitDamagedEvent.Add(this, &CollectableEjector::OnDamaged);
}

// Car assembly sets the hit points before the car's first frame.
void CollectableEjector::Start() {
    if (unit) previousHP = unit->currentHP;
}

void CollectableEjector::OnDestroy() {
    if (unit) unit->VehicleUnitDamagedEvent.Remove(this, &CollectableEjector::OnDamaged);
}

void CollectableEjector::OnDamaged(VehicleUnit* damaged, CollisionDamage) {
    // With threshold 30 and mark 100, a hit down to 75 returns here and leaves the mark alone, so
    // the next one, down to 65, counts as 35 and spawns.
    if (previousHP - damaged->currentHP < ejectThreshold || !repairCollectable) return;
    const glm::vec3 at = damaged->transform().position() + Math::WORLD_UP * SPAWN_HEIGHT;
    if (auto* pickup = Instantiate<RepairCollectable>(repairCollectable, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f))) pickup->Eject();
    // The mark becomes 65 in that example, not 70: the surplus of 5 is not carried over.
    previousHP = damaged->currentHP;
}

CollectableEjector* AddCollectableEjector(GameObject& root, Prefab repairCollectable) {
    auto ejector = std::make_unique<CollectableEjector>();
    ejector->ejectThreshold = ArenaPickupTuning::Get().collectableEjector.ejectThreshold;
    ejector->repairCollectable = std::move(repairCollectable);
    // The root takes ownership here, after the fields are filled in; the returned pointer owns
    // nothing.
    return static_cast<CollectableEjector*>(root.AddComponent(std::move(ejector)));
}

}  // namespace zemba
