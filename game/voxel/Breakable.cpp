/*
 * A prop that shatters when a vehicle hits it hard enough. Awake prepares a hidden rigidbody copy
 * of each visible part; the first strong collision with a body that carries a damage receiver
 * frees those copies, throws them outward, hides the prop and sends damage back to the receiver.
 * The `broken` flag makes this happen once.
 */
#include "game/voxel/Breakable.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/random/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenEngine.h"
#include "game/framework/ZembaMiscExtensions.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/PlayerVehicleHaptics.h"

namespace zemba {

namespace {
// The player's haptics learn what breakable scenery is wherever props exist: the hook is set before
// main, by the definition below (after the hook's own, which this file includes).
[[maybe_unused]] const bool HAPTICS_KNOW_BREAKABLES = [] {
    PlayerVehicleHaptics::isBreakableScenery = &Breakable::IsBreakable;
    return true;
}();
}  // namespace

// Linear up to a cap: with maxDamage 20, half of FULL_DAMAGE_IMPULSE gives 10, and anything at or
// above it gives 20.
float Breakable::DamageForImpulse(float impulse, float maxDamage) {
    return std::min(impulse / FULL_DAMAGE_IMPULSE, 1.0f) * maxDamage;
}

bool Breakable::IsBreakable(const GameObject& source) { return source.HasComponent<Breakable>(); }

void Breakable::Awake() {
    const int count = partsParent ? partsParent->childCount() : 0;
    parts.reserve(static_cast<std::size_t>(count));
    GameObject* holder = GameObject::Create("CloneHolder", &transform());
    holder->transform().SetLocalPositionAndRotation(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    holder->transform().SetLocalScale(glm::vec3(1.0f));
    for (int i = 0; i < count; ++i) {
        GameObject& visible = partsParent->GetChild(i)->gameObject();
        GameObject* copy = Instantiate(visible, &holder->transform());
        auto* body = copy->AddComponent<Rigidbody>();
        body->interpolation = RigidbodyInterpolation::Interpolate;
        parts.emplace_back(body);
        // The copy hangs under the holder, not partsParent, so its world pose is set from the part
        // it will replace.
        copy->transform().SetPositionAndRotation(visible.transform().position(), visible.transform().rotation());
        copy->SetActive(false);
        // Disabled only after copying, so that the copy keeps a working collider for its flight.
        if (auto* collider = visible.GetComponent<Collider>()) collider->SetEnabled(false);
    }
}

void Breakable::OnCollisionEnter(const Collision& collision) {
    if (broken) return;
    CollisionDamageReceiver* receiver = nullptr;
    if (!ZembaMiscExtensions::TryGetRigidbodyComponent(collision.collider, receiver)) return;
    const float impulse = glm::length(collision.impulse);
    if (impulse < minimumImpulse) return;
    // Set only after both tests pass, so a light touch or a body with no receiver leaves the prop
    // whole for a later hit.
    broken = true;
    const glm::vec3 contact = collision.contactCount > 0 ? collision.GetContact(0).point : transform().position();

    TweenEngine& tweens = World::Current().tweens();
    for (const Ref<Rigidbody>& ref : parts) {
        Rigidbody* body = ref.Get();
        if (!body) continue;
        GameObject& part = body->gameObject();
        part.SetActive(true);
        // Each part must leave the prop before the prop is deactivated below, or it would vanish
        // with it. Its world pose is kept.
        part.transform().SetParent(nullptr, true);
        body->AddExplosionForce(impulse * forceMultiplier, contact, BLAST_RADIUS, BLAST_UPWARDS_MODIFIER, ForceMode::Acceleration);
        body->AddTorque(Random::insideUnitSphere() * PART_SPIN, ForceMode::Acceleration);
        Transform* t = &part.transform();
        // The part lies about for PART_LIFETIME, shrinks to nothing, and is then destroyed.
        tweens.To<glm::vec3>(t, [t] { return t->localScale(); }, [t](glm::vec3 s) { t->SetLocalScale(s); }, glm::vec3(0.0f),
                             PART_SHRINK_DURATION)
            .SetDelay(PART_LIFETIME)
            .OnComplete([object = &part] { Object::Destroy(object); });
    }
    if (ParticleSystem* fx = explosionFX.Get()) {
        // Detached for the same reason as the parts: the effect has to outlast the prop's
        // deactivation.
        fx->transform().SetParent(nullptr, true);
        fx->Play(true);
    }
    gameObject().SetActive(false);

    const float damage = DamageForImpulse(impulse, maxDamage);
    // A prop with maxDamage 0 still breaks but sends the receiver no hit.
    if (Math::Approximately(damage, 0.0f)) return;
    CollisionDamage record;
    record.applyForce = applyForceToVehicle;
    record.showIndicator = false;
    record.damage = damage;
    record.point = contact;
    // Points from the prop to the vehicle, so a push along it drives the vehicle away.
    record.direction = Math::NormalizeSafe(receiver->transform().position() - transform().position());
    record.source = &gameObject();
    receiver->TakeDamage(record);
}

}  // namespace zemba
