// Push-back: a hit that asks for it shoves the car sideways along the hit's horizontal direction, as an
// acceleration at the hit point, harder for bigger hits.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/math/Curve.h"
#include "game/vehicle/CollisionDamage.h"

namespace zemba {

class CollisionDamageReceiver;
class Rigidbody;

class CollisionForceAdder : public Component {
public:
    // ---- authored ----
    float minimumDamage = 0.1f;              // 0..1 (below 1, or no hit would push)
    glm::vec2 forceLimits{5.0f, 30.0f};      // smallest and largest push, units/s² for the step
    AnimationCurve forceCurve = AnimationCurve::Linear(0, 0, 1, 1);

    // ---- run time ----
    Rigidbody* rb = nullptr;
    CollisionDamageReceiver* receiver = nullptr;

    void Awake() override;
    void OnDestroy() override;
    // The push a hit gives, as an acceleration (zero when the hit asks for none).
    glm::vec3 PushFor(const CollisionDamage& damageArgs) const;

private:
    void OnHit(CollisionDamage damageArgs);
};

}  // namespace zemba
