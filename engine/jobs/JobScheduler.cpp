#include "engine/jobs/JobScheduler.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace zemba::detail {

namespace {

constexpr int MAX_DEPENDENCIES = 3;
constexpr int RECORDS_PER_CHUNK = 64;
// Records made up front: how many jobs may be in flight at once before the pool first has to grow.
// A record stays pinned until every runner queued for its job has run, even a runner that finds no
// batch left, so on a loaded machine whose workers lag a frame or two behind, a busy frame's records
// stay out much longer than its jobs take: the margin is for that.
constexpr int INITIAL_CHUNKS = 64;
// Before the pool grows, how long the main thread waits for lagging runners to let records go.
constexpr auto RECLAIM_PATIENCE = std::chrono::milliseconds(2);
constexpr int CHUNK_SLOTS = 256;  // chunk list capacity, so growing the pool later allocates one block
constexpr int MAX_WORKERS = Jobs::MAX_WORKERS;
constexpr int START_SPINS = 64;

thread_local bool t_insideJob = false;

}  // namespace

// One link of a "who waits for me" list. Each record embeds the links it hangs on its dependencies'
// lists, so building the graph allocates nothing.
struct DependencyEdge {
    JobRecord* waiter = nullptr;
    DependencyEdge* next = nullptr;
};

namespace {
// A finished record's dependents list is closed with this, so a late Schedule sees "already done".
DependencyEdge g_closedList;
DependencyEdge* const CLOSED = &g_closedList;
}  // namespace

// Life of a record: allocated and filled on the main thread; published when its first dependency
// edge is linked (or when it starts); started by whoever releases its last dependency; run by
// runners and the helping main thread; finished by whoever ends its last batch; retired when the
// last thread lets go of it; reused by the main thread, which bumps the generation so that old
// handles read as completed.
struct JobRecord {
    alignas(64) unsigned char job[MAX_JOB_BYTES];

    // Written on the main thread before the record is published.
    JobFunction function = nullptr;
    int length = 0;
    int batchSize = 1;
    const std::atomic<int>* deferredLength = nullptr;

    // Main thread only.
    std::uint64_t generation = 0;
    std::array<JobHandle, MAX_DEPENDENCIES> dependencies{};
    int dependencyCount = 0;
    JobRecord* nextFree = nullptr;

    // Written by the starting thread, published by `started`.
    int startLength = 0;
    int batchCount = 0;

    std::array<DependencyEdge, MAX_DEPENDENCIES> edges{};
    std::atomic<int> pending{0};        // unfinished dependencies, plus one while scheduling
    std::atomic<int> nextBatch{0};      // claim counter
    std::atomic<int> batchesLeft{0};    // the thread that takes it to 0 finishes the job
    std::atomic<int> references{0};     // runners not yet returned, plus one until finished
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    std::atomic<DependencyEdge*> dependents{nullptr};
    JobRecord* nextRetired = nullptr;
};

JobScheduler& JobScheduler::Instance() {
    static JobScheduler scheduler;
    return scheduler;
}

JobScheduler::JobScheduler() : mainThread(std::this_thread::get_id()) {
    chunks.reserve(CHUNK_SLOTS);
    for (int i = 0; i < INITIAL_CHUNKS; ++i) Grow();
    const int hardware = static_cast<int>(std::thread::hardware_concurrency());
    workerCount = std::clamp(hardware - 1, 1, MAX_WORKERS);
}

JobScheduler::~JobScheduler() { StopPool(); }

bool JobScheduler::CheckCaller(const char* what) const {
    if (std::this_thread::get_id() == mainThread && !t_insideJob) [[likely]]
        return true;
    char message[128];
    std::snprintf(message, sizeof message, "%s belongs to the main thread, outside jobs", what);
    AssertFailed("main thread", message, __FILE__, __LINE__);
    return false;
}

bool JobScheduler::IsDone(const JobHandle& handle) {
    if (handle.record == nullptr) return true;
    if (handle.record->generation != handle.generation) return true;  // finished and reused since
    return handle.record->done.load(std::memory_order_acquire);
}

