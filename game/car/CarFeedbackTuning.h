// The authored numbers of a car's look and sound while it drives and dies (wheels, skid marks, tire
// smoke, engine sound, the opponents' health bars) and of the effects around it, read once from
// content/tuning/car_feedback.json through the content loader: one line naming the file and the field
// for a bad value, which keeps the default written here. The Add... functions of WheelVisual.h,
// EngineSoundController.h and HealthBarController.h and the templates of CarEffectTemplates.h take
// their values from it.
#pragma once

#include <filesystem>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/storage/ContentLoader.h"

namespace zemba {

// The look of a particle effect, as the effect templates build it (what ParticleSystemSettings calls
// the same, for the members an effect here uses).
struct ParticleLook {
    int maxParticles = 100;
    float duration = 1.0f;        // seconds of one cycle
    bool looping = false;
    float rateOverTime = 0.0f;    // particles per second while emitting
    int burst = 0;                // particles at the start of a cycle
    float startLifetime = 1.0f;   // seconds
    float startSpeed = 1.0f;      // world units per second
    float startSize = 0.5f;       // world units
    float endSize = 1.0f;         // times startSize at the end of a life
    glm::vec4 startColor{1.0f};
    float endAlpha = 0.0f;        // times the start alpha at the end of a life
    float gravityModifier = 0.0f;
    float coneAngle = 25.0f;      // degrees around the emitter's forward axis; 90 a hemisphere, 180 a sphere
    float shapeRadius = 0.0f;     // world units
};

struct CarFeedbackTuning {
    static constexpr const char* FILE = "tuning/car_feedback.json";

    struct Wheel {
        float maxForwardSlip = 1.0f;   // |forward slip| above this is a drift (wheelspin, locked brakes)
        float maxSidewaysSlip = 0.35f; // |sideways slip| (tangent of the slip angle) above this is a drift
        float looseWheelMass = 15.0f;  // kg, of the copy thrown off a destroyed car
    } wheel;

    struct SkidTrail {
        int poolSize = 16;              // trails made when a scene's pool is built
        float time = 3.0f;              // seconds a point of a mark lives
        float width = 0.28f;            // world units
        float minVertexDistance = 0.15f;
        glm::vec4 color{0.06f, 0.06f, 0.06f, 0.75f};
    } skidTrail;

    ParticleLook tireSmoke{200, 1.0f, true, 40.0f, 0, 0.8f, 0.6f, 0.35f, 3.0f, {0.85f, 0.85f, 0.88f, 0.5f}, 0.0f, -0.05f, 60.0f, 0.1f};
    ParticleLook pickupCollection{80, 0.6f, false, 0.0f, 40, 0.7f, 4.0f, 0.25f, 0.2f, {0.35f, 1.0f, 0.45f, 1.0f}, 0.0f, -0.2f, 180.0f, 0.3f};
    ParticleLook breakableExplosion{120, 0.8f, false, 0.0f, 60, 0.9f, 6.0f, 0.45f, 2.5f, {1.0f, 0.6f, 0.2f, 1.0f}, 0.0f, 0.3f, 180.0f, 0.4f};

    struct EngineSound {
        float maxVolume = 0.45f;              // of the engine loops
        float maxSkidVolume = 0.35f;          // of the skid loop
        glm::vec2 crossfadeLimits{4.0f, 18.0f};  // world units per second: low only below x, high only above y; y > x
        float skidSmoothing = 6.0f;           // per second, of the skid loop's volume
    } engineSound;

    struct HealthBar {
        glm::vec4 color{0.95f, 0.3f, 0.25f, 1.0f};  // of the fill
        glm::vec4 ghostColor{1.0f, 1.0f, 1.0f, 1.0f};  // of the lost health fading behind it (its alpha is faded)
        float showDuration = 3.0f;            // seconds after the player's hit
        float offset = 1.6f;                  // world units against the camera's up from the car's position
        glm::vec2 size{110.0f, 14.0f};        // canvas units
    } healthBar;

    // The file's values, loaded on first use.
    static const CarFeedbackTuning& Get();
    static CarFeedbackTuning Load(const std::filesystem::path& path);
};

ZEMBA_RECORD(ParticleLook, (maxParticles, Check::Between(1, 10000)), (duration, Check::Between(0.01, 600)), looping,
             (rateOverTime, Check::Between(0, 10000)), (burst, Check::Between(0, 10000)), (startLifetime, Check::Between(0.01, 600)),
             (startSpeed, Check::Between(0, 1000)), (startSize, Check::Between(0, 100)), (endSize, Check::Between(0, 100)),
             (startColor, Check::Fraction()), (endAlpha, Check::Fraction()), (gravityModifier, Check::Between(-100, 100)),
             (coneAngle, Check::Between(0, 180)), (shapeRadius, Check::Between(0, 100)))
ZEMBA_RECORD(CarFeedbackTuning::Wheel, (maxForwardSlip, Check::Between(0, 1000)), (maxSidewaysSlip, Check::Between(0, 1000)),
             (looseWheelMass, Check::Between(0.01, 10000)))
ZEMBA_RECORD(CarFeedbackTuning::SkidTrail, (poolSize, Check::Between(0, 1000)), (time, Check::Between(0.01, 600)),
             (width, Check::Between(0, 10)), (minVertexDistance, Check::Between(0.001, 10)), (color, Check::Fraction()))
ZEMBA_RECORD(CarFeedbackTuning::EngineSound, (maxVolume, Check::Fraction()), (maxSkidVolume, Check::Fraction()),
             (crossfadeLimits, Check::Between(0, 1000)), (skidSmoothing, Check::Between(0, 1000)))
ZEMBA_RECORD(CarFeedbackTuning::HealthBar, (color, Check::Fraction()), (ghostColor, Check::Fraction()),
             (showDuration, Check::Between(0, 600)), (offset, Check::Between(-100, 100)), (size, Check::Between(1, 4000)))
ZEMBA_RECORD(CarFeedbackTuning, wheel, skidTrail, tireSmoke, pickupCollection, breakableExplosion, engineSound, healthBar)

}  // namespace zemba
