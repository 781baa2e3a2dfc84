// The car on the garage's turntable. It holds the four parts on show and rebuilds the car from them:
// a preview car from car assembly (the game's car, with no driver and a kinematic body, so nothing
// drives or drops it), standing on the cradle, its tires raising the cradle and the turret of its type
// on the chassis's mount. A rebuild replaces the car whole and, unless told to be quiet, wobbles it,
// puffs junk particles, pulses the phone and plays a sound. The shop, the statistics readouts, the
// turret upgrades and the battle start reach it as an IPartPreview.
//
// TurntableController turns the turntable slowly on its own and lets a finger spin it: a drag turns
// it by turnStrength degrees per screen width, a release flings it on with the last frame's speed,
// which fades out, and the idle turn comes back a second after the release.
//
// The wobble, the sound and the turntable's speeds are a designer's, in content/data/garage_preview.json.
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/tween/TweenEngine.h"
#include "game/framework/Blendable.h"
#include "game/framework/MonoSingleton.h"
#include "game/garage/IPartPreview.h"
#include "game/input/InputManager.h"

namespace zemba {

class AudioSource;
class ParticleSystem;
class Transform;

struct CarPreviewSettings {
    static constexpr const char* FILE = "data/garage_preview.json";
    float duration = 0.6f;  // seconds of the wobble after a rebuild
    float freq = 28.0f;     // wobble, radians per second of game time
    float amp = 7.0f;       // wobble, degrees
    std::string rebuildSound = "upgrade";
    int junkParticles = 24;  // the puff of a rebuild
    float turnRate = 18.0f;         // idle turn, degrees per second
    float turnStrength = 360.0f;    // degrees per screen width of finger travel
    float velocitySmoothing = 2.5f;  // the fling's fade, per second

    static CarPreviewSettings Load(const std::string& path = FILE);
    static const CarPreviewSettings& Shared();
};

class CarPreviewManager : public MonoSingleton<CarPreviewManager>, public IPartPreview {
public:
    // The height a tire of `scale` lifts the cradle by: the wheel radius the tires were made for per
    // unit of scale above 1.
    static constexpr float WHEEL_RADIUS = 0.425f;

    // ---- authored ----
    float duration = 0.6f;
    float freq = 28.0f;
    float amp = 7.0f;
    Ref<ParticleSystem> junkFX;
    const Prefab* previewCarTemplate = nullptr;  // a static of PreviewCarTemplate(): outlives the scene
    Ref<Transform> previewCradle;

    ChassisType chassisType = ChassisType::ChassisA;
    BumperType bumperType = BumperType::BumperA;
    TireType tireType = TireType::TireA;
    TurretType turretType = TurretType::MachineGun;

    // The car preview's template: the player's car without a driver, without damage coupling or
    // presentation, with its turret; built once.
    static const Prefab& PreviewCarTemplate();
    // The preview on `turntable`: the cradle, the junk particles and the rebuild sound, from the
    // designer's settings.
    static CarPreviewManager* Build(Transform& turntable);

    PartChoice PreviewedParts() const override { return {chassisType, bumperType, tireType, turretType}; }
    void SetPreviewedParts(const PartChoice& parts) override;
    void RebuildPreview(bool skipEffects) override;

    GameObject* activeCar() const { return activeCarObject.Get(); }
    bool IsWobbling() const { return wiggleTween.IsActive(); }

    void Awake() override;
    void OnDestroy() override;

private:
    void Shake(float strength);

    AudioSource* rebuildFX = nullptr;  // on the manager's own object
    Ref<GameObject> activeCarObject;
    TweenHandle wiggleTween;
};

class TurntableController : public Component {
public:
    // ---- authored ----
    float turnRate = 18.0f;
    float turnStrength = 360.0f;
    Ref<Transform> turntable;
    BlendableFloat velocity;  // degrees per second, target 0

    bool isHolding = false;
    float currentAngle = 0.0f;
    float turnTimestamp = 0.0f;
    float lastDrag = 0.0f;
    glm::vec3 turnDirection{0.0f, 1.0f, 0.0f};
    glm::vec3 lastFingerPos{0.0f};
    glm::quat startingRot{1.0f, 0.0f, 0.0f, 0.0f};

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnTouchStart(InputManager::TouchData data);
    void OnTouchEnd(InputManager::TouchData data);

private:
    Ref<InputManager> input;
};

}  // namespace zemba