// ---- main thread -----------------------------------------------------------------------------------

JobHandle JobScheduler::Schedule(const JobDesc& desc, std::span<const JobHandle> dependencies) {
    if (!CheckCaller("Jobs::Schedule")) return {};
    int length = desc.length;
    if (length < 0) {
        ZEMBA_ASSERT(length >= 0, "a parallel-for length must not be negative; running no index");
        length = 0;
    }
    int batchSize = desc.batchSize;
    if (batchSize < 1) {
        ZEMBA_ASSERT(batchSize >= 1, "a batch size must be at least 1; using 1");
        batchSize = 1;
    }
    EnsurePool();

    JobRecord& record = *Allocate();
    if (desc.size > 0) std::memcpy(record.job, desc.job, desc.size);
    record.function = desc.function;
    record.length = length;
    record.batchSize = batchSize;
    record.deferredLength = desc.deferredLength;
    record.dependencyCount = 0;
    record.startLength = 0;
    record.batchCount = 0;
    record.pending.store(1, std::memory_order_relaxed);
    record.nextBatch.store(0, std::memory_order_relaxed);
    record.batchesLeft.store(0, std::memory_order_relaxed);
    record.references.store(1, std::memory_order_relaxed);
    record.started.store(false, std::memory_order_relaxed);
    record.done.store(false, std::memory_order_relaxed);
    record.dependents.store(nullptr, std::memory_order_relaxed);
    unfinished.fetch_add(1, std::memory_order_relaxed);

    const std::size_t linkable = std::min<std::size_t>(dependencies.size(), MAX_DEPENDENCIES);
    for (const JobHandle& dependency : dependencies.first(linkable)) {
        if (IsDone(dependency)) continue;
        DependencyEdge& edge = record.edges[static_cast<std::size_t>(record.dependencyCount)];
        edge.waiter = &record;
        // Counted before linking: the dependency may finish and release us the moment we are linked.
        record.pending.fetch_add(1, std::memory_order_relaxed);
        std::atomic<DependencyEdge*>& list = dependency.record->dependents;
        DependencyEdge* head = list.load(std::memory_order_acquire);
        bool linked = true;
        do {
            if (head == CLOSED) {
                linked = false;
                break;
            }
            edge.next = head;
        } while (!list.compare_exchange_weak(head, &edge, std::memory_order_release, std::memory_order_acquire));
        if (linked) {
            record.dependencies[static_cast<std::size_t>(record.dependencyCount++)] = dependency;
        } else {
            record.pending.fetch_sub(1, std::memory_order_acq_rel);  // never the last: we still hold one
        }
    }

    const JobHandle handle(&record, record.generation);
    if (record.pending.fetch_sub(1, std::memory_order_acq_rel) == 1) Start(record);
    return handle;
}

bool JobScheduler::IsCompleted(const JobHandle& handle) const {
    if (!CheckCaller("JobHandle::IsCompleted")) return false;
    return IsDone(handle);
}

void JobScheduler::Complete(JobHandle& handle) {
    if (!CheckCaller("JobHandle::Complete")) return;
    CompleteChain(handle);
    handle = {};
}

// Dependencies first, so that the main thread can help with each job of the chain in turn.
void JobScheduler::CompleteChain(const JobHandle& handle) {
    if (IsDone(handle)) return;
    JobRecord& record = *handle.record;
    for (int i = 0; i < record.dependencyCount; ++i)
        CompleteChain(record.dependencies[static_cast<std::size_t>(i)]);
    // Every dependency is done, so whoever finished the last one is starting this job right now
    // (often this thread itself). Give it a moment rather than sleeping through a job we could run.
    for (int spin = 0; spin < START_SPINS && !record.started.load(std::memory_order_acquire); ++spin)
        std::this_thread::yield();
    if (record.started.load(std::memory_order_acquire)) RunBatches(record);
    WaitUntilDone(record);
}

