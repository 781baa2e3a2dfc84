/*
 * Lets a part of the car leave the hierarchy and come back, driven by two vehicle events. Awake
 * records the parent and local pose while the part is still attached, and the respawn handler
 * relies on that record. Destruction hands the part to physics; respawning takes it back before
 * two tweens move it home.
 */
#include "game/voxel/CarSkeletonEjector.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/random/Random.h"
#include "engine/tween/TweenEngine.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {

void CarSkeletonEjector::Awake() {
    parentAtCreation = transform().parent();
    localPos = transform().localPosition();
    localRot = transform().localRotation();
    // Found through the parents, so the lookup has to happen while the part still hangs under the
    // car.
    vehicleUnit = GetComponentInParent<VehicleUnit>(true);
    rb = GetComponent<Rigidbody>();
    if (VehicleUnit* u = vehicleUnit.Get()) {
        u->VehicleUnitDestroyedEvent.Add(this, &CarSkeletonEjector::OnDestroyed);
        u->VehicleUnitRespawnedEvent.Add(this, &CarSkeletonEjector::OnRespawned);
    }
}

void CarSkeletonEjector::OnDestroy() {
    // The part can lie outside the car's tree, so the unit may already be gone here.
    if (VehicleUnit* u = vehicleUnit.Get()) {
        u->VehicleUnitDestroyedEvent.Remove(this, &CarSkeletonEjector::OnDestroyed);
        u->VehicleUnitRespawnedEvent.Remove(this, &CarSkeletonEjector::OnRespawned);
    }
}

void CarSkeletonEjector::OnDestroyed(VehicleUnit*) {
    transform().SetParent(nullptr, true);
    if (!rb) return;
    rb->interpolation = RigidbodyInterpolation::Interpolate;
    // A kinematic body does not respond to forces, so it turns dynamic before the two kicks.
    rb->SetKinematic(false);
    rb->AddForce(EJECT_ACCELERATION, ForceMode::Acceleration);
    rb->AddTorque(Random::insideUnitSphere() * EJECT_SPIN, ForceMode::Acceleration);
}

void CarSkeletonEjector::OnRespawned(VehicleUnit*) {
    // Back under the car where it is now, then home over the return; a car gone meanwhile leaves the
    // skeleton where it lies.
    Transform* parent = parentAtCreation.Get();
    if (!parent) return;
    Transform* self = &transform();
    self->SetParent(parent, true);
    if (rb) {
        rb->interpolation = RigidbodyInterpolation::None;
        // Kinematic again before the tweens start; otherwise the simulation would move the body
        // against them.
        rb->SetKinematic(true);
    }
    TweenEngine& tweens = World::Current().tweens();
    tweens.To<glm::vec3>(self, [self] { return self->localPosition(); }, [self](glm::vec3 p) { self->SetLocalPosition(p); },
                         localPos, RETURN_DURATION);
    tweens.To<glm::quat>(self, [self] { return self->localRotation(); }, [self](glm::quat q) { self->SetLocalRotation(q); },
                         localRot, RETURN_DURATION);
}

}  // namespace zemba
