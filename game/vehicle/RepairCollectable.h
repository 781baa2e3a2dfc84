// A repair pickup lying in the arena: thrown out of a damaged car (CollectableEjector), it becomes
// collectable ACTIVATION_DELAY seconds after its launch and heals the first living car that touches
// it by repairRatio of that car's maxHP. Its template (game/car/CarEffectTemplates.h, "RepairPickup")
// carries a rigid body, a solid collider that lands on the arena and a trigger volume that meets cars.
//
// This is the pickup's seam with the battle registry: like a car, a pickup asks to be registered
// through the static RegistrationRequestedEvent before its first frame (the registry listens while it
// exists), and says through CollectedEvent when it is taken, so the registry drops it.
//
// Collection: a car is refused while the pickup is still blocked, when no VehicleUnit is behind the
// collider, when it is a wreck, when its repairs are blocked, and when it is already at full health
// (currentHP approximately maxHP): a full car would gain nothing and use the pickup up.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collision.h"

namespace zemba {

class Rigidbody;
class Transform;
class VehicleUnit;

class RepairCollectable : public Component, public ITriggerHandler {
public:
    static constexpr float ACTIVATION_DELAY = 2.0f;  // seconds of game time from the launch
    static constexpr float SPIN_SPEED = 360.0f;      // degrees per second about the mesh's up axis
    static constexpr float EJECT_CONE = 30.0f;       // degrees: the launch leans up to this far off up

    static inline Event<RepairCollectable*> RegistrationRequestedEvent;

    Event<RepairCollectable*> CollectedEvent;

    // ---- authored ----
    float ejectForce = 400.0f;   // launch acceleration (mass ignored) for one physics step
    float repairRatio = 0.2f;    // of the collecting car's maxHP
    Prefab collectionEffect;     // a copy plays where the pickup is taken; it removes itself
    Ref<Transform> mesh;         // the visible model, spun for show

    bool blockCollection = true;  // until ACTIVATION_DELAY after Eject, and again once taken
    Rigidbody* rb = nullptr;      // on the same object

    // Launches the pickup up, leaning randomly up to EJECT_CONE off world up, and arms it
    // ACTIVATION_DELAY later.
    void Eject();
    // Whether this car would take the pickup now (every refusal above).
    bool CanBeCollectedBy(const VehicleUnit& unit) const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

private:
    void Collect(VehicleUnit& unit);
};

}  // namespace zemba
