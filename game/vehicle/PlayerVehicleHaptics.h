// Short vibration pulses on the player's car: medium for a hit from breakable scenery and for a
// repair, light for a hit that pushes the car back (a record can give both). Turret shots give none.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/vehicle/CollisionDamage.h"

namespace zemba {

class CollisionDamageReceiver;
class VehicleUnit;

class PlayerVehicleHaptics : public Component {
public:
    // Whether a hit's source is breakable scenery. The debris work supplies it with its breakable
    // component; until then nothing counts as breakable.
    static inline std::function<bool(const GameObject&)> isBreakableScenery;

    void Awake() override;
    void OnDestroy() override;

    void OnCollision(CollisionDamage damage);
    void OnRepaired(VehicleUnit* unit, float amount);

private:
    CollisionDamageReceiver* damageReceiver = nullptr;
    VehicleUnit* unit = nullptr;
    ListenerId collisionListener = 0, repairListener = 0;
};

}  // namespace zemba
