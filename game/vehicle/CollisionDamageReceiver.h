// The one entry for damage into a car: removes the armour's share once and hands the record to
// whoever listens (hit points, push-back, haptics).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/vehicle/CollisionDamage.h"

namespace zemba {

class CollisionDamageReceiver : public Component {
public:
    Event<CollisionDamage> CollisionEvent;  // the record with the armour's share removed

    // Armour: the fraction of every hit absorbed, clamped to [0, 1].
    void Initialize(float armor);
    // Every non-ramming source: raises CollisionEvent with damage − damage × armor.
    void TakeDamage(const CollisionDamage& damageArgs);
    float ReduceByArmor(float damage) const { return damage - armorValue * damage; }
    float armor() const { return armorValue; }

private:
    float armorValue = 0.0f;
};

}  // namespace zemba