void JobScheduler::WaitUntilDone(const JobRecord& record) {
    if (record.done.load(std::memory_order_acquire)) return;
    // Paired with Finish: either it sees us waiting and wakes us, or we see the job done.
    waiters.fetch_add(1, std::memory_order_seq_cst);
    {
        std::unique_lock lock(waitMutex);
        waitDone.wait(lock, [&] { return record.done.load(std::memory_order_seq_cst); });
    }
    waiters.fetch_sub(1, std::memory_order_relaxed);
}

JobHandle JobScheduler::Combine(std::span<const JobHandle> handles) {
    if (!CheckCaller("JobHandle::Combine")) return {};
    std::array<JobHandle, MAX_DEPENDENCIES> group{};
    std::size_t count = 0;
    for (const JobHandle& handle : handles) {
        if (IsDone(handle)) continue;
        group[count++] = handle;
        if (count == group.size()) {  // fold into a barrier and keep going
            group[0] = Schedule(JobDesc{}, group);
            count = 1;
        }
    }
    if (count == 0) return {};
    if (count == 1) return group[0];
    return Schedule(JobDesc{}, std::span<const JobHandle>(group.data(), count));
}

void JobScheduler::CompleteAll() {
    if (!CheckCaller("Jobs::CompleteAll")) return;
    if (unfinished.load(std::memory_order_seq_cst) == 0) return;
    waiters.fetch_add(1, std::memory_order_seq_cst);
    {
        std::unique_lock lock(waitMutex);
        waitDone.wait(lock, [&] { return unfinished.load(std::memory_order_seq_cst) == 0; });
    }
    waiters.fetch_sub(1, std::memory_order_relaxed);
}

void JobScheduler::SetWorkerCount(int count) {
    if (!CheckCaller("Jobs::SetWorkerCount")) return;
    if (count < 1 || count > MAX_WORKERS) {
        ZEMBA_ASSERT(count >= 1 && count <= MAX_WORKERS, "worker count must be within [1, 256]; clamped");
        count = std::clamp(count, 1, MAX_WORKERS);
    }
    if (count == workerCount) return;
    StopPool();
    workerCount = count;
}

void JobScheduler::Shutdown() {
    if (!CheckCaller("Jobs::Shutdown")) return;
    StopPool();
}

void JobScheduler::EnsurePool() {
    if (pool) return;
    runnersPerJob.store(workerCount, std::memory_order_relaxed);
    pool = CreateWorkerPool(workerCount);
}

void JobScheduler::StopPool() {
    if (!pool) return;
    // Waiting on unfinished jobs is not enough: runners that found no batch left still hold records.
    if (unfinished.load(std::memory_order_seq_cst) != 0) {
        waiters.fetch_add(1, std::memory_order_seq_cst);
        {
            std::unique_lock lock(waitMutex);
            waitDone.wait(lock, [&] { return unfinished.load(std::memory_order_seq_cst) == 0; });
        }
        waiters.fetch_sub(1, std::memory_order_relaxed);
    }
    while (unretired.load(std::memory_order_acquire) != 0) std::this_thread::yield();
    pool.reset();
}

JobRecord* JobScheduler::Allocate() {
    if (freeList == nullptr) Reclaim();
    if (freeList == nullptr && unretired.load(std::memory_order_acquire) > 0) {
        // Every record is out: most are finished jobs whose idle runners have not been scheduled yet.
        // Waiting a moment for them costs less than a pool that keeps growing on a busy machine.
        const auto giveUp = std::chrono::steady_clock::now() + RECLAIM_PATIENCE;
        while (freeList == nullptr && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::yield();
            Reclaim();
        }
    }
    if (freeList == nullptr) Grow();
    JobRecord* record = freeList;
    freeList = record->nextFree;
    ++record->generation;
    unretired.fetch_add(1, std::memory_order_relaxed);
    return record;
}

void JobScheduler::Reclaim() {
    JobRecord* record = retired.exchange(nullptr, std::memory_order_acquire);
    while (record != nullptr) {
        JobRecord* next = record->nextRetired;
        record->nextFree = freeList;
        freeList = record;
        record = next;
    }
}

