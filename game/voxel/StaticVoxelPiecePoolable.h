// A repair cube: flies in from above a car onto a voxel that is being restored, while the car's mesh
// still leaves that voxel out. It grows in where it appears (quartic ease-out), pulses as it starts
// to move, then moves and turns into place (cubic ease-in) and rests exactly on the voxel's cube until
// the voxel repairer hands it back, once the rebuilt mesh shows the voxel again.
//
// Each piece draws its start point, start orientation and timings once, when its pool creates it, so
// handing one out costs no random draws (a reused piece repeats its own path).
//
// Decisions:
// - The pulse values are game time in seconds ("_PulseTimestamp", "_PulseDuration"), set through the
//   renderer's property block; until the piece starts to move the pulse is parked 100 s ahead.
// - The schedule is driven by elapsed time, not by frame counting: a piece whose last scale-in frame or
//   last movement frame was skipped by a long frame still reaches full size, starts its pulse and lands
//   exactly on its target (position and orientation) on the next frame it sees.
#pragma once

#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/render/MeshRenderer.h"
#include "game/framework/Pooling.h"

namespace zemba {

class StaticVoxelPiecePoolable : public StandardPoolable {
public:
    static constexpr float scaleDuration = 0.5f;      // seconds, before the random shortening
    static constexpr float movementDuration = 1.0f;
    static constexpr float animationDuration = 1.5f;  // the whole fly-in; sd + md never exceed it
    static constexpr float originalScale = 0.139f;    // the full voxel cube, whatever the template's scale
    static constexpr std::string_view PULSE_TIMESTAMP = "_PulseTimestamp";
    static constexpr std::string_view PULSE_DURATION = "_PulseDuration";

    float appearTimestamp = 0.0f;         // game time of Appear
    float actualScaleDuration = 0.5f;     // scaleDuration minus 0..0.3 s, drawn once
    float actualMovementDuration = 1.0f;  // movementDuration minus 0..0.25 s, drawn once
    glm::vec3 targetPos{0.0f};            // parent-local
    glm::vec3 randomAppearPos{0.0f, 5.0f, 0.0f};  // parent-local start, drawn once
    glm::quat randomAppearRot{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 actualAppearPos{0.0f};      // the start of the current flight

    // Right after the piece is taken from its pool: the target in the parent's local space, the parent
    // (the car root) and the render material of the voxel being restored.
    void Appear(glm::vec3 localPos, Transform& parent, std::string_view material);

    // Size as a fraction of the full cube, t seconds into the scale-in of duration sd (t < sd).
    static float ScaleFraction(float t, float sd);
    // How far from start to target, t seconds after Appear, for scale-in sd and movement md: 0 at sd,
    // 1 from sd + md on.
    static float MovementFraction(float t, float sd, float md);

    const MaterialPropertyBlock& propertyBlock() const { return mpb; }

    void Awake() override;
    void Update() override;

private:
    void SetPulse(float timestamp, float duration);

    MeshRenderer* rd = nullptr;
    MaterialPropertyBlock mpb;
    bool grown = false;   // full size reached and the pulse started, in this flight
    bool landed = false;  // resting on the target, in this flight
};

}  // namespace zemba
