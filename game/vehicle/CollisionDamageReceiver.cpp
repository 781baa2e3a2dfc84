/*
 * Stores a car's armour and passes hits on with that share removed: 40 damage at armour 0.25
 * reaches the listeners as 30.
 */
#include "game/vehicle/CollisionDamageReceiver.h"

#include <algorithm>
#include <cmath>

namespace zemba {

void CollisionDamageReceiver::Initialize(float armor) {
    // Infinity counts as no armour, just like NaN.
    armorValue = std::isfinite(armor) ? std::clamp(armor, 0.0f, 1.0f) : 0.0f;
}

void CollisionDamageReceiver::TakeDamage(const CollisionDamage& damageArgs) {
    if (!CollisionEvent.HasListeners()) return;
    CollisionDamage reduced = damageArgs;
    reduced.damage = ReduceByArmor(damageArgs.damage);
    CollisionEvent.Invoke(reduced);
}

}  // namespace zemba