// The pool only grows, to the largest number of records in flight at once; it is never shrunk.
void JobScheduler::Grow() {
    chunks.push_back(std::make_unique<JobRecord[]>(RECORDS_PER_CHUNK));
    JobRecord* chunk = chunks.back().get();
    for (int i = RECORDS_PER_CHUNK - 1; i >= 0; --i) {
        chunk[i].nextFree = freeList;
        freeList = &chunk[i];
    }
}

// ---- any thread ------------------------------------------------------------------------------------

void JobScheduler::Start(JobRecord& record) {
    const int length =
        record.deferredLength != nullptr ? record.deferredLength->load(std::memory_order_acquire) : record.length;
    record.startLength = std::max(length, 0);
    record.batchCount = record.function == nullptr
                            ? 0
                            : static_cast<int>((static_cast<long long>(record.startLength) + record.batchSize - 1) /
                                               record.batchSize);
    if (record.batchCount == 0) {  // a barrier, or nothing to do
        record.started.store(true, std::memory_order_release);
        Finish(record);
        return;
    }
    record.batchesLeft.store(record.batchCount, std::memory_order_relaxed);
    const int runners = std::min(record.batchCount, runnersPerJob.load(std::memory_order_relaxed));
    record.references.fetch_add(runners, std::memory_order_relaxed);
    record.started.store(true, std::memory_order_release);
    for (int i = 0; i < runners; ++i) pool->Enqueue(&JobScheduler::RunnerEntry, &record);
}

void JobScheduler::RunnerEntry(void* argument) {
    JobScheduler& scheduler = Instance();
    JobRecord& record = *static_cast<JobRecord*>(argument);
    scheduler.RunBatches(record);
    scheduler.Release(record);
}

void JobScheduler::RunBatches(JobRecord& record) {
    const int batchCount = record.batchCount;
    const int batchSize = record.batchSize;
    const int length = record.startLength;
    int executed = 0;
    for (;;) {
        const int batch = record.nextBatch.fetch_add(1, std::memory_order_relaxed);
        if (batch >= batchCount) break;
        const int begin = batch * batchSize;
        const int end = begin + std::min(batchSize, length - begin);
        t_insideJob = true;
        try {
            record.function(record.job, begin, end);
        } catch (const std::exception& error) {
            Debug::LogError(std::string("a worker job threw and was abandoned: ") + error.what());
        } catch (...) {
            Debug::LogError("a worker job threw and was abandoned");
        }
        t_insideJob = false;
        ++executed;
    }
    if (executed > 0 && record.batchesLeft.fetch_sub(executed, std::memory_order_acq_rel) == executed)
        Finish(record);
}

void JobScheduler::Finish(JobRecord& record) {
    // "Done" before any waiter starts: a job then never reads as done while one it depends on
    // does not, so a completed handle means its whole chain is completed.
    record.done.store(true, std::memory_order_seq_cst);
    DependencyEdge* edge = record.dependents.exchange(CLOSED, std::memory_order_acq_rel);
    while (edge != nullptr) {
        DependencyEdge* next = edge->next;  // read before the release: the waiter may run and be reused
        JobRecord& waiter = *edge->waiter;
        if (waiter.pending.fetch_sub(1, std::memory_order_acq_rel) == 1) Start(waiter);
        edge = next;
    }
    unfinished.fetch_sub(1, std::memory_order_seq_cst);
    if (waiters.load(std::memory_order_seq_cst) > 0) {
        { std::lock_guard lock(waitMutex); }
        waitDone.notify_all();
    }
    Release(record);
}

void JobScheduler::Release(JobRecord& record) {
    if (record.references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    JobRecord* head = retired.load(std::memory_order_relaxed);
    do {
        record.nextRetired = head;
    } while (!retired.compare_exchange_weak(head, &record, std::memory_order_release, std::memory_order_relaxed));
    unretired.fetch_sub(1, std::memory_order_release);
}

}  // namespace zemba::detail
