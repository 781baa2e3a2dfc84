// The plain-thread back end: a fixed set of std::threads sharing one FIFO of tasks. Built for the
// thread-sanitizer lane (oneTBB is not instrumented there), and small enough to port anywhere.
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <pthread.h>
#endif

#include "engine/jobs/WorkerPool.h"

namespace zemba::detail {
namespace {

class ThreadWorkerPool final : public WorkerPool {
public:
    explicit ThreadWorkerPool(int workerCount) : ring(INITIAL_QUEUE) {
        threads.reserve(static_cast<std::size_t>(workerCount));
        for (int i = 0; i < workerCount; ++i) threads.emplace_back([this, i] { WorkerLoop(i); });
    }

    ~ThreadWorkerPool() override {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& thread : threads) thread.join();
    }

    void Enqueue(Task task, void* argument) override {
        bool wakeOne = false;
        {
            std::lock_guard lock(mutex);
            // The ring only grows past the busiest frame seen so far; steady frames allocate nothing.
            if (count == ring.size()) Grow();
            ring[(head + count) % ring.size()] = Entry{task, argument};
            ++count;
            wakeOne = idle > 0;
        }
        if (wakeOne) wake.notify_one();
    }

private:
    static constexpr std::size_t INITIAL_QUEUE = 256;

    struct Entry {
        Task task = nullptr;
        void* argument = nullptr;
    };

    void Grow() {
        std::vector<Entry> bigger(ring.size() * 2);
        for (std::size_t i = 0; i < count; ++i) bigger[i] = ring[(head + i) % ring.size()];
        ring.swap(bigger);
        head = 0;
    }

    void WorkerLoop(int index) {
#if defined(__linux__)
        char name[16];
        std::snprintf(name, sizeof name, "zemba-job-%d", index);
        pthread_setname_np(pthread_self(), name);
#else
        (void)index;
#endif
        std::unique_lock lock(mutex);
        for (;;) {
            while (count == 0 && !stopping) {
                ++idle;
                wake.wait(lock);
                --idle;
            }
            if (count == 0) return;  // stopping, and the queue is drained
            const Entry entry = ring[head];
            head = (head + 1) % ring.size();
            --count;
            lock.unlock();
            entry.task(entry.argument);
            lock.lock();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Entry> ring;
    std::size_t head = 0;
    std::size_t count = 0;
    int idle = 0;
    bool stopping = false;
    std::vector<std::thread> threads;
};

}  // namespace

std::unique_ptr<WorkerPool> CreateWorkerPool(int workerCount) {
    return std::make_unique<ThreadWorkerPool>(workerCount);
}

const char* WorkerPoolBackendName() { return "threads"; }

}  // namespace zemba::detail
