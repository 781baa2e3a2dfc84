// Worker jobs: the voxel filters, mesh builders, carves and bounds fits run here, off the main
// thread, and are completed on the main thread (usually at the end of the frame, so they overlap
// the draw). A job is a plain struct with `void Execute()` (single job) or `void Execute(int index)`
// (parallel-for); it holds NativeSlice / ParallelWriter / DeferredJobArray views of native buffers.
//
//   JobHandle filter = Jobs::ScheduleParallelFor(count, 32, StateFilterJob{...});
//   JobHandle build = Jobs::ScheduleParallelForDeferred(filtered, 16, MeshBuildJob{...}, filter);
//   ... end of frame: build.Complete();
//
// Decisions:
// - The main thread is the thread that first uses the job system. Scheduling, Complete, IsCompleted,
//   Combine and the worker settings belong to it; calling them from elsewhere, or from inside a job,
//   asserts (a scheduled job comes back as an empty handle).
// - A job is copied into a pooled record when scheduled (no heap allocation per job once the pool
//   has grown to the frame's peak). It must be trivially copyable and at most MAX_JOB_BYTES: views,
//   never owning containers; both are checked at compile time.
// - Parallel-for splits [0, length) into batches of batchSize indices; each batch runs on its own
//   copy of the job, so field changes made inside Execute are neither shared nor kept. Batches run in
//   any order on any thread; output order of parallel appends is undefined.
// - The deferred-length form reads the list's length when the job starts: once every dependency has
//   finished, on the thread that finished the last one.
// - Complete() lets the main thread help: it runs batches of the awaited chain that no worker has
//   started yet, so job code may run on the main thread too.
// - Worker count: hardware threads - 1 (at least 1) unless SetWorkerCount(n) says otherwise; it may
//   be called at any time on the main thread and completes every job in flight before it applies.
// - A job that throws is reported on the engine log and counts as finished; it never hangs Complete.
// - Nothing tracks which buffers a job touches: the caller completes a job before releasing what it
//   reads or writes (the sanitizer lanes catch a violation in tests).
// - Back ends (build option ZEMBA_JOBS_BACKEND): oneTBB supplies the worker threads through a task
//   arena; "threads" is a small pool of plain threads for the thread-sanitizer lane. Dependency
//   tracking and batch distribution are shared code, so that lane checks what we wrote.
#pragma once

#include <atomic>
#include <cstddef>
#include <type_traits>

#include "engine/jobs/JobHandle.h"
#include "engine/jobs/NativeList.h"

namespace zemba {

inline constexpr std::size_t MAX_JOB_BYTES = 256;

template <class Job>
concept SingleJob = requires(Job& job) { job.Execute(); };
template <class Job>
concept ParallelForJob = requires(Job& job, int index) { job.Execute(index); };

namespace detail {

// Runs indices [begin, end) of the job stored at `job`.
using JobFunction = void (*)(void* job, int begin, int end);

struct JobDesc {
    JobFunction function = nullptr;
    const void* job = nullptr;
    std::size_t size = 0;
    int length = 0;                                    // indices, when not deferred
    int batchSize = 1;
    const std::atomic<int>* deferredLength = nullptr;  // read when the job starts
};

JobHandle ScheduleJob(const JobDesc& desc, JobHandle dependsOn);

template <class Job>
constexpr void CheckJobType() {
    static_assert(std::is_trivially_copyable_v<Job> && std::is_trivially_destructible_v<Job>,
                  "a job is a plain struct of views (NativeSlice, ParallelWriter, DeferredJobArray), "
                  "not of owning containers");
    static_assert(sizeof(Job) <= MAX_JOB_BYTES, "job struct too large for a job record");
    static_assert(alignof(Job) <= 64, "job struct over-aligned");
}

template <class Job>
void RunSingle(void* job, int, int) {
    static_cast<Job*>(job)->Execute();
}

template <class Job>
void RunBatch(void* job, int begin, int end) {
    Job local = *static_cast<const Job*>(job);
    for (int index = begin; index < end; ++index) local.Execute(index);
}

}  // namespace detail

class Jobs {
public:
    template <SingleJob Job>
    static JobHandle Schedule(const Job& job, JobHandle dependsOn = {}) {
        detail::CheckJobType<Job>();
        return detail::ScheduleJob({&detail::RunSingle<Job>, &job, sizeof(Job), 1, 1, nullptr}, dependsOn);
    }

    template <ParallelForJob Job>
    static JobHandle ScheduleParallelFor(int length, int batchSize, const Job& job, JobHandle dependsOn = {}) {
        detail::CheckJobType<Job>();
        return detail::ScheduleJob({&detail::RunBatch<Job>, &job, sizeof(Job), length, batchSize, nullptr},
                                   dependsOn);
    }

    // Parallel-for over [0, list.Length()), the length read when the job starts (after dependsOn).
    template <ParallelForJob Job, class T>
    static JobHandle ScheduleParallelForDeferred(const NativeList<T>& list, int batchSize, const Job& job,
                                                 JobHandle dependsOn = {}) {
        detail::CheckJobType<Job>();
        if (!list.IsCreated()) [[unlikely]] {
            detail::ReportNotCreated("NativeList", "ScheduleParallelForDeferred()");
            return {};
        }
        return detail::ScheduleJob({&detail::RunBatch<Job>, &job, sizeof(Job), 0, batchSize, list.LengthSource()},
                                   dependsOn);
    }

    static constexpr int MAX_WORKERS = 256;
    // 1..MAX_WORKERS; anything else asserts and is clamped.
    static void SetWorkerCount(int count);
    static int WorkerCount();
    // Waits for every job scheduled so far.
    static void CompleteAll();
    // Completes everything and stops the workers; the next schedule starts them again.
    static void Shutdown();
    static const char* BackendName();  // "tbb" or "threads"
};

}  // namespace zemba
