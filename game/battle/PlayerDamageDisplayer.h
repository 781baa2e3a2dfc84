// On the player's car: every hit it takes shows as a red damage number where the car is.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/vehicle/CollisionDamage.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {

class PlayerDamageDisplayer : public Clonable<PlayerDamageDisplayer> {
public:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnDamaged(VehicleUnit* unit, CollisionDamage damageArgs);

    Ref<VehicleUnit> unit;  // on the same object; a Ref since it may go first when the car is destroyed
};

}  // namespace zemba
