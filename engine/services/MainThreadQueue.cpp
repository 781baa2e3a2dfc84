#include "engine/services/MainThreadQueue.h"

#include <iterator>
#include <utility>

#include "engine/core/Assert.h"

namespace zemba {

MainThreadQueue::MainThreadQueue(World& w) : world(w), mainThread(std::this_thread::get_id()) {
    world.AddSystem(this);
}

MainThreadQueue::~MainThreadQueue() {
    ZEMBA_ASSERT(!inDrain, "a platform service was destroyed by one of its own answers");
    world.RemoveSystem(this);
}

void MainThreadQueue::Post(std::function<void()> task) {
    ZEMBA_ASSERT(std::this_thread::get_id() == mainThread, "MainThreadQueue::Post from a worker thread");
    std::lock_guard lock(mutex);
    // Stamped with the frame now running: frame counts start at 1, so a post before the first frame is
    // due in frame 1 and one made during frame N is held back until frame N + 1.
    incoming.push_back(Task{world.clock.frameCount, std::move(task)});
}

void MainThreadQueue::PostFromAnyThread(std::function<void()> task) {
    std::lock_guard lock(mutex);
    incoming.push_back(Task{0, std::move(task)});
}

std::size_t MainThreadQueue::PendingCount() const {
    std::lock_guard lock(mutex);
    return incoming.size();
}

void MainThreadQueue::Input() {
    {
        std::lock_guard lock(mutex);
        if (incoming.empty()) return;
        draining.swap(incoming);
    }
    const std::uint64_t frame = world.clock.frameCount;
    inDrain = true;
    for (Task& task : draining) {
        if (task.postedInFrame >= frame) {
            notYet.push_back(std::move(task));
            continue;
        }
        if (task.run) task.run();
    }
    inDrain = false;
    draining.clear();
    if (notYet.empty()) return;
    std::lock_guard lock(mutex);
    // Held-back tasks were posted before anything that arrived during the drain: they keep their place.
    incoming.insert(incoming.begin(), std::make_move_iterator(notYet.begin()), std::make_move_iterator(notYet.end()));
    notYet.clear();
}

}  // namespace zemba
