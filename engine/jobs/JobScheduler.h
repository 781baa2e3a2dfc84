// The machinery behind Jobs and JobHandle: pooled job records, the dependency graph, batch claiming
// and completion. Shared by both back ends; only WorkerPool differs. Private to engine/jobs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "engine/jobs/JobHandle.h"
#include "engine/jobs/Jobs.h"
#include "engine/jobs/WorkerPool.h"

namespace zemba::detail {

struct JobRecord;

class JobScheduler {
public:
    static JobScheduler& Instance();

    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;
    ~JobScheduler();

    // At most three dependencies; Combine folds longer lists into barrier records.
    JobHandle Schedule(const JobDesc& desc, std::span<const JobHandle> dependencies);
    bool IsCompleted(const JobHandle& handle) const;
    void Complete(JobHandle& handle);
    JobHandle Combine(std::span<const JobHandle> handles);
    void CompleteAll();
    void SetWorkerCount(int count);
    int WorkerCount() const { return workerCount; }
    void Shutdown();

private:
    JobScheduler();

    bool CheckCaller(const char* what) const;
    static bool IsDone(const JobHandle& handle);
    void EnsurePool();
    void StopPool();
    JobRecord* Allocate();
    void Reclaim();
    void Grow();
    void CompleteChain(const JobHandle& handle);
    void WaitUntilDone(const JobRecord& record);

    // Called on any thread.
    static void RunnerEntry(void* record);
    void Start(JobRecord& record);
    void RunBatches(JobRecord& record);
    void Finish(JobRecord& record);
    void Release(JobRecord& record);

    // Main thread only.
    std::thread::id mainThread;
    int workerCount = 1;
    std::vector<std::unique_ptr<JobRecord[]>> chunks;
    JobRecord* freeList = nullptr;

    // Replaced only while no record is in flight, so workers read them without a lock.
    std::unique_ptr<WorkerPool> pool;
    std::atomic<int> runnersPerJob{1};

    std::atomic<JobRecord*> retired{nullptr};  // records no thread refers to any more, for reuse
    std::atomic<int> unfinished{0};            // scheduled and not yet finished
    std::atomic<int> unretired{0};             // allocated and still referred to by some thread
    std::atomic<int> waiters{0};               // main thread asleep in a wait
    std::mutex waitMutex;
    std::condition_variable waitDone;
};

}  // namespace zemba::detail
