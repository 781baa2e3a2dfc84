/*
 * Hits from the collision receiver lower the hit points and are then passed on as events, damage
 * first and destruction after it if nothing is left. Repair works only on a living car; Respawn is
 * what refills a dead one and registers it again.
 */
#include "game/vehicle/VehicleUnit.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/CollisionDamageReceiver.h"

namespace zemba {

void VehicleUnit::Awake() {
    rb = GetComponent<Rigidbody>();
    damageReceiver = GetComponent<CollisionDamageReceiver>();
    if (damageReceiver) damageReceiver->CollisionEvent.Add(this, &VehicleUnit::OnHit);
}

void VehicleUnit::Start() { RegistrationRequestedEvent.Invoke(this); }

void VehicleUnit::OnDestroy() {
    if (damageReceiver) damageReceiver->CollisionEvent.Remove(this, &VehicleUnit::OnHit);
}

void VehicleUnit::Initialize(float maxHealth) {
    maxHP = maxHealth;
    currentHP = maxHealth;
}

void VehicleUnit::OnHit(CollisionDamage damageArgs) {
    // Written so that a NaN currentHP counts as dead; a NaN or infinite damage would otherwise
    // spoil the hit points.
    if (!(currentHP > 0.0f) || blockDamage || !std::isfinite(damageArgs.damage)) return;
    currentHP = std::max(0.0f, currentHP - damageArgs.damage);
    VehicleUnitDamagedEvent.Invoke(this, damageArgs);
    // Read again: a handler may have changed it.
    if (currentHP > 0.0f) return;
    if (explosionFX) Instantiate(explosionFX, transform().position() + Math::WORLD_UP, glm::quat(1, 0, 0, 0));
    VehicleUnitDestroyedEvent.Invoke(this);
}

void VehicleUnit::RepairVehicle(float ratio) {
    if (!(currentHP > 0.0f) || blockRepairs) return;
    const float healthChange = maxHP * ratio;
    // At 90 of 100, a ratio of 0.25 ends at 100 while the event reports 25.
    currentHP = std::min(currentHP + healthChange, maxHP);
    VehicleUnitRepairedEvent.Invoke(this, healthChange);
}

void VehicleUnit::Respawn() {
    currentHP = maxHP;
    RegistrationRequestedEvent.Invoke(this);
    VehicleUnitRespawnedEvent.Invoke(this);
}

}  // namespace zemba
