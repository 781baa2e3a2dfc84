// Particle effects as simulated data: emission, ageing, motion and the colour and size a particle has
// at its age are computed here, frame by frame, with or without a renderer; a back end only draws the
// particles() span (billboards in world space). Capacity is fixed when the system is made, so playing an
// effect never allocates.
//
// Lifecycle, as the game's effect code relies on it:
// playOnAwake is read when the system becomes active and enabled: for a template, once the whole tree
// exists (so its builder can clear it); a system added at run time outside a CreationBatch plays at once.
//   Play()   starts a cycle (or resumes emission of a system that was stopping); children too by default.
//   Stop()   stops emitting at once: isPlaying() reads false straight away, live particles finish their
//            lives (StopEmitting) or vanish (StopEmittingAndClear).
//   A one-shot system stops emitting when its duration is over and keeps isPlaying() until its last
//   particle has died.
//   Once a system has stopped and its last particle is gone, its stop action runs exactly once per play:
//   deactivate the object, destroy it, or raise StoppedEvent. It runs from the system's own simulation
//   step (never from inside Play, Stop or Clear), so a handler may deactivate or destroy freely.
// Simulation runs in LateUpdate on game time (or unscaled time), in world space: a particle keeps going
// where it was emitted when the system moves. An inactive or disabled system does not simulate.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace zemba {

enum class StopBehavior { StopEmitting, StopEmittingAndClear };
enum class StopAction { None, Disable, Destroy, Callback };
enum class ParticleShape { Sphere, Hemisphere, Cone };  // emission directions around the local +z

struct Particle {
    glm::vec3 position{0.0f};  // world space
    glm::vec3 velocity{0.0f};  // world units per second
    glm::vec4 color{1.0f};     // start colour times colour over life, at the current age
    float size = 1.0f;         // start size times size over life, world units
    float age = 0.0f;          // seconds since emission
    float lifetime = 1.0f;     // seconds
};

struct ParticleBurst {
    float time = 0.0f;  // seconds into the cycle
    int count = 1;
};

// Two-key gradients: a value at birth and one at death, interpolated linearly over the normalised age.
struct ColorOverLifetime {
    bool enabled = false;
    glm::vec4 start{1.0f};
    glm::vec4 end{1.0f};
};
struct SizeOverLifetime {
    bool enabled = false;
    float start = 1.0f;
    float end = 1.0f;
};

// The authored values of an effect, as a data file or a template builder writes them.
struct ParticleSystemSettings {
    float duration = 5.0f;  // seconds of one cycle
    bool looping = true;
    bool playOnAwake = true;  // play whenever the object becomes active and the system enabled
    bool useUnscaledTime = false;
    float startLifetime = 5.0f;  // seconds
    float startSpeed = 5.0f;     // world units per second
    float startSize = 1.0f;
    glm::vec4 startColor{1.0f};
    float gravityModifier = 0.0f;  // times the standard 9.81 down
    float rateOverTime = 10.0f;    // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    ParticleShape shape = ParticleShape::Cone;
    float coneAngle = 25.0f;   // degrees from +z (Cone)
    float shapeRadius = 0.0f;  // emission points spread within this radius of the transform
    ColorOverLifetime colorOverLifetime;
    SizeOverLifetime sizeOverLifetime;
    StopAction stopAction = StopAction::None;
    std::uint32_t randomSeed = 1;  // seeds the system's own generator at its first emission
};

class ParticleSystem : public Clonable<ParticleSystem>, public ParticleSystemSettings {
public:
    static constexpr int DEFAULT_MAX_PARTICLES = 1000;
    explicit ParticleSystem(int maxParticles = DEFAULT_MAX_PARTICLES);
    // A copy has the same settings and capacity, no particles, no listeners and is not playing.
    ParticleSystem(const ParticleSystem& other);

    // Raised once per play when stopAction is Callback (see above).
    Event<ParticleSystem*> StoppedEvent;

    // ---- control ----
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
    void Stop(StopBehavior behavior) { Stop(true, behavior); }
    void Clear(bool withChildren = true);
    void Emit(int count);  // extra particles now, whether playing or not
    // Advances the simulation by `seconds` (what LateUpdate does with the frame time).
    void Simulate(float seconds);

    // ---- state ----
    bool isPlaying() const { return playing; }
    bool isEmitting() const { return emitting; }
    bool IsAlive() const { return emitting || liveCount > 0; }
    float time() const { return cycleTime; }  // seconds into the current cycle
    int particleCount() const { return liveCount; }
    int maxParticles() const { return static_cast<int>(pool.size()); }
    std::span<const Particle> particles() const { return {pool.data(), static_cast<std::size_t>(liveCount)}; }

    void OnEnable() override;
    void LateUpdate() override;

private:
    void EmitOne();
    void EmitSegment(float from, float to);  // emission owed over [from, to) of the cycle
    template <class F>
    void ForEachSystem(bool withChildren, F&& f);
    void RunStopAction();
    float NextFloat();  // [0, 1)

    std::vector<Particle> pool;  // sized once; [0, liveCount) are alive
    int liveCount = 0;
    bool playing = false;
    bool emitting = false;
    bool stopPending = false;  // a play whose stop action has not run yet
    float cycleTime = 0.0f;
    float emitCarry = 0.0f;   // fractional particles owed by the rate
    std::uint64_t rngState = 0;  // 0 = not seeded yet
};

}  // namespace zemba
