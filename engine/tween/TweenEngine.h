// The tween engine: values eased from a start to an end over time through getter/setter pairs, with
// delays, loops, game-time or unscaled updates, kills and callbacks. The runtime owns one engine, steps
// it once a frame after routines and kills the tweens of every object it destroys. Main thread only.
//
// Decisions kept here:
// - The project default ease is OutQuad: it leaves quickly and lands softly, which suits the fades,
//   pops and moves that name no curve. `defaultEase` is read when a tween is created.
// - A tween reads its start value when its delay has run out (its first step), not when it is made,
//   so a delayed move starts from wherever the object is by then. From() fixes the start at once.
// - A tween made during Update (in another tween's callback) takes its first step the next frame.
// - A step with no elapsed time (time scale 0 on a game-time tween) changes nothing, except that a
//   tween of zero duration completes on its first step whatever the time.
// - Every removal fires OnKill: after OnComplete when a tween finishes, alone when it is killed.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <variant>

#include <glm/ext/quaternion_float.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/tween/Ease.h"
#include "engine/tween/ShakePath.h"

namespace zemba {

enum class LoopType : std::uint8_t {
    Restart,  // every loop runs start -> end
    Yoyo,     // odd loops run back end -> start
};

// float (any scalar), glm::vec2/vec3, glm::vec4 (colours), glm::quat (spherical, the shortest way).
template <class T>
concept TweenValue = std::same_as<T, float> || std::same_as<T, glm::vec2> || std::same_as<T, glm::vec3> ||
                     std::same_as<T, glm::vec4> || std::same_as<T, glm::quat>;
template <class T>
concept ShakeValue = std::same_as<T, glm::vec2> || std::same_as<T, glm::vec3>;

template <class T>
using TweenGetter = std::function<T()>;
template <class T>
using TweenSetter = std::function<void(T)>;
using TweenCallback = std::function<void()>;

class TweenEngine;

// Names one tween. Generation-checked: once the tween is killed or complete, the handle (and every copy)
// is stale and all its calls are harmless no-ops, even after the engine reuses the slot. A default
// handle names nothing. The options return the handle so they chain:
//   engine.To(...).SetEase(Ease::OutBack, {.overshoot = 2}).SetDelay(0.25f).OnComplete(...);
// The engine must outlive the handles used on it.
class TweenHandle {
public:
    TweenHandle() = default;

    TweenHandle SetEase(Ease ease, const EaseParams& params = {}) const;
    TweenHandle SetDelay(float seconds) const;  // before the tween's first step; later has no effect
    // count: -1 endless, 0 and 1 play once, N plays N times (a yoyo there and back is 2).
    TweenHandle SetLoops(int count, LoopType type = LoopType::Restart) const;
    TweenHandle SetUpdate(bool unscaled) const;  // true: runs on unscaled time (keeps going at time scale 0)
    // The end value becomes start + end (rotations: start * end) when the start is read. Ignored by From
    // tweens and shakes.
    TweenHandle SetRelative(bool relative = true) const;
    TweenHandle SetTarget(const void* target) const;
    // Swap the ends: the value jumps to the end value now, then tweens to the value it had.
    TweenHandle From() const;
    // Start from `value`: the value jumps there now, then tweens to the end value. The type must be the
    // tween's own (a mismatch is logged and ignored).
    template <TweenValue T>
    TweenHandle From(T value) const;
    TweenHandle OnComplete(TweenCallback callback) const;
    TweenHandle OnKill(TweenCallback callback) const;
    TweenHandle OnUpdate(TweenCallback callback) const;  // after each step's value is set

    bool Kill(bool complete = false) const;  // see TweenEngine::Kill
    bool IsActive() const;
    bool IsPlaying() const;

    friend bool operator==(const TweenHandle&, const TweenHandle&) = default;

private:
    friend class TweenEngine;
    TweenHandle(TweenEngine* owner, std::uint32_t slot, std::uint32_t gen)
        : engine(owner), index(slot), generation(gen) {}
    TweenHandle FromValue(std::size_t kind, glm::vec4 value) const;

    TweenEngine* engine = nullptr;
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
};

class TweenEngine {
public:
    Ease defaultEase = Ease::OutQuad;  // the project default (see the banner); shakes use Linear

    TweenEngine();
    ~TweenEngine();  // remaining tweens go without callbacks
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    // Room for this many tweens alive at once: within it, creating, stepping and killing tweens takes
    // no engine memory (captures too big for std::function's inline buffer still allocate at creation).
    // The engine grows past it when needed.
    void Reserve(std::size_t tweens);
    std::size_t Capacity() const;
    std::size_t ActiveCount() const;

