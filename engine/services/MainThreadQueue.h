// The hand-off through which platform services answer: vendor SDKs reply from inside their own calls,
// from callbacks at odd moments, or from their worker threads; game code must see every answer on the
// main thread, at a known point of the frame, and never inside the call that asked.
//
// Tasks run in the world's Input phase (step 3 of the frame, after the physics steps and before
// Update), in the order they were posted, in a frame later than the one that posted them:
//   Post               main thread only; runs in the next frame's Input phase at the earliest, even
//                      when posted earlier in this frame's Input phase.
//   PostFromAnyThread  any thread; runs in the first Input phase that starts after it was posted.
// A task that posts again is answered a frame later, so nothing here is ever re-entrant.
// The queue must not outlive its world; pending tasks are dropped with it.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/World.h"

namespace zemba {

class MainThreadQueue final : public FrameSystem {
public:
    explicit MainThreadQueue(World& world);  // joins `world`'s frame at once
    ~MainThreadQueue() override;
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    void Post(std::function<void()> task);
    void PostFromAnyThread(std::function<void()> task);
    std::size_t PendingCount() const;

    void Input() override;

private:
    struct Task {
        std::uint64_t postedInFrame;  // 0 = from another thread: due at the next drain
        std::function<void()> run;
    };

    World& world;
    std::thread::id mainThread;
    mutable std::mutex mutex;
    std::vector<Task> incoming;  // guarded by mutex
    std::vector<Task> draining;  // main thread only; capacity kept across frames
    std::vector<Task> notYet;
    bool inDrain = false;
};

}  // namespace zemba
