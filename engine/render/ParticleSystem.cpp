/*
 * Simulates particles in a fixed pool whose first liveCount slots are alive. Play and Stop only
 * change state, on one system or a whole object tree; Simulate does the work, driven by
 * LateUpdate. A step first ages, moves or removes living particles, then emits what the elapsed
 * part of the cycle owes, and last checks whether the stop action is due. New particles therefore
 * first move on the following step.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/random/Random.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace zemba {
namespace {
constexpr float STANDARD_GRAVITY = 9.81f;
// Beyond this many cycles in one step the system is hopelessly behind; skip the rest rather than spin.
constexpr int MAX_CYCLES_PER_STEP = 8;

// Runs before the pool is sized, because a negative count cast to size_t would ask for an enormous
// allocation.
int Capacity(int requested) {
    if (requested < 0) {
        Debug::LogWarning("ParticleSystem: max particles " + std::to_string(requested) + " is negative; using 0.");
        return 0;
    }
    return requested;
}
}  // namespace

ParticleSystem::ParticleSystem(int maxParticles)
    : pool(static_cast<std::size_t>(Capacity(maxParticles))) {}

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Clonable<ParticleSystem>(other), ParticleSystemSettings(other), pool(other.pool.size()) {}

// A small local generator (xorshift64*): an effect's look needs no statistical quality, only
// repeatability for headless runs, and an effect must not draw from the game's shared stream, or
// adding a puff of smoke would change the AI's dice.
float ParticleSystem::NextFloat() {
    if (rngState == 0) {  // seeded at first use, once authored
        std::uint64_t seed = randomSeed;
        // Xorshift can never leave zero, so the low bit is forced on; zero then keeps its meaning
        // of not seeded.
        rngState = SplitMix64(seed) | 1u;
    }
    rngState ^= rngState >> 12;
    rngState ^= rngState << 25;
    rngState ^= rngState >> 27;
    const std::uint64_t r = rngState * 0x2545F4914F6CDD1Dull;
    // The top 24 bits fit a float exactly, so the largest result is 16777215/16777216 and 1.0 is
    // never returned.
    return static_cast<float>(r >> 40) * (1.0f / 16777216.0f);
}

namespace {

// Every system on `object` and below it, inactive ones included, in the order GetComponentsInChildren
// lists them; walked in place, since effects are played on every shot and hit.
template <class F>
void VisitSystems(const GameObject& object, F& f) {
    for (const auto& c : object.AllComponents())
        if (auto* s = dynamic_cast<ParticleSystem*>(c.get())) f(*s);
    const Transform& t = object.transform();
    for (int i = 0; i < t.childCount(); ++i) VisitSystems(t.GetChild(i)->gameObject(), f);
}

}  // namespace

template <class F>
void ParticleSystem::ForEachSystem(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    VisitSystems(gameObject(), f);
}

void ParticleSystem::Play(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& s) {
        // A system in mid-cycle is left alone; one that has ceased emitting starts a new cycle and
        // keeps its living particles.
        if (s.playing && s.emitting) return;
        if (s.duration <= 0.0f) {
            Debug::LogWarning("ParticleSystem on '" + s.name() + "': duration " + std::to_string(s.duration) +
                              " is not positive; playing a single step.");
        }
        s.cycleTime = 0.0f;
        s.emitCarry = 0.0f;
        s.playing = true;
        s.emitting = true;
        s.stopPending = true;
    });
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
    ForEachSystem(withChildren, [behavior](ParticleSystem& s) {
        // stopPending stays as it was, so a played system still gets its stop action in a later
        // Simulate, and one never played gets none.
        s.playing = false;
        s.emitting = false;
        if (behavior == StopBehavior::StopEmittingAndClear) s.liveCount = 0;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& s) { s.liveCount = 0; });
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    // A full pool drops the new particle instead of replacing an old one. The negated test also
    // turns away a NaN lifetime.
    if (liveCount >= static_cast<int>(pool.size()) || !(startLifetime > 0.0f)) return;
    const float u = NextFloat();
    const float phi = glm::two_pi<float>() * NextFloat();
    float cosTheta;
    switch (shape) {
        case ParticleShape::Sphere: cosTheta = 2.0f * u - 1.0f; break;
        case ParticleShape::Hemisphere: cosTheta = u; break;
        case ParticleShape::Cone:
        default: {
            // Uniform over the cap's solid angle, not over the angle, so a wide cone is not bunched at its rim.
            const float cosCone = std::cos(glm::radians(std::clamp(coneAngle, 0.0f, 180.0f)));
            // With coneAngle 60, cosCone is 0.5 and u = 0.5 gives 0.75, about 41 degrees off the
            // axis.
            cosTheta = 1.0f - u * (1.0f - cosCone);
            break;
        }
    }
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const glm::vec3 local(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
    const glm::quat rot = transform().rotation();
    const glm::vec3 dir = rot * local;

    glm::vec3 offset(0.0f);
    if (shapeRadius > 0.0f) {
        const float r = NextFloat();
        // A cone's offset stays in its local xy plane, on the side the particle leans to. The cube
        // root fills a sphere evenly by volume: r = 0.125 gives half the radius, which encloses an
        // eighth of the ball.
        offset = shape == ParticleShape::Cone ? rot * glm::vec3(local.x, local.y, 0.0f) * (shapeRadius * std::sqrt(r))
                                              : dir * (shapeRadius * std::cbrt(r));
    }

    Particle& p = pool[static_cast<std::size_t>(liveCount++)];
    p.position = transform().position() + offset;
    p.velocity = dir * startSpeed;
    p.age = 0.0f;
    p.lifetime = startLifetime;
    p.color = colorOverLifetime.enabled ? startColor * colorOverLifetime.start : startColor;
    p.size = startSize * (sizeOverLifetime.enabled ? sizeOverLifetime.start : 1.0f);
}

void ParticleSystem::EmitSegment(float from, float to) {
    // The range is half-open, so neighbouring segments never fire a burst twice, and one timed
    // exactly at a positive duration does not fire.
    for (const ParticleBurst& b : bursts)
        if (b.time >= from && b.time < to) Emit(b.count);
    if (rateOverTime > 0.0f && to > from) {
        // At rate 10 and steps of 0.016 s each step adds 0.16; the seventh reaches 1.12, emits one
        // particle and carries 0.12.
        emitCarry += rateOverTime * (to - from);
        const float whole = std::floor(emitCarry);
        emitCarry -= whole;
        Emit(static_cast<int>(whole));
    }
}

void ParticleSystem::Simulate(float seconds) {
    const float dt = seconds > 0.0f ? seconds : 0.0f;
    const glm::vec3 g(0.0f, -STANDARD_GRAVITY * gravityModifier, 0.0f);

    for (int i = 0; i < liveCount;) {
        Particle& p = pool[static_cast<std::size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // i stays put because the particle swapped in has not been aged yet.
            p = pool[static_cast<std::size_t>(--liveCount)];  // order is free: swap the last one in
            continue;
        }
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        const float t = p.age / p.lifetime;
        // Start colour and size are read live, so changing them alters particles already in
        // flight, whereas startSpeed and startLifetime count only at emission.
        p.color = colorOverLifetime.enabled
                      ? startColor * (colorOverLifetime.start + (colorOverLifetime.end - colorOverLifetime.start) * t)
                      : startColor;
        p.size = startSize * (sizeOverLifetime.enabled
                                  ? sizeOverLifetime.start + (sizeOverLifetime.end - sizeOverLifetime.start) * t
                                  : 1.0f);
        ++i;
    }

    if (emitting) {
        if (duration <= 0.0f) {
            EmitSegment(0.0f, 1e-6f);  // bursts at 0 and nothing else
            cycleTime = 0.0f;
            if (!looping) emitting = false;
        } else {
            float remaining = dt;
            for (int cycles = 0; emitting && cycles < MAX_CYCLES_PER_STEP; ++cycles) {
                // With duration 1, cycleTime 0.9 and a 0.3 s step, a looping system emits over
                // [0.9, 1), wraps, then emits over [0, 0.2).
                const float end = std::min(duration, cycleTime + remaining);
                EmitSegment(cycleTime, end);
                remaining -= end - cycleTime;
                cycleTime = end;
                if (cycleTime < duration) break;
                if (!looping) {
                    emitting = false;
                } else {
                    cycleTime = 0.0f;
                    if (remaining <= 0.0f) break;
                }
            }
        }
    }

    if (stopPending && !emitting && liveCount == 0) {
        // Both flags are cleared before the action runs, so a handler that calls Play again is not
        // overwritten and the action cannot repeat for this play.
        playing = false;
        stopPending = false;
        RunStopAction();
    }
}

void ParticleSystem::RunStopAction() {
    switch (stopAction) {
        case StopAction::None: break;
        case StopAction::Disable: gameObject().SetActive(false); break;
        case StopAction::Destroy: Object::Destroy(&gameObject()); break;
        case StopAction::Callback: StoppedEvent.Invoke(this); break;
    }
}

void ParticleSystem::OnEnable() {
    // Starts this system alone; passing true would also start children whose own playOnAwake is
    // off.
    if (playOnAwake) Play(false);
}

void ParticleSystem::LateUpdate() { Simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

}  // namespace zemba
