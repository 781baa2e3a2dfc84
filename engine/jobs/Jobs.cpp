/*
 * Forwards the public job calls to the one JobScheduler instance, so callers of Jobs.h never need
 * the scheduler's own header.
 */
#include "engine/jobs/Jobs.h"

#include "engine/jobs/JobScheduler.h"
#include "engine/jobs/WorkerPool.h"

namespace zemba {

JobHandle detail::ScheduleJob(const JobDesc& desc, JobHandle dependsOn) {
    // With no dependency given, the span still holds one entry, an empty handle, which Schedule
    // receives.
    return JobScheduler::Instance().Schedule(desc, std::span<const JobHandle>(&dependsOn, 1));
}

void Jobs::SetWorkerCount(int count) { detail::JobScheduler::Instance().SetWorkerCount(count); }
int Jobs::WorkerCount() { return detail::JobScheduler::Instance().WorkerCount(); }
void Jobs::CompleteAll() { detail::JobScheduler::Instance().CompleteAll(); }
void Jobs::Shutdown() { detail::JobScheduler::Instance().Shutdown(); }
const char* Jobs::BackendName() { return detail::WorkerPoolBackendName(); }

}  // namespace zemba
