/*
 * Turns a turret's launch event into movement, flash and sound on the parts of its model.
 * BaseTurretReactor subscribes in Awake and passes each shot to DoProjectileLaunch while its
 * object is active. Subclasses call the base Awake from their own, as without it they would hear
 * no shots. Recoil and spin share one pattern: a shot overwrites a blendable's current value, and
 * Update eases it back toward its target.
 */
#include "game/turret/TurretReactors.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "game/turret/TurretController.h"

namespace zemba {

// ---- BaseTurretReactor ----

void BaseTurretReactor::Awake() {
    turret = GetComponentInParent<TurretController>(true);
    if (TurretController* t = turret.Get()) t->ProjectileLaunchedEvent.Add(this, &BaseTurretReactor::OnProjectileLaunched);
}

void BaseTurretReactor::OnDestroy() {
    if (TurretController* t = turret.Get()) t->ProjectileLaunchedEvent.Remove(this, &BaseTurretReactor::OnProjectileLaunched);
}

void BaseTurretReactor::OnProjectileLaunched(TurretController*, TurretProjectilePoolable* projectile) {
    // The hidden models of the other turret types hear the shots too.
    if (!gameObject().activeInHierarchy()) return;
    DoProjectileLaunch(projectile);
}

// ---- MuzzleCursorReactor ----

void MuzzleCursorReactor::Awake() {
    BaseTurretReactor::Awake();
    cursor = 0;
    PlaceMuzzle();
}

void MuzzleCursorReactor::DoProjectileLaunch(TurretProjectilePoolable*) {
    const Transform* holder = muzzleCursorHolder.Get();
    if (!holder || holder->childCount() == 0) return;
    // With three tips the cursor runs 0, 1, 2, 0. The modulo needs the check above, since an empty
    // holder would divide by zero.
    cursor = (cursor + 1) % holder->childCount();
    PlaceMuzzle();
}

void MuzzleCursorReactor::PlaceMuzzle() {
    Transform* holder = muzzleCursorHolder.Get();
    Transform* m = muzzle.Get();
    if (!holder || !m || cursor >= holder->childCount()) return;
    m->SetParent(holder->GetChild(cursor), false);
    m->SetLocalPosition(glm::vec3(0.0f));
}

// ---- RecoilReactor ----

void RecoilReactor::Awake() {
    BaseTurretReactor::Awake();
    // The authored local position becomes the rest pose that the recoil eases back to.
    targetPosition.Snap(transform().localPosition());
}

// Only the current value jumps; the target stays at rest, which is what makes the part return.
void RecoilReactor::DoProjectileLaunch(TurretProjectilePoolable*) { targetPosition.currentValue = recoilPosition; }

void RecoilReactor::Update() {
    // Applied before blending, so the full kick is shown for one frame before it starts to ease
    // off.
    transform().SetLocalPosition(targetPosition.currentValue);
    targetPosition.Blend();
}

// ---- RotaryReactor ----

void RotaryReactor::Awake() {
    BaseTurretReactor::Awake();
    rotationSpeed.Snap(0.0f);
}

void RotaryReactor::DoProjectileLaunch(TurretProjectilePoolable*) { rotationSpeed.currentValue = maxRotationSpeed; }

void RotaryReactor::Update() {
    // Scaled by frame time: 720 degrees per second over a 0.02 s frame turns the part 14.4
    // degrees.
    transform().Rotate({0.0f, 0.0f, 1.0f}, rotationSpeed.currentValue * Time::deltaTime(), Space::Self);
    rotationSpeed.Blend();
}

// ---- ShootEffectReactor ----

void ShootEffectReactor::Awake() {
    BaseTurretReactor::Awake();
    shootSound = GetComponent<AudioSource>();
}

void ShootEffectReactor::DoProjectileLaunch(TurretProjectilePoolable*) {
    if (ParticleSystem* effect = shootEffect.Get()) effect->Play(true);
    if (AudioSource* sound = shootSound.Get()) sound->Play();
}

}  // namespace zemba
