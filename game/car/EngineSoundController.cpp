/*
 * Maps a car's motion onto four audio sources. AddEngineSound builds the sources on a child object
 * and hands them to a controller on the root, whose Awake looks up the body, unit and wheels
 * around it. From then on FixedUpdate pulls speed and wheel state each physics step and pushes
 * volumes out, while the unit's and the level's events push silence in through Mute. FixedUpdate
 * leaves the volumes alone once the car or level is inactive, so a mute holds until driving
 * resumes.
 */
#include "game/car/EngineSoundController.h"

#include <glm/geometric.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/car/CarFeedbackTuning.h"
#include "game/car/WheelVisual.h"
#include "game/framework/GameManager.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {

void EngineSoundController::CrossfadeVolumes(float speed, glm::vec2 limits, float maxVolume, float& low, float& high) {
    if (speed < limits.x) {
        low = maxVolume;
        high = 0.0f;
    } else if (speed > limits.y) {
        low = 0.0f;
        high = maxVolume;
    } else {
        // With limits 4 and 18, a speed of 11 gives t = 0.5, so a maximum of 0.45 puts both loops
        // at 0.225. Equal limits would divide by zero; t = 1 then gives the high loop everything.
        const float t = limits.y > limits.x ? (speed - limits.x) / (limits.y - limits.x) : 1.0f;
        high = t * maxVolume;
        low = (1.0f - t) * maxVolume;
    }
}

void EngineSoundController::Awake() {
    rb = GetComponentInParent<Rigidbody>(true);
    unit = GetComponentInParent<VehicleUnit>(true);
    wheels.clear();
    GetComponentsInChildren(wheels, true);
    // The loops start playing by themselves, so they are silenced until the first driven step sets
    // their volumes.
    for (AudioSource* loop : {lowRev, highRev, skidFX})
        if (loop) loop->SetVolume(0.0f);
    if (VehicleUnit* u = unit.Get()) u->VehicleUnitDestroyedEvent.Add(this, &EngineSoundController::OnUnitDestroyed);
}

void EngineSoundController::Start() {
    if (GameManager* g = GameManager::instance()) {
        game = g;
        g->LevelEndedEvent.Add(this, &EngineSoundController::OnLevelEnded);
    }
}

void EngineSoundController::OnDestroy() {
    if (VehicleUnit* u = unit.Get()) u->VehicleUnitDestroyedEvent.Remove(this, &EngineSoundController::OnUnitDestroyed);
    if (GameManager* g = game.Get()) g->LevelEndedEvent.Remove(this, &EngineSoundController::OnLevelEnded);
}

int EngineSoundController::SkiddingWheels() const {
    int count = 0;
    for (const WheelVisual* w : wheels)
        if (w->IsLayingMark()) ++count;
    return count;
}

void EngineSoundController::FixedUpdate() {
    if (!rb) return;
    const glm::vec3 velocity = rb->velocity();
    // Done before the checks below, so the destruction one-shot also carries the velocity of a car
    // that is no longer valid.
    for (AudioSource* source : {lowRev, highRev, destroyFX, skidFX})
        if (source) source->SetVelocity(velocity);
    const VehicleUnit* u = unit.Get();
    const GameManager* g = GameManager::instance();
    if (!u || !u->IsValid() || !g || !g->isLevelActive) return;

    float low = 0.0f, high = 0.0f;
    CrossfadeVolumes(glm::length(velocity), crossfadeLimits, maxVolume, low, high);
    if (lowRev) lowRev->SetVolume(low);
    if (highRev) highRev->SetVolume(high);

    // Only the target jumps between the two values; the source gets the blended current value, so
    // the skid fades instead of clicking on and off.
    skidVolume.targetValue = SkiddingWheels() >= SKIDDING_WHEELS ? maxSkidVolume : 0.0f;
    skidVolume.Blend(1.0f);
    if (skidFX) skidFX->SetVolume(skidVolume.currentValue);
}

void EngineSoundController::Mute() {
    for (AudioSource* loop : {lowRev, highRev, skidFX})
        if (loop) loop->SetVolume(0.0f);
    // Silencing the source alone would leave the blended value standing, and the next driven step
    // would write it back.
    skidVolume.Snap(0.0f);
}

void EngineSoundController::OnUnitDestroyed(VehicleUnit*) {
    // The one-shot is not among the sources Mute silences, so it plays on over the stopped loops.
    if (destroyFX) destroyFX->Play();
    Mute();
}

namespace {

AudioSource* AddSource(GameObject& holder, const char* clip, bool loop) {
    auto* source = holder.AddComponent<AudioSource>();
    source->clip = AudioClip::Get(clip);
    source->loop = loop;
    source->playOnAwake = loop;
    return source;
}

}  // namespace

EngineSoundController* AddEngineSound(GameObject& root) {
    const CarFeedbackTuning::EngineSound& tuning = CarFeedbackTuning::Get().engineSound;
    CreationBatch batch;
    GameObject* audio = GameObject::Create("Engine Audio", &root.transform());
    auto controller = std::make_unique<EngineSoundController>();
    // Tuning and sources are filled in before the controller joins the root, because Awake already
    // uses the loop pointers.
    controller->maxVolume = tuning.maxVolume;
    controller->maxSkidVolume = tuning.maxSkidVolume;
    controller->crossfadeLimits = tuning.crossfadeLimits;
    controller->skidVolume.smoothing = tuning.skidSmoothing;
    controller->lowRev = AddSource(*audio, "engine_low", true);
    controller->highRev = AddSource(*audio, "engine_high", true);
    controller->destroyFX = AddSource(*audio, "car_destroy", false);
    controller->skidFX = AddSource(*audio, "skid", true);
    return static_cast<EngineSoundController*>(root.AddComponent(std::move(controller)));
}

}  // namespace zemba
