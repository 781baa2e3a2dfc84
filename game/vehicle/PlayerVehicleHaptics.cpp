/*
 * Plays vibration pulses when the car's receiver reports a hit or its unit a repair. Awake
 * subscribes to whichever of the two components it finds, and OnDestroy removes those listeners by
 * their ids.
 */
#include "game/vehicle/PlayerVehicleHaptics.h"

#include "engine/haptics/Haptics.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {

void PlayerVehicleHaptics::Awake() {
    damageReceiver = GetComponent<CollisionDamageReceiver>();
    unit = GetComponent<VehicleUnit>();
    if (damageReceiver) collisionListener = damageReceiver->CollisionEvent.Add(this, &PlayerVehicleHaptics::OnCollision);
    if (unit) repairListener = unit->VehicleUnitRepairedEvent.Add(this, &PlayerVehicleHaptics::OnRepaired);
}

void PlayerVehicleHaptics::OnDestroy() {
    if (damageReceiver) damageReceiver->CollisionEvent.Remove(collisionListener);
    if (unit) unit->VehicleUnitRepairedEvent.Remove(repairListener);
}

void PlayerVehicleHaptics::OnCollision(CollisionDamage damage) {
    // The source can be null and the shared check unset; calling an empty std::function would
    // throw, so both are tested first.
    if (const GameObject* source = damage.source.Get(); source && isBreakableScenery && isBreakableScenery(*source))
        Haptics::PlayImpact(HapticImpact::Medium);
    // Deliberately no else: a scenery hit with applyForce plays medium, then light.
    if (damage.applyForce) Haptics::PlayImpact(HapticImpact::Light);
}

void PlayerVehicleHaptics::OnRepaired(VehicleUnit*, float) { Haptics::PlayImpact(HapticImpact::Medium); }

}  // namespace zemba
