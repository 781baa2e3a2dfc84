/*
 * Plays one pooled meteor through stagger, warning circle, fall and blast, one phase at a time in
 * Update. StartFalling only stores the timings and arms the stagger. The field t counts seconds in
 * the warning and again in the fall, while waitUntil serves first the stagger and then the blast.
 * Impact deals the damage and opens the blast wait, and OnReturned puts everything back to the
 * parked state so the next use starts afresh.
 */
#include "game/battle/MeteorPoolable.h"

#include <algorithm>
#include <span>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/random/Random.h"
#include "engine/render/ParticleSystem.h"
#include "game/framework/GameManager.h"
#include "game/framework/ZembaMiscExtensions.h"
#include "game/voxel/VoxelExplosionDamageReceiver.h"

namespace zemba {
namespace {

bool LevelActive() {
    const GameManager* game = GameManager::instance();
    return game && game->isLevelActive;
}

// Takes any component and skips a null one, so a template without a circle or a rock still runs.
void SetActive(Component* part, bool active) {
    if (part) part->gameObject().SetActive(active);
}

}  // namespace

void MeteorPoolable::Awake() {
    damagedReceivers.reserve(DAMAGED_RECEIVERS_CAPACITY);
    PoolReturnEvent.Add(this, &MeteorPoolable::OnReturned);
    // Called directly so that a newly built meteor begins in the same parked state as a returned
    // one.
    OnReturned(this);
}

void MeteorPoolable::OnReturned(StandardPoolable*) {
    currentPhase = Phase::Parked;
    if (meteorFallFX) meteorFallFX->Stop(true, StopBehavior::StopEmitting);
    if (meteorExplosionFX) meteorExplosionFX->Stop(true, StopBehavior::StopEmitting);
    if (meteorTransform) meteorTransform->SetLocalPosition(ROCK_START);
    SetCircleLength(0.0f);
    SetActive(meteorTransform, false);
    SetActive(circleRenderer, false);
}

void MeteorPoolable::SetCircleLength(float value) {
    // Stored in the block even when there is no renderer, so circleLength() still reports it.
    mpb.SetFloat(circleLengthID, value);
    if (circleRenderer) circleRenderer->SetPropertyBlock(mpb);
}

void MeteorPoolable::StartFalling(float indicatorDuration, float fallDuration, float damage) {
    indicator = indicatorDuration;
    fall = fallDuration;
    damageRatio = damage;
    waitUntil = Time::time() + Random::Range(0.0f, MAX_STAGGER);
    startFrame = Time::frameCount();
    currentPhase = Phase::Stagger;
}

void MeteorPoolable::Update() {
    switch (currentPhase) {
        case Phase::Parked:
            return;
        case Phase::Stagger:
            // The stagger can be drawn as 0, so the time test alone could let the warning begin in
            // the very frame of StartFalling; the frame test rules that out.
            if (Time::frameCount() == startFrame || Time::time() < waitUntil) return;
            SetActive(circleRenderer, true);
            SetCircleLength(0.0f);
            t = 0.0f;
            currentPhase = Phase::Warning;
            [[fallthrough]];
        case Phase::Warning:
            // The length is set before t advances, so the first warning frame shows 0. With an
            // indicator of 0 this branch is skipped and the division never happens.
            if (t < indicator) {
                SetCircleLength(t / indicator);
                t += Time::deltaTime();
                return;
            }
            SetCircleLength(1.0f);
            // The full circle stays up until the next Update, which hides it; the rock appears one
            // Update later still.
            currentPhase = Phase::WarningHeld;
            return;
        case Phase::WarningHeld:
            SetActive(circleRenderer, false);
            currentPhase = Phase::CircleOff;
            return;
        case Phase::CircleOff:
            if (!LevelActive()) {
                Dispose();
                return;
            }
            SetActive(meteorTransform, true);
            if (meteorFallFX) meteorFallFX->Play(true);
            if (fallSound) fallSound->Play();
            t = 0.0f;
            fallStart = meteorTransform ? meteorTransform->localPosition() : ROCK_START;
            currentPhase = Phase::Falling;
            [[fallthrough]];
        case Phase::Falling:
            if (t < fall) {
                // The rock closes in on the local origin at constant speed: a quarter of the way
                // through the fall, the 40 units are down to 30. A fall time of 0 goes straight to
                // the impact.
                if (meteorTransform) meteorTransform->SetLocalPosition(fallStart * (1.0f - Math::Clamp01(t / fall)));
                t += Time::deltaTime();
                return;
            }
            Impact();
            return;
        case Phase::Blast:
            if (Time::time() >= waitUntil) Dispose();
            return;
    }
}

void MeteorPoolable::Impact() {
    // The last falling step stops short of the origin, so the rock is set exactly on it.
    if (meteorTransform) meteorTransform->SetLocalPosition(glm::vec3(0.0f));
    if (meteorFallFX) meteorFallFX->Stop(true, StopBehavior::StopEmitting);
    if (meteorExplosionFX) meteorExplosionFX->Play(true);
    if (blastSound) blastSound->Play();
    // The level may have ended during the fall; the blast then still plays but hurts nobody.
    if (LevelActive()) DealDamage();
    waitUntil = Time::time() + BLAST_PLAY_TIME;
    currentPhase = Phase::Blast;
}

void MeteorPoolable::DealDamage() {
    // The same object is reused for many meteors, so the list of the last blast must go first;
    // clear keeps the reserved memory.
    damagedReceivers.clear();
    const glm::vec3 centre = transform().position();
    QueryFilter filter;
    filter.layerMask = carMask;
    const int found = Physics::OverlapSphereNonAlloc(centre, damageRange, std::span<Collider*>(colliderCache), filter);
    for (int i = 0; i < found; ++i) {
        VoxelExplosionDamageReceiver* receiver = nullptr;
        if (!ZembaMiscExtensions::TryGetRigidbodyComponent(colliderCache[static_cast<std::size_t>(i)], receiver)) continue;
        // The query reports colliders, not cars: 30 boxes of one car in range give 30 hits, and
        // this search lets only the first of them deal damage.
        if (std::find(damagedReceivers.begin(), damagedReceivers.end(), receiver) != damagedReceivers.end()) continue;
        damagedReceivers.push_back(receiver);
        receiver->TakeDamage(centre, damageRatio);
    }
}

}  // namespace zemba
