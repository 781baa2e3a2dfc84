// Ramming: turns the start of a collision with another damageable body into a hit whose size comes
// from this car's speed just before the impact and how squarely it struck. Both cars of a crash run
// this on their own, so each damages the other by its own speed.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Curve.h"
#include "engine/physics/Collision.h"
#include "game/vehicle/CollisionDamage.h"

namespace zemba {

class CollisionDamageReceiver;
class Rigidbody;

class CollisionDamageGenerator : public Component, public ICollisionHandler {
public:
    // The hit as generated (before the victim's armour) and the victim.
    Event<CollisionDamage, CollisionDamageReceiver*> DamageGeneratedEvent;

    // ---- authored ----
    float maxDamage = 30.0f;             // damage of a perfect hit
    float speedUpperLimit = 25.0f;       // units/s where the speed factor saturates
    float minimumImpactDirection = 0.2f; // squareness below which a hit is a pure graze, 0..1
    float minimumImpactSpeed = 3.0f;     // units/s
    float directionWeight = 0.3f;        // the two weights add up to 1
    float speedWeight = 0.7f;
    AnimationCurve speedCurve = AnimationCurve::Linear(0, 0, 1, 1);
    AnimationCurve directionCurve = AnimationCurve::Linear(0, 0, 1, 1);
    AnimationCurve finalCurve = AnimationCurve::Linear(0, 0, 1, 1);

    // ---- run time ----
    glm::vec3 lastVelocity{0.0f};  // the body's velocity at the start of the current step
    Rigidbody* rb = nullptr;
    // Rammed in the current step. Compared, never followed, and emptied at the start of every step;
    // objects go only at the end of a frame, so no entry outlives its receiver into a comparison.
    std::vector<CollisionDamageReceiver*> damagedReceivers;

    void Awake() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& collision) override;
};

}  // namespace zemba