    // Tween the value behind getter/setter to endValue over `duration` seconds. T is taken from
    // endValue (write 1.0f, not 1.0). `target` is what KillTarget matches (may be null). A missing getter
    // or setter is logged and gives an empty handle; a negative or non-finite duration is logged and 0.
    template <TweenValue T>
    TweenHandle To(const void* target, std::type_identity_t<TweenGetter<T>> getter,
                   std::type_identity_t<TweenSetter<T>> setter, T endValue, float duration);

    // Shake the value around the anchor it has at the start: legs of random direction (strength per
    // axis), ending exactly on the anchor. The path is drawn from the engine's own seeded generator.
    template <ShakeValue T>
    TweenHandle Shake(const void* target, std::type_identity_t<TweenGetter<T>> getter,
                      std::type_identity_t<TweenSetter<T>> setter, T strength, const ShakeParams& params);
    void SetShakeSeed(std::uint64_t seed);

    // One frame: game-time tweens advance by dt, unscaled ones by unscaledDt. Negative or non-finite
    // times count as 0. Not to be called from inside a tween callback (logged and ignored).
    void Update(float dt, float unscaledDt);

    // Stop a tween. complete = false: it stays where it is and fires OnKill only. complete = true: it
    // jumps to its final value (the start after an even yoyo count; the end for endless loops) and fires
    // OnUpdate, OnComplete, then OnKill. False when the handle was stale.
    bool Kill(TweenHandle handle, bool complete = false);
    // Every tween whose target is `target` (null matches nothing), as Kill; returns how many.
    int KillTarget(const void* target, bool complete = false);
    int KillAll(bool complete = false);

    bool IsActive(TweenHandle handle) const;   // neither killed nor complete
    bool IsPlaying(TweenHandle handle) const;  // active and past its delay

    // Where bad-input warnings go; the default writes them to stderr. The runtime routes them to the
    // engine log (this library does not link it).
    void SetWarningSink(std::function<void(std::string_view)> sink);

private:
    friend class TweenHandle;
    using AnyGetter = std::variant<TweenGetter<float>, TweenGetter<glm::vec2>, TweenGetter<glm::vec3>,
                                   TweenGetter<glm::vec4>, TweenGetter<glm::quat>>;
    using AnySetter = std::variant<TweenSetter<float>, TweenSetter<glm::vec2>, TweenSetter<glm::vec3>,
                                   TweenSetter<glm::vec4>, TweenSetter<glm::quat>>;

    template <TweenValue T>
    static constexpr std::size_t KIND = std::same_as<T, float>       ? 0
                                        : std::same_as<T, glm::vec2> ? 1
                                        : std::same_as<T, glm::vec3> ? 2
                                        : std::same_as<T, glm::vec4> ? 3
                                                                     : 4;
    template <TweenValue T>
    static glm::vec4 Pack(const T& v) {
        if constexpr (std::same_as<T, float>) return {v, 0.0f, 0.0f, 0.0f};
        else if constexpr (std::same_as<T, glm::vec2>) return {v.x, v.y, 0.0f, 0.0f};
        else if constexpr (std::same_as<T, glm::vec3>) return {v.x, v.y, v.z, 0.0f};
        else if constexpr (std::same_as<T, glm::vec4>) return v;
        else return {v.x, v.y, v.z, v.w};
    }

    TweenHandle Create(const void* target, AnyGetter getter, AnySetter setter, glm::vec4 end, float duration);
    TweenHandle CreateShake(const void* target, AnyGetter getter, AnySetter setter, glm::vec3 strength,
                            const ShakeParams& params);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

template <TweenValue T>
TweenHandle TweenHandle::From(T value) const {
    return FromValue(TweenEngine::KIND<T>, TweenEngine::Pack(value));
}

template <TweenValue T>
TweenHandle TweenEngine::To(const void* target, std::type_identity_t<TweenGetter<T>> getter,
                            std::type_identity_t<TweenSetter<T>> setter, T endValue, float duration) {
    return Create(target, AnyGetter(std::in_place_index<KIND<T>>, std::move(getter)),
                  AnySetter(std::in_place_index<KIND<T>>, std::move(setter)), Pack(endValue), duration);
}

template <ShakeValue T>
TweenHandle TweenEngine::Shake(const void* target, std::type_identity_t<TweenGetter<T>> getter,
                               std::type_identity_t<TweenSetter<T>> setter, T strength, const ShakeParams& params) {
    const glm::vec4 s = Pack(strength);
    return CreateShake(target, AnyGetter(std::in_place_index<KIND<T>>, std::move(getter)),
                       AnySetter(std::in_place_index<KIND<T>>, std::move(setter)), glm::vec3(s.x, s.y, s.z), params);
}

}  // namespace zemba
