// JobHandle: the completion token of a scheduled job, used as a dependency of later jobs and waited on
// with Complete() on the main thread. A default handle stands for "nothing to wait on".
//
// A handle is a record pointer plus the record's generation; records are pooled and reused, and a
// handle whose record has moved on reads as completed. Copies are cheap and all equivalent.
#pragma once

#include <cstdint>
#include <span>

namespace zemba {

namespace detail {
struct JobRecord;
class JobScheduler;
}  // namespace detail

class JobHandle {
public:
    JobHandle() = default;

    // Waits until the job, and with it every job it depends on, has finished; while it waits, the main
    // thread runs batches of those jobs that no worker has taken yet. Idempotent: a completed handle
    // returns at once. Leaves this handle empty.
    void Complete();
    // True once the job has finished; then every job it depends on reads as completed too.
    bool IsCompleted() const;

    // A handle that completes when all of the given ones have.
    static JobHandle Combine(JobHandle a, JobHandle b);
    static JobHandle Combine(JobHandle a, JobHandle b, JobHandle c);
    static JobHandle Combine(std::span<const JobHandle> handles);

private:
    friend class detail::JobScheduler;
    JobHandle(detail::JobRecord* r, std::uint64_t g) : record(r), generation(g) {}

    detail::JobRecord* record = nullptr;
    std::uint64_t generation = 0;
};

}  // namespace zemba
