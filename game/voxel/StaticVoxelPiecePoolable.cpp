#include "game/voxel/StaticVoxelPiecePoolable.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/random/Random.h"

namespace zemba {

namespace {
constexpr std::size_t MATERIAL_NAME_CAPACITY = 64;  // see DynamicVoxelPiecePoolable
constexpr float PARKED_PULSE = 100.0f;              // seconds: no pulse during the scale-in
constexpr float PULSE_SHARE_OF_MOVEMENT = 0.9f;
}  // namespace

void StaticVoxelPiecePoolable::Awake() {
    rd = GetComponent<MeshRenderer>();
    if (rd) rd->sharedMaterial.reserve(MATERIAL_NAME_CAPACITY);
    actualScaleDuration = scaleDuration - Random::Range(0.0f, 0.3f);
    actualMovementDuration = movementDuration - Random::Range(0.0f, 0.25f);
    const float a = Random::Range(-90.0f, 90.0f);
    const float b = Random::Range(-90.0f, 90.0f);
    const float c = Random::Range(-90.0f, 90.0f);
    const float s = Random::Range(3.0f, 4.0f);
    randomAppearPos = Math::EulerToQuat(glm::vec3(a, b, c)) * glm::vec3(0.0f, s, 0.0f) + glm::vec3(0.0f, 2.0f, 0.0f);
    const float x = Random::Range(0.0f, 360.0f);
    const float y = Random::Range(0.0f, 360.0f);
    const float z = Random::Range(0.0f, 360.0f);
    randomAppearRot = Math::EulerToQuat(glm::vec3(x, y, z));
    // Both properties exist from now on, so setting them in play only overwrites values.
    SetPulse(PARKED_PULSE, PARKED_PULSE);
}

void StaticVoxelPiecePoolable::SetPulse(float timestamp, float duration) {
    mpb.SetFloat(PULSE_TIMESTAMP, timestamp);
    mpb.SetFloat(PULSE_DURATION, duration);
    if (rd) rd->SetPropertyBlock(mpb);
}

void StaticVoxelPiecePoolable::Appear(glm::vec3 localPos, Transform& parent, std::string_view material) {
    actualAppearPos = randomAppearPos;
    transform().SetParent(&parent, false);
    transform().SetLocalPositionAndRotation(actualAppearPos, randomAppearRot);
    if (rd) rd->sharedMaterial.assign(material);
    targetPos = localPos;
    appearTimestamp = Time::time();
    transform().SetLocalScale(glm::vec3(0.0f));
    grown = false;
    landed = false;
    SetPulse(appearTimestamp + PARKED_PULSE, PARKED_PULSE);
}

float StaticVoxelPiecePoolable::ScaleFraction(float t, float sd) {
    const float rest = 1.0f - t / sd;
    return 1.0f - rest * rest * rest * rest;
}

float StaticVoxelPiecePoolable::MovementFraction(float t, float sd, float md) {
    const float f = (t - sd) / md;
    return Math::Clamp01(f * f * f);
}

void StaticVoxelPiecePoolable::Update() {
    if (landed) return;  // resting until the repairer hands it back
    const float now = Time::time();
    const float t = now - appearTimestamp;
    const float dt = Time::deltaTime();
    const float sd = actualScaleDuration;
    const float md = actualMovementDuration;
    Transform& self = transform();
    // Still growing unless this is the last scale-in frame (or a long frame carried it past).
    if (!grown && t < sd && !(sd < t + 2.0f * dt)) {
        self.SetLocalScale(glm::vec3(ScaleFraction(t, sd) * originalScale));
        return;
    }
    if (!grown) {
        grown = true;
        self.SetLocalScale(glm::vec3(originalScale));
        SetPulse(now, PULSE_SHARE_OF_MOVEMENT * md);  // the pulse starts as the piece starts to move
    }
    if (t < sd) return;
    if (animationDuration < t + dt) {  // the last frame of the flight, or past it
        self.SetLocalPositionAndRotation(targetPos, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        landed = true;
        return;
    }
    const float u = MovementFraction(t, sd, md);
    self.SetLocalPositionAndRotation(actualAppearPos + (targetPos - actualAppearPos) * u,
                                     Math::Slerp(randomAppearRot, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), u));
}

}  // namespace zemba
