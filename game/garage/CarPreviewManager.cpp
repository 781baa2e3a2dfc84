/*
 * Shows the chosen car on a turntable. CarPreviewManager stores a part choice and respawns the
 * whole car from it on RebuildPreview, with an optional shake, burst, sound and haptic pulse.
 * TurntableController is separate: it adds up one angle from finger drags, leftover spin and a
 * slow idle turn, and writes the rotation from that angle each frame. Because the manager shakes
 * only the car's local rotation, the shake does not disturb the turntable's angle.
 */
#include "game/garage/CarPreviewManager.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/haptics/Haptics.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/storage/ContentLoader.h"
#include "game/car/CarAssembly.h"
#include "game/car/CarTemplates.h"
#include "game/car/TireInfoDatabaseSO.h"

namespace zemba {

// Bounds for the settings file's values. turnRate and turnStrength accept both signs, so a
// negative value turns the other way.
ZEMBA_RECORD(CarPreviewSettings, (duration, Check::Between(0, 10)), (freq, Check::Between(0, 1000)), (amp, Check::Between(0, 90)),
             (rebuildSound, Check::Name()), (junkParticles, Check::Between(0, 500)), (turnRate, Check::Between(-720, 720)),
             (turnStrength, Check::Between(-3600, 3600)), (velocitySmoothing, Check::Between(0, 100)))

CarPreviewSettings CarPreviewSettings::Load(const std::string& path) { return ContentLoader::Load<CarPreviewSettings>(path); }

const CarPreviewSettings& CarPreviewSettings::Shared() {
    // Loaded on the first call and kept for the rest of the run, so later edits to the file are
    // not picked up.
    static const CarPreviewSettings shared = Load();
    return shared;
}

// Makes the template once, from the regular car blueprint with its battle features switched off.
// The returned Prefab wraps the assembled car's build function, so the turret's battle-only parts
// are hidden anew on every car it creates.
const Prefab& CarPreviewManager::PreviewCarTemplate() {
    static const Prefab preview = [] {
        CarBlueprint b = CarTemplates::Blueprint("PreviewCar", CarDriver::None);
        // Looked at, never hit: no collision boxes, debris or repairs, no health bar or engine sound.
        b.body->collisionBoxes = false;
        b.body->blastReceiver = false;
        b.body->debrisRecipe = nullptr;
        b.body->repairRecipe = nullptr;
        b.skeleton.reset();
        b.presentation = false;
        b.body->paint = CarTemplatesSO::Shared().playerPaint;
        Prefab car = CarAssembly::Template(std::move(b));
        // The turret on show, without the battle's clip counter over it and range circle under it.
        return Prefab{car.name, [build = std::move(car.build)] {
                          GameObject* root = build();
                          if (Transform* turret = root ? root->transform().Find("Turret") : nullptr)
                              for (const char* battleOnly : {"Indicator", "Range Circle"})
                                  if (Transform* part = turret->Find(battleOnly)) part->gameObject().SetActive(false);
                          return root;
                      }};
    }();
    return preview;
}

CarPreviewManager* CarPreviewManager::Build(Transform& turntable) {
    const CarPreviewSettings& s = CarPreviewSettings::Shared();
    GameObject* root = GameObject::Create("CarPreviewManager", &turntable);
    root->transform().SetLocalPositionAndRotation(glm::vec3(0.0f), glm::identity<glm::quat>());
    auto* sound = root->AddComponent<AudioSource>();
    sound->clip = AudioClip::Get(s.rebuildSound);
    // The car gets a parent of its own, so RebuildPreview can raise it for larger tires without
    // moving the manager or the junk effect.
    GameObject* cradle = GameObject::Create("Preview Cradle", &root->transform());
    cradle->transform().SetLocalPositionAndRotation(glm::vec3(0.0f), glm::identity<glm::quat>());

    GameObject* junk = GameObject::Create("Junk FX", &root->transform());
    junk->transform().SetLocalPositionAndRotation({0.0f, 0.6f, 0.0f}, Math::AngleAxis(-90.0f, Math::WORLD_RIGHT));
    auto* fx = junk->AddComponent<ParticleSystem>();
    fx->looping = false;
    fx->playOnAwake = false;
    fx->duration = 0.5f;
    // With no continuous rate, the effect is just the one burst at time 0, and it comes only when
    // RebuildPreview plays it.
    fx->rateOverTime = 0.0f;
    fx->bursts = {ParticleBurst{0.0f, s.junkParticles}};
    fx->shape = ParticleShape::Hemisphere;
    fx->shapeRadius = 1.2f;
    fx->startLifetime = 0.7f;
    fx->startSpeed = 3.5f;
    fx->startSize = 0.16f;
    fx->gravityModifier = 0.8f;
    fx->startColor = {0.55f, 0.5f, 0.45f, 1.0f};
    fx->colorOverLifetime = {true, {0.8f, 0.75f, 0.68f, 1.0f}, {0.4f, 0.38f, 0.35f, 0.0f}};

    // Added after the AudioSource, because Awake looks that component up on the same object.
    auto* preview = root->AddComponent<CarPreviewManager>();
    preview->duration = s.duration;
    preview->freq = s.freq;
    preview->amp = s.amp;
    preview->junkFX = fx;
    preview->previewCarTemplate = &PreviewCarTemplate();
    preview->previewCradle = &cradle->transform();
    return preview;
}

void CarPreviewManager::Awake() {
    MonoSingleton<CarPreviewManager>::Awake();
    rebuildFX = GetComponent<AudioSource>();
}

// The tween's callback captures this object, so it must not outlive it.
void CarPreviewManager::OnDestroy() { wiggleTween.Kill(); }

// Only stores the choice; the car on show changes with the next RebuildPreview.
void CarPreviewManager::SetPreviewedParts(const PartChoice& parts) {
    chassisType = parts.chassis;
    bumperType = parts.bumper;
    tireType = parts.tire;
    turretType = parts.turret;
}

// Replaces the car on show with one built from the stored parts. Without a cradle or template the
// old car is still removed and none takes its place.
void CarPreviewManager::RebuildPreview(bool skipEffects) {
    if (GameObject* old = activeCarObject.Get()) {
        // Out of the cradle at once: the new car is the only one there from now on.
        old->SetActive(false);
        Destroy(old);
    }
    activeCarObject = {};
    Transform* cradle = previewCradle.Get();
    if (cradle && previewCarTemplate) {
        const auto& tires = TireInfoDatabaseSO::Shared();
        const TireInfo* tire = tires ? tires->GetTireInfo(tireType) : nullptr;
        glm::vec3 lift = cradle->localPosition();
        // Raises the cradle by the extra wheel radius, so bigger wheels do not sink into the
        // turntable: a tire scale of 1.5 lifts by half of WHEEL_RADIUS, and an unknown tire by
        // nothing. This must precede the spawn, which reads the cradle's position.
        lift.y = ((tire ? tire->scale : 1.0f) - 1.0f) * WHEEL_RADIUS;
        cradle->SetLocalPosition(lift);

        CarConfig config;
        config.chassisType = chassisType;
        config.bumperType = bumperType;
        config.tireType = tireType;
        config.turretType = turretType;
        const Car car = CarAssembly::Spawn(*previewCarTemplate, config, cradle->position(), cradle->rotation());
        if (GameObject* root = car.root.Get()) {
            // Kinematic, so that physics does not pull the car off the turntable.
            if (Rigidbody* rb = car.rb.Get()) rb->SetKinematic(true);
            root->transform().SetParent(cradle, true);
            activeCarObject = root;
        }
    }
    // Stopped even when effects are skipped, or the previous rebuild's shake would carry on with
    // the new car.
    wiggleTween.Kill();
    if (skipEffects) return;

    // Strength runs from 1 down to 0 over the duration, so the shake starts in full and dies out.
    wiggleTween = World::Current().tweens().To<float>(this, [] { return 1.0f; }, [this](float x) { Shake(x); }, 0.0f, duration)
                      .SetEase(Ease::Linear);
    if (ParticleSystem* fx = junkFX.Get()) fx->Play(true);
    Haptics::PlayImpact(HapticImpact::Medium);
    if (rebuildFX) rebuildFX->Play();
}

// Sets the local rotation afresh from identity, so wobbles never add up and strength 0 leaves the
// car straight. With amp 10 and the sine at 1, a strength of 0.5 tilts it by 5 degrees.
void CarPreviewManager::Shake(float strength) {
    GameObject* car = activeCarObject.Get();
    if (!car) return;
    const glm::quat wobble = Math::AngleAxis(-amp * std::sin(Time::time() * freq), glm::vec3(0.0f, 0.0f, 1.0f));
    car->transform().SetLocalRotation(glm::slerp(glm::identity<glm::quat>(), wobble, strength));
}

// Records the axis and the resting rotation that Update builds on; a rotation given to the
// turntable afterwards by other code is overwritten.
void TurntableController::Start() {
    if (Transform* t = turntable.Get()) {
        turnDirection = t->up();
        startingRot = t->rotation();
    }
    velocity.targetValue = 0.0f;
    if (InputManager* manager = InputManager::instance()) {
        input = manager;
        manager->TouchStartEvent.Add(this, &TurntableController::OnTouchStart);
        manager->TouchEndEvent.Add(this, &TurntableController::OnTouchEnd);
    }
}

void TurntableController::OnDestroy() {
    // Uses the manager remembered in Start, so the handlers are removed from the one they were
    // added to.
    if (InputManager* manager = input.Get()) {
        manager->TouchStartEvent.Remove(this, &TurntableController::OnTouchStart);
        manager->TouchEndEvent.Remove(this, &TurntableController::OnTouchEnd);
    }
}

void TurntableController::Update() {
    const float dt = Time::deltaTime();
    velocity.Blend();
    currentAngle += velocity.currentValue * dt;
    // The idle turn waits until turnTimestamp, one second after release, then ramps up over half a
    // second: 0.25 s past it, the turn runs at half of turnRate.
    if (!isHolding && turnTimestamp < Time::time())
        currentAngle += turnRate * dt * std::clamp((Time::time() - turnTimestamp) * 2.0f, 0.0f, 1.0f);
    if (isHolding) {
        const InputManager* manager = input.Get();
        const glm::vec3 finger = manager ? manager->fingerScreenPos : lastFingerPos;
        // Drag is measured in screen widths, so it feels the same at any resolution: with
        // turnStrength 360, moving a quarter of the width turns 90 degrees. The floor of 1
        // prevents a division by zero.
        const float drag = turnStrength * (finger.x - lastFingerPos.x) / static_cast<float>(std::max(1, Screen::width()));
        // Kept for OnTouchEnd, which turns the last frame's drag into spin.
        lastDrag = drag;
        currentAngle += drag;
        lastFingerPos = finger;
    }
    if (Transform* t = turntable.Get()) t->SetRotation(Math::AngleAxis(currentAngle, turnDirection) * startingRot);
}

void TurntableController::OnTouchStart(InputManager::TouchData) {
    isHolding = true;
    // Starts from the current finger position, so the first drag does not include the jump from
    // where the previous touch ended.
    if (const InputManager* manager = input.Get()) lastFingerPos = manager->fingerScreenPos;
    velocity.currentValue = 0.0f;
}

void TurntableController::OnTouchEnd(InputManager::TouchData) {
    isHolding = false;
    turnTimestamp = Time::time() + 1.0f;
    // Turns degrees per frame into degrees per second: a last drag of 3 degrees in a 0.02 s frame
    // gives 150. The floor of 0.001 s limits the result when the frame time is close to zero.
    velocity.currentValue = lastDrag / std::max(Time::deltaTime(), 0.001f);
}

}  // namespace zemba
