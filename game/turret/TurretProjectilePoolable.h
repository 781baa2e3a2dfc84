// One shot of a turret: a pooled object that flies straight along its forward direction at a constant
// speed (or turns at once toward its target each frame when it homes), stops at the first environment
// surface in its path, and damages the first damageable car other than its shooter that it touches. It
// lives at most LIFETIME seconds. Every way out leaves an impact effect from a pool (an environment one
// for surfaces and expiry, a car one for hits) and hands the projectile back to its pool.
//
// Its trigger volume is a sphere of `triggerRadius` tested by queries each frame, over the stretch it
// flew that frame and around where it arrived: a collider switched on per shot would make physics
// records per shot, and a fast shot could pass through a car between two physics steps. The shooter's
// body is left out of those queries, so a shot that starts inside its own car never meets it. A hit
// lands where the shot met the car, and a car standing in front of a surface is met before it.
#pragma once

#include <cstdint>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/framework/Pooling.h"
#include "game/vehicle/CollisionDamage.h"

namespace zemba {

class Collider;
class CollisionDamageReceiver;
class Rigidbody;
class TrailRenderer;

class TurretProjectilePoolable : public StandardPoolable {
public:
    static constexpr float LIFETIME = 5.0f;  // seconds of game time
    static constexpr float DAMAGE_RANDOM_MIN = 0.9f;
    static constexpr float DAMAGE_RANDOM_MAX = 1.1f;

    // (this projectile, the receiver hit, the record as generated, before the receiver's armour)
    Event<TurretProjectilePoolable*, CollisionDamageReceiver*, CollisionDamage> DamageGeneratedEvent;

    // ---- authored per projectile template ----
    float speed = 40.0f;          // world units per second
    float triggerRadius = 0.25f;  // world units
    std::uint32_t environmentMask = 0;  // surfaces that stop it
    std::uint32_t vehicleMask = 0;      // layers of the car colliders it can hit
    const PoolRecipe* envoHitEffectRecipe = nullptr;     // data asset: environment hits and expiry
    const PoolRecipe* vehicleHitEffectRecipe = nullptr;  // data asset: car hits

    // ---- run time ----
    bool alreadyHit = false;
    float assignedDamage = 0.0f;
    float destroyTimestamp = 0.0f;  // game time
    float damageRandomizer = 1.0f;  // drawn once per pooled object, kept for every reuse
    Ref<GameObject> source;         // the shooter's car
    Ref<Transform> target;          // homing target, or none

    void Launch(GameObject* shooter, glm::vec3 pos, glm::quat rot, float damage, Transform* homingTarget);

    void Awake() override;
    void Update() override;

private:
    void OnLeavePool(StandardPoolable*);
    // The first damageable car (not the shooter) on the stretch from `from` to `to`, or around `to`;
    // true when it hit one (and went back to its pool, from the point of the hit).
    bool HitCarOnTheWay(glm::vec3 from, glm::vec3 to);
    bool TryHit(const Collider* collider, glm::vec3 point);
    void End(const PoolRecipe* effect, glm::vec3 effectPosition);

    Ref<TrailRenderer> trails;
    Ref<Rigidbody> sourceBody;
};

}  // namespace zemba
