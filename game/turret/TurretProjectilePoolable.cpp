#include "game/turret/TurretProjectilePoolable.h"

#include <algorithm>
#include <array>

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/random/Random.h"
#include "engine/render/TrailRenderer.h"
#include "game/framework/ZembaMiscExtensions.h"
#include "game/vehicle/CollisionDamageReceiver.h"

namespace zemba {

namespace {

// The surface probe reaches this far behind and ahead of the projectile.
constexpr float SURFACE_PROBE_BACK = 1.0f;
constexpr float SURFACE_PROBE_LENGTH = 2.0f;
// The projectile flies toward this far above its target's origin (the car's roof, not its wheels).
constexpr float HOMING_AIM_HEIGHT = 1.0f;
// Colliders one touch test looks at: a shot meets a car or two, each of a few dozen boxes.
constexpr std::size_t TOUCH_BUFFER_SIZE = 64;

// Shared by every projectile (main thread only), so a shot's touch test allocates nothing.
std::array<Collider*, TOUCH_BUFFER_SIZE> touchCache{};

}  // namespace

void TurretProjectilePoolable::Awake() {
    PoolLeaveEvent.Add(this, &TurretProjectilePoolable::OnLeavePool);
    trails = GetComponentInChildren<TrailRenderer>(true);
    damageRandomizer = Random::Range(DAMAGE_RANDOM_MIN, DAMAGE_RANDOM_MAX);
}

void TurretProjectilePoolable::OnLeavePool(StandardPoolable*) {
    alreadyHit = false;
    source = &gameObject();  // a placeholder until Launch
    sourceBody.Reset();
    destroyTimestamp = Time::time() + LIFETIME;
    target.Reset();
}

void TurretProjectilePoolable::Launch(GameObject* shooter, glm::vec3 pos, glm::quat rot, float damage, Transform* homingTarget) {
    transform().SetPositionAndRotation(pos, rot);
    source = shooter;
    sourceBody = shooter ? shooter->GetComponent<Rigidbody>() : nullptr;
    target = homingTarget;
    assignedDamage = damage;
    if (TrailRenderer* t = trails.Get()) t->Clear();
}

void TurretProjectilePoolable::Update() {
    if (insidePool) return;
    Transform& t = transform();
    const glm::vec3 position = t.position();
    if (destroyTimestamp < Time::time()) {
        End(envoHitEffectRecipe, position);
        return;
    }

    // The probe reaches at least as far as this frame's move, so a fast shot never skips a thin wall
    // between two frames.
    const glm::vec3 forward = t.forward();
    const float move = speed * Time::deltaTime();
    RaycastHit surface;
    QueryFilter environment;
    environment.layerMask = environmentMask;
    const float reach = std::max(SURFACE_PROBE_LENGTH, SURFACE_PROBE_BACK + move);
    if (Physics::Raycast(position - forward * SURFACE_PROBE_BACK, forward, surface, reach, environment)) {
        // A car standing in front of the surface is met first.
        if (glm::dot(surface.point - position, forward) > 0.0f && HitCarOnTheWay(position, surface.point)) return;
        End(envoHitEffectRecipe, surface.point);
        return;
    }

    glm::vec3 direction = forward;
    if (Transform* homing = target.Get()) {
        direction = Math::NormalizeSafe(homing->position() + Math::WORLD_UP * HOMING_AIM_HEIGHT - position);
        if (direction != glm::vec3(0.0f)) t.SetRotation(Math::LookRotation(direction));
    }
    const glm::vec3 arrival = position + direction * move;
    t.SetPosition(arrival);
    HitCarOnTheWay(position, arrival);
}

bool TurretProjectilePoolable::HitCarOnTheWay(glm::vec3 from, glm::vec3 to) {
    QueryFilter cars;
    cars.layerMask = vehicleMask;
    cars.ignoreBody = sourceBody.Get();
    // Along the stretch first, so the car it reached first is the one it hits, where it reached it.
    RaycastHit onTheWay;
    if (Physics::Linecast(from, to, onTheWay, cars) && TryHit(onTheWay.collider, onTheWay.point)) return true;
    const int count = Physics::OverlapSphereNonAlloc(to, triggerRadius, touchCache, cars);
    for (int i = 0; i < count; ++i)
        if (TryHit(touchCache[static_cast<std::size_t>(i)], to)) return true;
    return false;
}

bool TurretProjectilePoolable::TryHit(const Collider* collider, glm::vec3 point) {
    CollisionDamageReceiver* receiver = nullptr;
    if (alreadyHit || !ZembaMiscExtensions::TryGetRigidbodyComponent(collider, receiver)) return false;
    if (&receiver->gameObject() == source.Get()) return false;
    alreadyHit = true;
    transform().SetPosition(point);
    CollisionDamage record;
    record.applyForce = false;
    record.showIndicator = true;
    record.damage = assignedDamage * damageRandomizer;
    record.point = transform().position();
    record.direction = transform().forward();
    record.source = source;
    receiver->TakeDamage(record);
    DamageGeneratedEvent.Invoke(this, receiver, record);
    End(vehicleHitEffectRecipe, transform().position());
    return true;
}

void TurretProjectilePoolable::End(const PoolRecipe* effect, glm::vec3 effectPosition) {
    if (effect)
        if (PoolingManager* pools = PoolingManager::instance())
            if (StandardPoolable* fx = pools->Request(*effect))
                fx->transform().SetPositionAndRotation(effectPosition, Math::LookRotation(-transform().forward()));
    Dispose();
}

}  // namespace zemba
