// On the player's car: the damage the player deals (after the victims' armour) and the cars the
// player's hits wreck, with a heavy haptic pulse for every wreck.
//
// It counts the hits that land on a car and name the player's car (or a part of it) as their source,
// whatever dealt them: ramming, turret shots, anything later. Following the player's own projectiles
// instead would miscount, because pooled projectiles serve every car with that turret type: a
// subscription left on a projectile that missed would count an opponent's later hit with it as the
// player's, and a projectile launched again would count one hit twice. Every car in play is followed
// once, however often it registers (it does again on each respawn).
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "game/framework/MonoSingleton.h"
#include "game/vehicle/CollisionDamage.h"

namespace zemba {

class VehicleUnit;

class PlayerStatCounter : public MonoSingleton<PlayerStatCounter> {
public:
    int carsWrecked = 0;
    float totalDamageDone = 0.0f;

    void Awake() override;
    // Also follows the cars that were in play before this counter existed.
    void Start() override;
    void OnDestroy() override;

private:
    void Follow(VehicleUnit* unit);
    void OnCarDamaged(VehicleUnit* victim, CollisionDamage hit);

    std::vector<Ref<VehicleUnit>> followed;
};

}  // namespace zemba
