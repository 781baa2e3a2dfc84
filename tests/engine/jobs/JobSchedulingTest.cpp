// Single jobs, dependencies, Combine and Complete, on several worker counts. The thread-sanitizer
// lane runs these on the plain-thread back end: a missing happens-before edge shows up as a report
// even where the values happen to come out right.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/jobs/JobHandle.h"
#include "engine/jobs/Jobs.h"
#include "engine/jobs/NativeArray.h"
#include "tests/engine/jobs/AssertCounter.h"

namespace zemba {
namespace {

// Step k of a chain: records when it ran, and builds on what step k-1 wrote.
struct ChainStepJob {
    // Both slices view arrays the test owns and disposes after the chain completes. Step k writes
    // slot k of each and no other slot.
    NativeSlice<int> values;
    NativeSlice<int> ranAt;
    // Shared by the whole chain; the number a step draws is its position in the real order of
    // execution.
    std::atomic<int>* ticket;
    int step;
    void Execute() {
        // Relaxed is enough to hand out distinct numbers, and it is also needed: a stronger order
        // here would create a happens-before edge between steps and could hide a missing one in
        // the scheduler.
        ranAt[step] = ticket->fetch_add(1, std::memory_order_relaxed);
        // Step 0 has no predecessor to read. Step 5 reads the 5 that step 4 left in slot 4 and
        // stores 6, so a step that runs too early breaks every value after it.
        const int previous = step == 0 ? 0 : values[step - 1];
        values[step] = previous + 1;
    }
};

// A plain, non-atomic write: the target must outlive the job, and another job may read it only
// through a dependency on this one.
struct WriteJob {
    int* target;
    int value;
    void Execute() { *target = value; }
};

// The two inputs may be the same address, as in SumJob{&root, &root, &left}, which then doubles
// the value.
struct SumJob {
    const int* a;
    const int* b;
    int* out;
    void Execute() { *out = *a + *b; }
};

// The increment has to be atomic because several of these jobs may run at once. It orders nothing
// else, so the tests read the total after completion.
struct CountJob {
    std::atomic<int>* runs;
    void Execute() { runs->fetch_add(1, std::memory_order_relaxed); }
};

// Holds its worker until the test opens the gate: the only way to see a job "not yet completed"
// without timing anything.
struct GateJob {
    // Owned by the test, which has to set it before it waits on this job; otherwise the job spins
    // and the wait never ends.
    const std::atomic<bool>* open;
    std::atomic<bool>* finished;
    void Execute() {
        while (!open->load(std::memory_order_acquire)) std::this_thread::yield();
        // Set as the last act of the job, so a dependent that sees false was started before the
        // gate had finished.
        finished->store(true, std::memory_order_release);
    }
};

// Loads the flag once and does not wait for it, so the result tells whether the gate had already
// finished when this job ran.
struct ObserveJob {
    const std::atomic<bool>* flag;
    bool* sawFlag;
    void Execute() { *sawFlag = flag->load(std::memory_order_acquire); }
};

class JobScheduling : public testing::TestWithParam<int> {
protected:
    // The count is set through a static call and no teardown here puts it back, so it carries over
    // into later tests that do not set their own.
    void SetUp() override { Jobs::SetWorkerCount(GetParam()); }
};

TEST_P(JobScheduling, ChainRunsInDependencyOrder) {
    constexpr int STEPS = 200;
    NativeArray<int> values(STEPS);
    NativeArray<int> ranAt(STEPS);
    std::atomic<int> ticket{0};
    JobHandle last;
    // The first job receives a default handle, which means no dependency; each later one receives
    // the handle of the job scheduled just before it.
    for (int step = 0; step < STEPS; ++step)
        last = Jobs::Schedule(ChainStepJob{values.AsSlice(), ranAt.AsSlice(), &ticket, step}, last);
    // Waiting for the last step covers all 200, and it must come before the arrays are read or
    // disposed.
    last.Complete();

    int outOfOrder = 0;
    // Each comparison adds 0 or 1, so a broken chain gives one failure with a count rather than
    // hundreds. Step 7 must have drawn ticket 7 and stored 8.
    for (int step = 0; step < STEPS; ++step) outOfOrder += (ranAt[step] != step) + (values[step] != step + 1);
    EXPECT_EQ(outOfOrder, 0);
    values.Dispose();
    ranAt.Dispose();
}

TEST_P(JobScheduling, JoinAfterCombineSeesBothBranches) {
    for (int round = 0; round < 50; ++round) {
        // The jobs hold the addresses of these locals, so d has to be completed before the round
        // ends.
        int root = 0, left = 0, right = 0, joined = 0;
        JobHandle a = Jobs::Schedule(WriteJob{&root, round});
        JobHandle b = Jobs::Schedule(SumJob{&root, &root, &left}, a);
        JobHandle c = Jobs::Schedule(SumJob{&root, &root, &right}, a);
        // Depends on a only by way of b and c, and reads what both branches wrote.
        JobHandle d = Jobs::Schedule(SumJob{&left, &right, &joined}, JobHandle::Combine(b, c));
        d.Complete();
        // In round 3 root is 3, left and right are 6 each, and joined is 12. A branch that was not
        // waited for would leave its initial 0 in the sum.
        ASSERT_EQ(joined, 4 * round) << "round " << round;
    }
}

TEST_P(JobScheduling, CombineWaitsForEveryInput) {
    std::array<int, 10> written{};
    std::array<JobHandle, 10> handles;
    for (std::size_t i = 0; i < handles.size(); ++i)
        handles[i] = Jobs::Schedule(WriteJob{&written[i], static_cast<int>(i) + 1});

    int firstThree = 0, firstPair = 0, all = 0;
    JobHandle three = JobHandle::Combine(handles[0], handles[1], handles[2]);
    // Reads the first and the last of the three inputs, slots 0 and 2, which hold 1 and 3.
    JobHandle sumThree = Jobs::Schedule(SumJob{&written[0], &written[2], &firstThree}, three);
    JobHandle sumPair =
        Jobs::Schedule(SumJob{&written[3], &written[4], &firstPair}, JobHandle::Combine(handles[3], handles[4]));
    // Ten inputs fold into a tree of barriers.
    JobHandle everything = JobHandle::Combine(handles);
    // Slots 0 and 9 are the two ends of the input, so a fold that lost either end could give
    // something other than 1 + 10.
    JobHandle sumAll = Jobs::Schedule(SumJob{&written[0], &written[9], &all}, everything);
    // One wait covers all thirteen jobs, because the sums depend on the ten writes.
    JobHandle::Combine(sumThree, sumPair, sumAll).Complete();

    EXPECT_EQ(firstThree, 1 + 3);
    EXPECT_EQ(firstPair, 4 + 5);
    EXPECT_EQ(all, 1 + 10);
    EXPECT_TRUE(everything.IsCompleted());
    // None of these handles was completed directly; they must read as finished because jobs that
    // depend on them have finished.
    for (JobHandle& h : handles) EXPECT_TRUE(h.IsCompleted());
}

TEST_P(JobScheduling, CompletingTheLastJobCompletesTheWholeChain) {
    int x = 0, y = 0, z = 0;
    JobHandle a = Jobs::Schedule(WriteJob{&x, 1});
    JobHandle b = Jobs::Schedule(SumJob{&x, &x, &y}, a);
    JobHandle c = Jobs::Schedule(SumJob{&y, &y, &z}, b);
    // The only wait in this test. The values double along the chain, x = 1, y = 2, z = 4, so z
    // also shows that the order was kept.
    c.Complete();
    EXPECT_TRUE(a.IsCompleted());
    EXPECT_TRUE(b.IsCompleted());
    EXPECT_TRUE(c.IsCompleted());
    EXPECT_EQ(z, 4);
}

// Polled from the main thread, as a routine would: a job that reads as completed never has a
// dependency that does not.
TEST_P(JobScheduling, CompletedJobNeverHasAnUnfinishedDependency) {
    int laggingDependencies = 0;
    for (int round = 0; round < 500; ++round) {
        // Lives for one round. Leaving the scope is sound once third reads as completed, since the
        // other two jobs holding this address come before it.
        std::atomic<int> runs{0};
        JobHandle first = Jobs::Schedule(CountJob{&runs});
        JobHandle second = Jobs::Schedule(CountJob{&runs}, first);
        // Depends on first twice, directly and through second, so a shared dependency is covered
        // as well.
        JobHandle third = Jobs::Schedule(CountJob{&runs}, JobHandle::Combine(first, second));
        while (!third.IsCompleted()) std::this_thread::yield();
        // Must be read after third has been seen as completed; read earlier, an unfinished first
        // or second would be perfectly legal.
        laggingDependencies += !first.IsCompleted() + !second.IsCompleted();
    }
    EXPECT_EQ(laggingDependencies, 0);
}

TEST_P(JobScheduling, CompleteIsIdempotent) {
    std::atomic<int> runs{0};
    JobHandle handle = Jobs::Schedule(CountJob{&runs});
    // Both handles name the same job, so waiting through either one must neither hang nor run it
    // again.
    JobHandle copy = handle;
    handle.Complete();
    handle.Complete();
    copy.Complete();
    copy.Complete();
    EXPECT_TRUE(handle.IsCompleted());
    EXPECT_TRUE(copy.IsCompleted());
    EXPECT_EQ(runs.load(), 1);
}

TEST_P(JobScheduling, UnfinishedJobHoldsBackItsDependents) {
    std::atomic<bool> open{false}, gateFinished{false};
    bool dependentSawGate = false;
    JobHandle gate = Jobs::Schedule(GateJob{&open, &gateFinished});
    JobHandle dependent = Jobs::Schedule(ObserveJob{&gateFinished, &dependentSawGate}, gate);
    JobHandle both = JobHandle::Combine(gate, dependent);

    // The gate is still shut, so these three checks do not depend on how fast the workers are.
    EXPECT_FALSE(gate.IsCompleted());
    EXPECT_FALSE(dependent.IsCompleted());
    EXPECT_FALSE(both.IsCompleted());
    // Has to come before the wait below, which would otherwise block on a job that is waiting for
    // this flag.
    open.store(true, std::memory_order_release);
    both.Complete();
    EXPECT_TRUE(dependentSawGate);
    EXPECT_TRUE(gate.IsCompleted());
}

TEST_P(JobScheduling, HandlesOfRecycledRecordsStayCompleted) {
    std::atomic<int> runs{0};
    JobHandle old = Jobs::Schedule(CountJob{&runs});
    JobHandle stale = old;
    old.Complete();
    Jobs::Shutdown();  // every record is free again, so the next ones reuse old's

    std::atomic<bool> open{false};
    // Built at its final size and not grown afterwards: atomics cannot be moved, and the jobs keep
    // pointers to the elements.
    std::vector<std::atomic<bool>> finished(150);
    std::vector<JobHandle> blocked;
    // All 150 jobs stay unfinished while the gate is shut. If stale reads as completed now, that
    // cannot be because a new job in its old record happened to finish.
    for (std::atomic<bool>& f : finished) blocked.push_back(Jobs::Schedule(GateJob{&open, &f}));
    EXPECT_TRUE(stale.IsCompleted());
    stale.Complete();  // would wait on a stranger's job if the generation were not checked
    open.store(true, std::memory_order_release);
    JobHandle::Combine(blocked).Complete();
    EXPECT_EQ(runs.load(), 1);
}

TEST_P(JobScheduling, ManyFramesOfJobsReuseTheirRecords) {
    std::atomic<int> runs{0};
    for (int frame = 0; frame < 300; ++frame) {
        std::array<JobHandle, 40> frameJobs;
        // In even frames jobs 1 to 39 depend on job 0, while job 0 gets its own still default
        // handle and so depends on nothing. In odd frames all forty are independent.
        for (JobHandle& h : frameJobs)
            h = Jobs::Schedule(CountJob{&runs}, frame % 2 ? JobHandle{} : frameJobs[0]);
        for (JobHandle& h : frameJobs) h.Complete();
    }
    EXPECT_EQ(runs.load(), 300 * 40);
}

INSTANTIATE_TEST_SUITE_P(Workers, JobScheduling, testing::Values(1, 3, 8),
                         [](const testing::TestParamInfo<int>& param) {
                             return std::to_string(param.param) + "Workers";
                         });

// ---- handles without jobs --------------------------------------------------------------------------

TEST(JobHandle, DefaultHandleHasNothingToWaitFor) {
    JobHandle none;
    EXPECT_TRUE(none.IsCompleted());
    none.Complete();
    EXPECT_TRUE(JobHandle::Combine(JobHandle{}, JobHandle{}).IsCompleted());
    EXPECT_TRUE(JobHandle::Combine(std::span<const JobHandle>{}).IsCompleted());
}

TEST(JobHandle, CombineOfFinishedHandlesIsFinished) {
    std::atomic<int> runs{0};
    JobHandle a = Jobs::Schedule(CountJob{&runs});
    JobHandle b = Jobs::Schedule(CountJob{&runs});
    JobHandle::Combine(a, b).Complete();
    EXPECT_TRUE(JobHandle::Combine(a, b, JobHandle{}).IsCompleted());
    EXPECT_EQ(runs.load(), 2);
}

// ---- misuse ----------------------------------------------------------------------------------------

struct EmptyJob {
    void Execute() {}
};

// Holds a plain function pointer, so the misuse cases must be lambdas without captures.
struct MisuseJob {
    void (*action)();
    void Execute() { action(); }
};

struct MisuseCase {
    const char* name;
    void (*action)();
};
// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// MisuseCase.
void PrintTo(const MisuseCase& c, std::ostream* out) { *out << c.name; }

class JobMisuseInsideAJob : public testing::TestWithParam<MisuseCase> {};

TEST_P(JobMisuseInsideAJob, Asserts) {
    test::AssertCounter asserts;
    // Complete returns after the job has run, so the count is settled before it is read, whichever
    // thread ran the job.
    Jobs::Schedule(MisuseJob{GetParam().action}).Complete();
    EXPECT_EQ(asserts.Count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, JobMisuseInsideAJob,
    testing::Values(MisuseCase{"Schedule", [] { Jobs::Schedule(EmptyJob{}); }},
                    MisuseCase{"CompleteAll", [] { Jobs::CompleteAll(); }},
                    MisuseCase{"SetWorkerCount", [] { Jobs::SetWorkerCount(2); }},
                    MisuseCase{"Combine", [] { JobHandle::Combine(JobHandle{}, JobHandle{}); }}),
    [](const testing::TestParamInfo<MisuseCase>& param) { return std::string(param.param.name); });

TEST(Jobs, SchedulingFromAnotherThreadAssertsAndSchedulesNothing) {
    Jobs::WorkerCount();  // this thread is the main thread: it touched the job system first
    test::AssertCounter asserts;
    std::atomic<int> runs{0};
    // Written on the other thread and read here after join, which supplies the ordering between
    // the two.
    JobHandle fromThread;
    std::thread other([&] { fromThread = Jobs::Schedule(CountJob{&runs}); });
    other.join();
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_TRUE(fromThread.IsCompleted());
    // Flushes the system before the final check, so a job that had been scheduled after all would
    // show up in runs.
    Jobs::CompleteAll();
    EXPECT_EQ(runs.load(), 0);
}

struct ThrowingJob {
    void Execute() { throw std::runtime_error("voxel index garbage"); }
};

// The throw comes before the increment, so the bad index is missing from the count.
struct ThrowAtJob {
    int badIndex;
    std::atomic<int>* runs;
    void Execute(int index) {
        if (index == badIndex) throw std::runtime_error("bad voxel");
        runs->fetch_add(1, std::memory_order_relaxed);
    }
};

TEST(Jobs, ThrowingJobIsReportedAndCountsAsFinished) {
    Debug::SetEchoToStderr(false);
    // The log counter is a running total that may already hold errors from earlier tests, so the
    // difference is what gets checked.
    const std::size_t errorsBefore = Debug::Count(LogType::Error);
    std::atomic<int> after{0}, others{0};
    JobHandle thrower = Jobs::Schedule(ThrowingJob{});
    JobHandle next = Jobs::Schedule(CountJob{&after}, thrower);
    // Batch size 1: only the throwing index is lost.
    JobHandle batches = Jobs::ScheduleParallelFor(100, 1, ThrowAtJob{42, &others});
    JobHandle::Combine(next, batches).Complete();
    Debug::SetEchoToStderr(true);

    // One error for the single job and one for index 42 of the parallel-for.
    EXPECT_EQ(Debug::Count(LogType::Error) - errorsBefore, 2u);
    // The dependent still runs: a dependency that threw counts as finished and does not block the
    // chain.
    EXPECT_EQ(after.load(), 1);
    EXPECT_EQ(others.load(), 99);
}

// A bad length and a bad batch fall back differently: length -5 runs nothing, while batch 0 or -3
// still runs all 10 indices.
struct RangeCase {
    int length;
    int batch;
    int expectedRuns;
};
void PrintTo(const RangeCase& c, std::ostream* out) { *out << "length " << c.length << ", batch " << c.batch; }

class JobBadRange : public testing::TestWithParam<RangeCase> {};

TEST_P(JobBadRange, AssertsAndFallsBack) {
    test::AssertCounter asserts;
    std::atomic<int> runs{0};
    struct Job {
        std::atomic<int>* runs;
        void Execute(int) { runs->fetch_add(1, std::memory_order_relaxed); }
    };
    Jobs::ScheduleParallelFor(GetParam().length, GetParam().batch, Job{&runs}).Complete();
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(runs.load(), GetParam().expectedRuns);
}

INSTANTIATE_TEST_SUITE_P(Ranges, JobBadRange,
                         testing::Values(RangeCase{-5, 16, 0}, RangeCase{10, 0, 10}, RangeCase{10, -3, 10}),
                         [](const testing::TestParamInfo<RangeCase>& param) {
                             if (param.param.length < 0) return std::string("NegativeLength");
                             return param.param.batch == 0 ? std::string("ZeroBatch") : std::string("NegativeBatch");
                         });

struct SlowJob {
    int* out;
    void Execute() {
        // Unsigned, so the multiplication below wraps by definition instead of overflowing.
        // Setting the lowest bit at the end makes the result non-zero, which tells a finished job
        // from the initial 0.
        unsigned value = 1;
        for (int i = 0; i < 200000; ++i) value = value * 1664525u + 1013904223u;
        *out = static_cast<int>(value | 1u);
    }
};

TEST(Jobs, ChangingTheWorkerCountFinishesJobsInFlight) {
    int out = 0;
    Jobs::SetWorkerCount(2);
    JobHandle inFlight = Jobs::Schedule(SlowJob{&out});
    // There is no Complete on inFlight; this call alone has to finish the job before it returns.
    Jobs::SetWorkerCount(5);
    EXPECT_TRUE(inFlight.IsCompleted());
    EXPECT_NE(out, 0);
    EXPECT_EQ(Jobs::WorkerCount(), 5);

    test::AssertCounter asserts;
    // Zero workers is refused with one assertion and falls back to one worker; the job scheduled
    // last shows that the system still runs after that.
    Jobs::SetWorkerCount(0);
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(Jobs::WorkerCount(), 1);
    Jobs::Schedule(SlowJob{&out}).Complete();
}

}  // namespace
}  // namespace zemba
