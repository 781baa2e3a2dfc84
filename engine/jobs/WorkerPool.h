// The back-end seam of the job system: a set of worker threads that run small tasks. Everything
// above it (records, dependencies, batches) is shared; each back end folder implements only this.
// Private to engine/jobs.
#pragma once

#include <memory>

namespace zemba::detail {

class WorkerPool {
public:
    using Task = void (*)(void* argument);

    virtual ~WorkerPool() = default;
    // Runs task(argument) once on some worker. Callable from any thread, workers included. The
    // destructor runs only once no task is queued or running.
    virtual void Enqueue(Task task, void* argument) = 0;
};

std::unique_ptr<WorkerPool> CreateWorkerPool(int workerCount);
const char* WorkerPoolBackendName();

}  // namespace zemba::detail
