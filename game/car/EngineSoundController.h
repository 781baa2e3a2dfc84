// A car's engine sound: a low-revving and a high-revving loop cross-faded by the car's speed, a skid
// loop that fades in while at least two of its wheels lay skid marks, and a one-shot when the car is
// destroyed. The three loops play all the time and are driven by volume, every physics step while
// the car is alive and the level active; the level's end and the car's destruction mute them, and
// the first step after a respawn brings them back.
#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/framework/Blendable.h"

namespace zemba {

class AudioSource;
class GameManager;
class GameObject;
class Rigidbody;
class VehicleUnit;
class WheelVisual;

class EngineSoundController : public Component {
public:
    static constexpr int SKIDDING_WHEELS = 2;  // wheels laying marks before the skid loop is heard

    // ---- authored ----
    float maxVolume = 0.45f;
    float maxSkidVolume = 0.35f;
    glm::vec2 crossfadeLimits{4.0f, 18.0f};  // world units per second; y > x
    // On an owned child of the car (AddEngineSound's "Engine Audio").
    AudioSource* lowRev = nullptr;
    AudioSource* highRev = nullptr;
    AudioSource* destroyFX = nullptr;
    AudioSource* skidFX = nullptr;
    BlendableFloat skidVolume;  // its smoothing authored

    Rigidbody* rb = nullptr;      // the car's, on this object or above
    Ref<VehicleUnit> unit;
    std::vector<WheelVisual*> wheels;  // every wheel under the car, found at creation

    // The engine loops' volumes at `speed`: low only below limits.x, high only above limits.y, a linear
    // cross-fade in between (both ends included in it).
    static void CrossfadeVolumes(float speed, glm::vec2 limits, float maxVolume, float& low, float& high);
    // Wheels laying a skid mark now.
    int SkiddingWheels() const;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void Mute();
    void OnLevelEnded() { Mute(); }
    void OnUnitDestroyed(VehicleUnit* destroyed);

    Ref<GameManager> game;
};

// Adds the engine sound to a car's root (the object with its rigid body and VehicleUnit): a child
// "Engine Audio" with the "engine_low", "engine_high" and "skid" loops and the "car_destroy" one-shot,
// and the controller with the volumes, limits and smoothing of content/tuning/car_feedback.json. Called
// by the car templates after the wheels are in the tree.
EngineSoundController* AddEngineSound(GameObject& root);

}  // namespace zemba
