/*
 * Listens to the damage event of the VehicleUnit on its own object from Awake to OnDestroy and
 * passes each hit to DamageDisplayer; a hit goes unshown when there is no display.
 */
#include "game/battle/PlayerDamageDisplayer.h"

#include "game/battle/DamageDisplayer.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {

void PlayerDamageDisplayer::Awake() {
    unit = GetComponent<VehicleUnit>();
    if (VehicleUnit* u = unit.Get()) u->VehicleUnitDamagedEvent.Add(this, &PlayerDamageDisplayer::OnDamaged);
}

void PlayerDamageDisplayer::OnDestroy() {
    // Null when the unit went first, and then there is nothing left to unsubscribe from.
    if (VehicleUnit* u = unit.Get()) u->VehicleUnitDamagedEvent.Remove(this, &PlayerDamageDisplayer::OnDamaged);
}

void PlayerDamageDisplayer::OnDamaged(VehicleUnit*, CollisionDamage damageArgs) {
    if (DamageDisplayer* display = DamageDisplayer::instance())
        display->ShowDamage(damageArgs, transform().position(), DamageDisplayer::ColorPreset::Red);
}

}  // namespace zemba
