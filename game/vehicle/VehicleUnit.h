// A car's hit points: takes the receiver's hits, announces damage, repair, destruction and respawn,
// and plays the destruction explosion. Alive while currentHP > 0.
//
// The battle registry's seam: a unit asks to be registered through RegistrationRequestedEvent, a
// static event, before its first frame and again on respawn. The registry subscribes to it while it
// exists (and unsubscribes when it goes); with no registry in the scene nothing listens and nothing
// happens.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "game/vehicle/CollisionDamage.h"

namespace zemba {

class CollisionDamageReceiver;
class Rigidbody;

class VehicleUnit : public Component {
public:
    static inline Event<VehicleUnit*> RegistrationRequestedEvent;

    Event<VehicleUnit*, CollisionDamage> VehicleUnitDamagedEvent;
    Event<VehicleUnit*, float> VehicleUnitRepairedEvent;  // the unclamped health change
    Event<VehicleUnit*> VehicleUnitDestroyedEvent;
    Event<VehicleUnit*> VehicleUnitRespawnedEvent;

    float maxHP = 100.0f;
    float currentHP = 100.0f;
    bool blockRepairs = false;  // authored
    bool blockDamage = false;   // set by the voxel repairer during its animation
    Prefab explosionFX;         // authored; its copy plays itself and is not pooled

    Rigidbody* rb = nullptr;
    CollisionDamageReceiver* damageReceiver = nullptr;

    void Initialize(float maxHealth);
    void RepairVehicle(float ratio);
    void Respawn();
    bool IsValid() const { return currentHP > 0.0f; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnHit(CollisionDamage damageArgs);
};

}  // namespace zemba
