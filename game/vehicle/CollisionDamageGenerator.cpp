/*
 * Turns the first contact with a receiver in a physics step into a hit, from the velocity
 * FixedUpdate saved and the angle of the contact. FixedUpdate has to run before the step's
 * collision callbacks, which rely on that velocity and on the emptied list. The victim's listeners
 * get a copy reduced by armour, then DamageGeneratedEvent reports the full hit.
 */
#include "game/vehicle/CollisionDamageGenerator.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "game/framework/ZembaMiscExtensions.h"
#include "game/vehicle/CollisionDamageReceiver.h"

namespace zemba {

void CollisionDamageGenerator::Awake() {
    rb = GetComponent<Rigidbody>();
    damagedReceivers.reserve(10);
}

void CollisionDamageGenerator::FixedUpdate() {
    lastVelocity = rb ? rb->velocity() : glm::vec3(0.0f);
    damagedReceivers.clear();
}

void CollisionDamageGenerator::OnCollisionEnter(const Collision& collision) {
    CollisionDamageReceiver* receiver = nullptr;
    if (!ZembaMiscExtensions::TryGetRigidbodyComponent(collision.collider, receiver)) return;
    if (std::find(damagedReceivers.begin(), damagedReceivers.end(), receiver) != damagedReceivers.end()) return;
    // From here on this receiver cannot be rammed again this step, even when this contact does nothing.
    damagedReceivers.push_back(receiver);

    const float speed = glm::length(lastVelocity);
    // Zero speed is refused even when the minimum is 0, because the direction below divides by it.
    if (speed < minimumImpactSpeed || speed <= 0.0f || collision.contactCount == 0) return;
    const ContactPoint& contact = collision.GetContact(0);
    const glm::vec3 d = lastVelocity / speed;

    // Straight into a surface n·d = −1 (squareness 1); sliding along it 0.5; moving away 0.
    const float graze = 1.0f - minimumImpactDirection;
    // Rescales squareness so that minimumImpactDirection becomes 0 and a head-on hit 1. With 0.2,
    // graze is 0.8: sliding gives (−0.5 + 0.8) / 0.8 = 0.375, and moving away gives −0.25, which
    // the clamp lifts to 0.
    float x = graze > 0.0f ? ((glm::dot(contact.normal, d) + 1.0f) * -0.5f + graze) / graze : 0.0f;
    x = Math::Clamp01(x);
    const float direction = directionCurve.Evaluate(x);
    const float speedFactor = speedUpperLimit > 0.0f ? speedCurve.Evaluate(Math::Clamp01(speed / speedUpperLimit)) : 1.0f;
    // Direction multiplies both terms, so speed cannot rescue a pure graze. With the default
    // values, direction 0.5 at 12.5 units/s gives 0.15 + 0.175 = 0.325, or 9.75 damage.
    const float t = direction * directionWeight + direction * speedFactor * speedWeight;

    CollisionDamage hit;
    hit.applyForce = false;
    hit.showIndicator = false;
    hit.damage = maxDamage * Math::Clamp01(finalCurve.Evaluate(t));
    hit.point = contact.point;
    hit.direction = d;
    hit.source = &gameObject();

    if (receiver->CollisionEvent.HasListeners()) {
        CollisionDamage reduced = hit;
        reduced.damage = receiver->ReduceByArmor(hit.damage);
        receiver->CollisionEvent.Invoke(reduced);
    }
    DamageGeneratedEvent.Invoke(hit, receiver);
}

}  // namespace zemba
