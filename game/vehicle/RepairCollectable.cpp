/*
 * Carries a repair pickup from launch to collection. Everything turns on blockCollection: Awake
 * sets it, the action Eject schedules clears it, and Collect sets it again.
 */
#include "game/vehicle/RepairCollectable.h"

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/random/Random.h"
#include "game/framework/ZembaMiscExtensions.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {

namespace {
constexpr const char* ACTIVATE = "Activate";
}

void RepairCollectable::Awake() {
    rb = GetComponent<Rigidbody>();
    blockCollection = true;
    // Eject schedules this action by name, so it has to be registered before the launch.
    RegisterInvokable(ACTIVATE, [this] { blockCollection = false; });
}

void RepairCollectable::Start() { RegistrationRequestedEvent.Invoke(this); }

void RepairCollectable::Update() {
    // Scaling by the frame time keeps the spin at one turn per second at any frame rate.
    if (Transform* m = mesh.Get()) m->Rotate(Math::WORLD_UP, SPIN_SPEED * Time::deltaTime());
}

void RepairCollectable::Eject() {
    const glm::vec3 euler(Random::Range(-EJECT_CONE, EJECT_CONE), Random::Range(-EJECT_CONE, EJECT_CONE),
                          Random::Range(-EJECT_CONE, EJECT_CONE));
    const glm::vec3 direction = Math::EulerToQuat(euler) * Math::WORLD_UP;
    if (rb) rb->AddForce(direction * ejectForce, ForceMode::Acceleration);
    Invoke(ACTIVATE, ACTIVATION_DELAY);
}

bool RepairCollectable::CanBeCollectedBy(const VehicleUnit& unit) const {
    // The full-health test is approximate because repaired hit points are floats and may land a
    // rounding error away from maxHP.
    return !blockCollection && unit.IsValid() && !unit.blockRepairs && !Math::Approximately(unit.currentHP, unit.maxHP);
}

void RepairCollectable::OnTriggerEnter(Collider& other) {
    VehicleUnit* unit = nullptr;
    if (!ZembaMiscExtensions::TryGetRigidbodyComponent(&other, unit) || !CanBeCollectedBy(*unit)) return;
    Collect(*unit);
}

void RepairCollectable::Collect(VehicleUnit& unit) {
    unit.RepairVehicle(repairRatio);
    // Blocked before the event and Destroy: objects go only at the end of a frame, so a second car
    // touching the pickup until then must be refused.
    blockCollection = true;
    CollectedEvent.Invoke(this);
    // The effect is a separate object placed at the pickup's position, so it can outlast the
    // pickup destroyed next.
    if (collectionEffect) Instantiate(collectionEffect, transform().position(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    Destroy(&gameObject());
}

}  // namespace zemba
