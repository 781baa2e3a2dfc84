// Routines: C++20 coroutines owned by a component. A routine runs at once, inside StartRoutine, up to
// its first co_await; after that the world resumes it once its wait is over, in the routine phase of
// the frame (after Update), or after drawing for WaitForEndOfFrame. A routine never resumes twice in
// the frame in which it suspended. It stops when its owner is destroyed or its owner's object is
// deactivated. Awaiting another Routine runs that one first, to its end, then carries on.
//
//   Routine Blink() { while (true) { Toggle(); co_await WaitForSeconds{0.5f}; } }
//   handle = StartRoutine(Blink());
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace zemba {

class AsyncOperation;

enum class WaitKind : std::uint8_t { None, NextFrame, GameSeconds, RealSeconds, EndOfFrame, Until, Child, Operation };

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double until = 0.0;             // GameSeconds / RealSeconds: the clock value to reach
    std::uint64_t frame = 0;        // frame in which the routine suspended
    std::function<bool()> predicate;
    std::shared_ptr<AsyncOperation> operation;

    static RoutineWait Of(WaitKind kind, double until = 0.0, std::uint64_t frame = 0) {
        RoutineWait w;
        w.kind = kind;
        w.until = until;
        w.frame = frame;
        return w;
    }
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::coroutine_handle<promise_type> child;  // set while awaiting a nested routine

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle = std::exchange(o.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    // Awaiting a routine from inside another runs the nested one to its end first.
    bool await_ready() const noexcept { return !handle || handle.done(); }
    void await_suspend(Handle parent) noexcept {
        parent.promise().wait = RoutineWait::Of(WaitKind::Child);
        parent.promise().child = std::exchange(handle, {});
    }
    void await_resume() const noexcept {}

    Handle Release() { return std::exchange(handle, {}); }
    bool Valid() const { return static_cast<bool>(handle); }

private:
    explicit Routine(Handle h) : handle(h) {}
    void Reset() {
        if (handle) handle.destroy();
        handle = {};
    }
    Handle handle;
};

// A started routine; compare with none (default) and stop with StopRoutine.
struct RoutineHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
std::uint64_t CurrentFrame();
double CurrentGameTime();
double CurrentRealTime();
std::uint64_t EndOfFrameTarget();  // the frame whose end-of-frame pass should resume the routine
template <WaitKind K>
struct SimpleWait {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = RoutineWait::Of(K, 0.0, CurrentFrame());
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

struct NextFrame : detail::SimpleWait<WaitKind::NextFrame> {};

// After this frame has been drawn; suspended during that very pass, it waits for the next frame's.
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = RoutineWait::Of(WaitKind::EndOfFrame, 0.0, detail::EndOfFrameTarget());
    }
    void await_resume() const noexcept {}
};

// Seconds of game time: stalls while the time scale is 0.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = RoutineWait::Of(WaitKind::GameSeconds, detail::CurrentGameTime() + seconds, detail::CurrentFrame());
    }
    void await_resume() const noexcept {}
};

// Seconds of real time: runs on while the game is frozen.
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = RoutineWait::Of(WaitKind::RealSeconds, detail::CurrentRealTime() + seconds, detail::CurrentFrame());
    }
    void await_resume() const noexcept {}
};

// Checked once per frame in the routine phase, from the frame after the suspension on.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().wait = RoutineWait::Of(WaitKind::Until, 0.0, detail::CurrentFrame());
        h.promise().wait.predicate = std::move(predicate);
    }
    void await_resume() const noexcept {}
};

}  // namespace zemba
