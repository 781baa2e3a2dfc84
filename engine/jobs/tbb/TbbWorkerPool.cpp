// The oneTBB back end: our workers are the threads of a task arena of exactly the requested size.
// No TBB type leaves this file.
#include <algorithm>
#include <memory>
#include <optional>

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/task_arena.h>

#include "engine/jobs/WorkerPool.h"

namespace zemba::detail {
namespace {

class TbbWorkerPool final : public WorkerPool {
public:
    explicit TbbWorkerPool(int workerCount) {
        // The arena keeps no slot for the main thread: it never joins, it only helps through the
        // shared batch counters. TBB caps all arenas together by its global limit, so lift that
        // limit when more workers are asked for than the machine's default.
        const auto limit = static_cast<int>(
            tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism));
        if (workerCount + 1 > limit)
            control.emplace(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(workerCount + 1));
        arena.initialize(workerCount, /*reserved_for_masters=*/0);
    }

    void Enqueue(Task task, void* argument) override {
        arena.enqueue([task, argument] { task(argument); });
    }

private:
    std::optional<tbb::global_control> control;
    tbb::task_arena arena;  // sized in the constructor
};

}  // namespace

std::unique_ptr<WorkerPool> CreateWorkerPool(int workerCount) {
    return std::make_unique<TbbWorkerPool>(workerCount);
}

const char* WorkerPoolBackendName() { return "tbb"; }

}  // namespace zemba::detail
