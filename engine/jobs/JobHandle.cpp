/*
 * Forwards handle operations to the one JobScheduler, which owns the job records; Complete and
 * IsCompleted answer for an empty handle without reaching it.
 */
#include "engine/jobs/JobHandle.h"

#include <array>

#include "engine/jobs/JobScheduler.h"

namespace zemba {

void JobHandle::Complete() {
    if (record == nullptr) return;  // nothing was ever scheduled: not even a thread check
    detail::JobScheduler::Instance().Complete(*this);
}

bool JobHandle::IsCompleted() const {
    if (record == nullptr) return true;
    return detail::JobScheduler::Instance().IsCompleted(*this);
}

JobHandle JobHandle::Combine(JobHandle a, JobHandle b) {
    // The scheduler reads this span only during the call. It leaves out finished handles and
    // returns a single unfinished one as it is, without scheduling a new job.
    const std::array<JobHandle, 2> handles{a, b};
    return detail::JobScheduler::Instance().Combine(handles);
}

JobHandle JobHandle::Combine(JobHandle a, JobHandle b, JobHandle c) {
    const std::array<JobHandle, 3> handles{a, b, c};
    return detail::JobScheduler::Instance().Combine(handles);
}

JobHandle JobHandle::Combine(std::span<const JobHandle> handles) {
    return detail::JobScheduler::Instance().Combine(handles);
}

}  // namespace zemba
