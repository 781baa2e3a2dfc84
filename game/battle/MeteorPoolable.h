// One meteor of the duel shower, taken from its pool by the MeteorManager and placed where it will
// land: a circle on the ground closes over the warning, then the rock falls onto it from 40 units up
// the meteor's local diagonal, bursts, damages every car with a collider within damageRange (each
// car once), and after 3 s for the blast to play out the meteor goes back to its pool. Times are game
// time: a frozen game freezes the meteors.
//
// Decisions:
// - The sequence runs as a small state machine in Update instead of a routine, whose frame would be a
//   heap block per falling meteor in the middle of play. Its steps and waits are the routine's: every
//   wait ends in a later frame than the one it began in.
// - A meteor whose warning ends after the level has ended goes back to its pool without falling
//   (it would otherwise stay out of the pool for the rest of the scene).
// - The blast query holds MAX_BLAST_COLLIDERS colliders: a voxel car carries dozens of boxes, and a
//   buffer that one car's boxes fill would spare the car next to it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/render/MeshRenderer.h"
#include "game/framework/Pooling.h"

namespace zemba {

class AudioSource;
class Collider;
class ParticleSystem;
class VoxelExplosionDamageReceiver;

class MeteorPoolable : public StandardPoolable {
public:
    // The landing circle material's float, 0 (warning starts) to 1 (the rock falls).
    static constexpr std::string_view circleLengthID = "_CircleLength";
    // The rock's parking place: 40 units from the landing point along the local diagonal.
    static constexpr glm::vec3 ROCK_START{23.09401f, 23.09401f, 23.09401f};
    static constexpr float MAX_STAGGER = 0.25f;     // seconds: the meteors of a wave start apart
    static constexpr float BLAST_PLAY_TIME = 3.0f;  // seconds from impact to the return to the pool
    static constexpr int MAX_BLAST_COLLIDERS = 256;
    static constexpr int DAMAGED_RECEIVERS_CAPACITY = 10;

    enum class Phase { Parked, Stagger, Warning, WarningHeld, CircleOff, Falling, Blast };

    // ---- authored ----
    float damageRange = 3.0f;        // blast radius, metres
    std::uint32_t carMask = 0;        // layers of the cars' colliders
    // Owned children, set by the template.
    MeshRenderer* circleRenderer = nullptr;  // the landing circle; its object is switched on and off
    Transform* meteorTransform = nullptr;    // the falling rock
    ParticleSystem* meteorFallFX = nullptr;  // the rock's trail
    ParticleSystem* meteorExplosionFX = nullptr;
    AudioSource* fallSound = nullptr;
    AudioSource* blastSound = nullptr;

    // Starts the warning, fall and blast where the meteor stands; `damage` in hit points per car.
    void StartFalling(float indicatorDuration, float fallDuration, float damage);

    Phase phase() const { return currentPhase; }
    float circleLength() const { return mpb.GetFloat(circleLengthID).value_or(0.0f); }

    void Awake() override;
    void Update() override;

private:
    void OnReturned(StandardPoolable*);
    void SetCircleLength(float value);
    void Impact();
    void DealDamage();

    Phase currentPhase = Phase::Parked;
    float indicator = 0.0f;
    float fall = 0.0f;
    float damageRatio = 0.0f;
    float t = 0.0f;             // seconds into the warning or the fall
    float waitUntil = 0.0f;     // game time the stagger or the blast's wait ends
    std::uint64_t startFrame = 0;
    glm::vec3 fallStart{0.0f};  // the rock's local position when the fall began
    MaterialPropertyBlock mpb;
    // Compared, never followed, within one blast.
    std::vector<VoxelExplosionDamageReceiver*> damagedReceivers;
    std::array<Collider*, MAX_BLAST_COLLIDERS> colliderCache{};
};

}  // namespace zemba
