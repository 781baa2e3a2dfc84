// An arena prop (a crate, a barrel) that shatters when a car hits it hard enough: the prop goes, its
// parts fly apart from the contact point as physical copies made up front (breaking spawns nothing),
// its explosion effect plays where it stood, and the car takes damage in proportion to the impact,
// through its damage receiver (armour applies). A broken prop never comes back; its flying parts
// shrink away and are destroyed PART_LIFETIME + PART_SHRINK_DURATION after the break.
//
// Impact to damage: damage = min(impulse / FULL_DAMAGE_IMPULSE, 1) × maxDamage, for any collision
// whose impulse is at least minimumImpulse (exactly minimumImpulse breaks). A record of breakable
// scenery gives the player's car a medium haptic pulse.
//
// Decisions:
// - A prop breaks once: the other contacts of the breaking step (a car touching it with two
//   colliders) are ignored, so parts are thrown and damage is dealt once.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collision.h"

namespace zemba {

class ParticleSystem;
class Rigidbody;
class Transform;

class Breakable : public Component, public ICollisionHandler {
public:
    static constexpr float FULL_DAMAGE_IMPULSE = 50000.0f;  // N·s: an impact this hard deals maxDamage
    static constexpr float BLAST_RADIUS = 5.0f;
    static constexpr float BLAST_UPWARDS_MODIFIER = 0.25f;
    static constexpr float PART_SPIN = 200.0f;  // largest angular acceleration, for one physics step
    static constexpr float PART_LIFETIME = 5.0f;
    static constexpr float PART_SHRINK_DURATION = 0.5f;

    // ---- authored ----
    float minimumImpulse = 0.0f;    // N·s: the weakest impact that breaks the prop
    float forceMultiplier = 0.0f;   // blast acceleration per N·s of impact
    float maxDamage = 0.0f;         // hit points dealt by an impact of FULL_DAMAGE_IMPULSE or more
    bool applyForceToVehicle = false;
    Transform* partsParent = nullptr;  // a descendant: its children are the visible parts
    Ref<ParticleSystem> explosionFX;   // a descendant until the break sets it free

    // The damage of an impact, before the car's armour.
    static float DamageForImpulse(float impulse, float maxDamage);
    // Whether a hit's source is breakable scenery.
    static bool IsBreakable(const GameObject& source);

    bool IsBroken() const { return broken; }
    const std::vector<Ref<Rigidbody>>& dynamicParts() const { return parts; }

    void Awake() override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    std::vector<Ref<Rigidbody>> parts;  // the hidden physical copies, one per visible part
    bool broken = false;
};

}  // namespace zemba
