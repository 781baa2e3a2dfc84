/*
 * Pushes the car's body when its receiver reports a hit, whose damage already has the armour's
 * share removed. OnHit gets the acceleration from PushFor and applies it at the hit point unless
 * it is zero.
 */
#include "game/vehicle/CollisionForceAdder.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/CollisionDamageReceiver.h"

namespace zemba {

void CollisionForceAdder::Awake() {
    rb = GetComponent<Rigidbody>();
    receiver = GetComponent<CollisionDamageReceiver>();
    if (receiver) receiver->CollisionEvent.Add(this, &CollisionForceAdder::OnHit);
}

void CollisionForceAdder::OnDestroy() {
    if (receiver) receiver->CollisionEvent.Remove(this, &CollisionForceAdder::OnHit);
}

glm::vec3 CollisionForceAdder::PushFor(const CollisionDamage& damageArgs) const {
    if (!damageArgs.applyForce) return glm::vec3(0.0f);
    // The clamp comes before the division, so u can pass 1 when minimumDamage > 0.
    const float range = 1.0f - minimumDamage;
    // With minimumDamage 0.1, damage 0.55 gives 0.45 / 0.9 = 0.5, and the default curve and limits
    // then give a push of 5 + 25 × 0.5 = 17.5.
    const float u = range > 0.0f ? Math::Clamp01(damageArgs.damage - minimumDamage) / range : 0.0f;
    const float s = Math::Clamp01(forceCurve.Evaluate(u));
    const glm::vec3 flat(damageArgs.direction.x, 0.0f, damageArgs.direction.z);
    const float len = glm::length(flat);
    // A nearly vertical hit has no usable horizontal direction, and dividing by its length would
    // blow up. The negated comparison also catches a NaN length.
    if (!(len > 1e-5f)) return glm::vec3(0.0f);
    return flat / len * (forceLimits.x + (forceLimits.y - forceLimits.x) * s);
}

void CollisionForceAdder::OnHit(CollisionDamage damageArgs) {
    if (!rb) return;
    const glm::vec3 push = PushFor(damageArgs);
    if (push == glm::vec3(0.0f)) return;
    rb->AddForceAtPosition(push, damageArgs.point, ForceMode::Acceleration);
}

}  // namespace zemba
