// Parallel-for, deferred-length parallel-for, parallel writers and the in-job sort: the shapes the
// voxel filters, mesh builders, bounds fitters and carves are made of.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/jobs/Jobs.h"
#include "engine/jobs/NativeArray.h"
#include "engine/jobs/NativeList.h"
#include "engine/jobs/NativeSort.h"
#include "tests/engine/jobs/AssertCounter.h"

namespace zemba {
namespace {

// Each index owns its slot: a plain increment, so running an index twice shows as 2, and running it
// twice at once shows as a race in the thread-sanitizer lane.
struct MarkJob {
    // The array behind it must start zeroed and stay alive until the parallel-for has completed.
    NativeSlice<int> hits;
    void Execute(int index) { hits[index] += 1; }
};

// Goes through the list: index is a position in it, and the value found there picks the slot. A
// value listed twice would leave a 2, and a lost one a 0.
struct MarkListedJob {
    // Taken when the job is scheduled but read when it runs, so the job has to depend on whatever
    // fills the list.
    NativeList<int>::DeferredJobArray listed;
    NativeSlice<int> hits;
    void Execute(int index) { hits[listed[index]] += 1; }
};

// Appends 0 .. count-1 from one job, so the list's length is known only once it has run.
struct FillJob {
    NativeList<int>::ParallelWriter out;
    int count;
    void Execute() {
        for (int i = 0; i < count; ++i) out.Add(i);
    }
};

// The filter of the voxel mesh builder: append the indices whose flag is set.
struct FilterJob {
    NativeSlice<const bool> flags;
    NativeList<int>::ParallelWriter out;
    void Execute(int index) {
        // Batches append as they get there, so the order of the result depends on timing. Users of
        // this job sort the list or compute something that ignores order.
        if (flags[index]) out.Add(index);
    }
};

struct AppendJob {
    NativeList<int>::ParallelWriter out;
    void Execute(int index) { out.Add(index); }
};

// The bounds fitter's shape: one job over a list it did not know the length of when scheduled.
struct SumListedJob {
    NativeList<int>::DeferredJobArray listed;
    // Needs two elements: the sum goes to slot 0 and the length the job saw goes to slot 1.
    NativeSlice<long long> out;
    void Execute() {
        long long sum = 0;
        for (int i = 0; i < listed.Length(); ++i) sum += listed[i];
        out[0] = sum;
        out[1] = listed.Length();
    }
};

struct CoverageCase {
    int length;
    int batch;
};
void PrintTo(const CoverageCase& c, std::ostream* out) { *out << "length " << c.length << ", batch " << c.batch; }

// The parameter pairs a length and batch size with a worker count, so each shape runs on each
// number of workers.
class ParallelForCoverage : public testing::TestWithParam<std::tuple<CoverageCase, int>> {
protected:
    void SetUp() override { Jobs::SetWorkerCount(std::get<1>(GetParam())); }
    int Length() const { return std::get<0>(GetParam()).length; }
    int Batch() const { return std::get<0>(GetParam()).batch; }

    // A skipped index leaves 0 and a repeated one leaves 2 or more; both count as a miss.
    static int Misses(const NativeArray<int>& hits) {
        int wrong = 0;
        for (int h : hits) wrong += h != 1;
        return wrong;
    }
};

TEST_P(ParallelForCoverage, RunsEveryIndexExactlyOnce) {
    NativeArray<int> hits(Length());
    Jobs::ScheduleParallelFor(Length(), Batch(), MarkJob{hits.AsSlice()}).Complete();
    EXPECT_EQ(Misses(hits), 0);
    hits.Dispose();
}

// The list is still empty when the parallel-for is scheduled or is being filled at that moment, so
// the right number of indices can come only from its length after fill.
TEST_P(ParallelForCoverage, DeferredFormRunsOverTheLengthTheListHasWhenItStarts) {
    NativeList<int> listed(Length());
    NativeArray<int> hits(Length());
    JobHandle fill = Jobs::Schedule(FillJob{listed.AsParallelWriter(), Length()});
    JobHandle mark = Jobs::ScheduleParallelForDeferred(
        listed, Batch(), MarkListedJob{listed.AsDeferredJobArray(), hits.AsSlice()}, fill);
    // Also finishes fill, on which mark depends, so both the list and the hits can be read and
    // disposed.
    mark.Complete();
    EXPECT_EQ(listed.Length(), Length());
    EXPECT_EQ(Misses(hits), 0);
    listed.Dispose();
    hits.Dispose();
}

// The shapes sit around the batch borders: nothing at all, one short of a batch, exactly one, one
// over (33 by 32), an uneven rest (100 by 7 leaves 2), and a batch larger than the whole range (17
// by 1000).
INSTANTIATE_TEST_SUITE_P(
    Shapes, ParallelForCoverage,
    testing::Combine(testing::Values(CoverageCase{0, 1}, CoverageCase{1, 1}, CoverageCase{1, 32}, CoverageCase{31, 32},
                                     CoverageCase{32, 32}, CoverageCase{33, 32}, CoverageCase{100, 7},
                                     CoverageCase{1000, 16}, CoverageCase{4096, 64}, CoverageCase{5000, 1},
                                     CoverageCase{17, 1000}),
                     testing::Values(1, 2, 7)),
    [](const testing::TestParamInfo<std::tuple<CoverageCase, int>>& param) {
        const CoverageCase c = std::get<0>(param.param);
        // Suite names must be unique and may not contain spaces or punctuation, so the three
        // numbers are joined by words, as in Length33Batch32Workers2.
        return "Length" + std::to_string(c.length) + "Batch" + std::to_string(c.batch) + "Workers" +
               std::to_string(std::get<1>(param.param));
    });

TEST(DeferredParallelFor, LengthAtSchedulingDoesNotCount) {
    NativeList<int> listed(40);
    NativeArray<int> hits(40);
    // These five entries cover slots 35 to 39 and the job adds 0 to 34, so all forty are hit once.
    // Had the length of 5 at scheduling been used, 35 slots would have stayed at 0.
    for (int i = 0; i < 5; ++i) listed.Add(35 + i);  // already in the list when the jobs are scheduled
    JobHandle fill = Jobs::Schedule(FillJob{listed.AsParallelWriter(), 35});
    Jobs::ScheduleParallelForDeferred(listed, 16, MarkListedJob{listed.AsDeferredJobArray(), hits.AsSlice()}, fill)
        .Complete();
    int wrong = 0;
    for (int h : hits) wrong += h != 1;
    EXPECT_EQ(wrong, 0);
    listed.Dispose();
    hits.Dispose();
}

TEST(DeferredParallelFor, EmptyResultRunsNothingAndCompletes) {
    NativeArray<bool> flags(300);  // all false: the filter finds nothing
    NativeList<int> alive(300);
    NativeArray<int> hits(300);
    JobHandle filter = Jobs::ScheduleParallelFor(300, 32, FilterJob{flags.AsReadOnly(), alive.AsParallelWriter()});
    JobHandle mark =
        Jobs::ScheduleParallelForDeferred(alive, 16, MarkListedJob{alive.AsDeferredJobArray(), hits.AsSlice()}, filter);
    // With no indices to run, the job still has to reach completion and take its dependency with
    // it, or this wait would hang.
    mark.Complete();
    EXPECT_TRUE(filter.IsCompleted());
    EXPECT_EQ(alive.Length(), 0);
    int touched = 0;
    // Every slot starts at 0 and can only go up, so a sum of 0 proves that no index ran.
    for (int h : hits) touched += h;
    EXPECT_EQ(touched, 0);
    flags.Dispose();
    alive.Dispose();
    hits.Dispose();
}

TEST(DeferredJobArray, SingleJobReadsTheListItsDependencyFilled) {
    NativeArray<bool> flags(1000);
    for (int i = 0; i < 1000; ++i) flags[i] = i % 3 == 0;
    NativeList<int> alive(1000);
    // One slot for the sum and one for the length, as SumListedJob writes them.
    NativeArray<long long> result(2);
    JobHandle filter = Jobs::ScheduleParallelFor(1000, 16, FilterJob{flags.AsReadOnly(), alive.AsParallelWriter()});
    Jobs::Schedule(SumListedJob{alive.AsDeferredJobArray(), result.AsSlice()}, filter).Complete();

    long long expected = 0;
    // Adds up the multiples of 3 from 0 to 999, of which there are 334. Sum and count are the same
    // in whatever order the filter appended them.
    for (int i = 0; i < 1000; i += 3) expected += i;
    EXPECT_EQ(result[0], expected);
    EXPECT_EQ(result[1], 334);
    flags.Dispose();
    alive.Dispose();
    result.Dispose();
}

// ---- parallel writer -------------------------------------------------------------------------------

TEST(ParallelWriter, ConcurrentAppendsKeepEveryValueExactlyOnce) {
    Jobs::SetWorkerCount(8);
    NativeArray<bool> flags(10000);
    for (int i = 0; i < 10000; ++i) flags[i] = i % 2 == 0;
    // Exactly as large as the 5000 even indices below 10000, so a single append too many would
    // already overflow.
    NativeList<int> even(5000);
    Jobs::ScheduleParallelFor(10000, 16, FilterJob{flags.AsReadOnly(), even.AsParallelWriter()}).Complete();

    std::vector<int> got(even.data(), even.data() + even.Length());
    // The order of concurrent appends is not fixed, so the values are sorted first; the comparison
    // then catches lost, doubled and foreign values alike.
    std::sort(got.begin(), got.end());
    std::vector<int> expected;
    for (int i = 0; i < 10000; i += 2) expected.push_back(i);
    EXPECT_EQ(got, expected);
    flags.Dispose();
    even.Dispose();
}

// With more appends than capacity the surplus must be refused; 100 into 100 is the exact fit that
// must not assert at all.
struct OverflowCase {
    int capacity;
    int appends;
};
void PrintTo(const OverflowCase& c, std::ostream* out) { *out << c.appends << " appends into " << c.capacity; }

class ParallelWriterOverflow : public testing::TestWithParam<OverflowCase> {};

// The list's block is exactly `capacity` elements, so a write past it would also be an ASan report.
TEST_P(ParallelWriterOverflow, IsCaughtDroppedAndNeverPastCapacity) {
    // Many workers and small batches make it likely that several threads reach the end of the list
    // together.
    Jobs::SetWorkerCount(8);
    const OverflowCase c = GetParam();
    test::AssertCounter asserts;
    NativeList<int> list(c.capacity);
    Jobs::ScheduleParallelFor(c.appends, 4, AppendJob{list.AsParallelWriter()}).Complete();

    const int kept = std::min(c.capacity, c.appends);
    // One assertion for each refused append: 1000 appends into 100 slots give 900.
    EXPECT_EQ(asserts.Count(), c.appends - kept);
    // The length must stop at the capacity and not include the refused appends; the copy below
    // relies on it.
    EXPECT_EQ(list.Length(), kept);
    std::vector<int> got(list.data(), list.data() + list.Length());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end()) << "a slot was written twice";
    // Which indices survive is up to timing, so only their range is checked. The empty case comes
    // first because front and back are undefined on an empty vector.
    EXPECT_TRUE(got.empty() || (got.front() >= 0 && got.back() < c.appends));
    list.Dispose();
}

INSTANTIATE_TEST_SUITE_P(Sizes, ParallelWriterOverflow,
                         testing::Values(OverflowCase{0, 100}, OverflowCase{1, 50}, OverflowCase{100, 100},
                                         OverflowCase{100, 1000}, OverflowCase{999, 5000}),
                         [](const testing::TestParamInfo<OverflowCase>& param) {
                             return "Capacity" + std::to_string(param.param.capacity) + "Appends" +
                                    std::to_string(param.param.appends);
                         });

// ---- sort ------------------------------------------------------------------------------------------

// The carve's comparer: nearer to the origin first, by squared distance.
struct DistanceComparer {
    float origin;
    // A view, so the positions must stay alive and unchanged while the sort runs.
    NativeSlice<const float> positions;
    int Compare(int x, int y) const {
        // Squaring drops the side: with origin 5, positions 3 and 7 both give 4 and compare as
        // equal.
        const float dx = (positions[x] - origin) * (positions[x] - origin);
        const float dy = (positions[y] - origin) * (positions[y] - origin);
        return dx < dy ? -1 : (dx > dy ? 1 : 0);
    }
};

struct SortByDistanceJob {
    // The indices are what gets reordered; the positions they point to stay where they are.
    NativeSlice<int> indices;
    DistanceComparer comparer;
    void Execute() { SortInPlace(indices, comparer); }
};

struct SortDescendingJob {
    NativeSlice<int> values;
    void Execute() {
        // A callable returning bool is accepted as well as an object with a three-way Compare. It
        // must be strict, so > and not >=.
        SortInPlace(values, [](int a, int b) { return a > b; });
    }
};

TEST(SortInPlace, ThreeWayComparerSortsInsideAJob) {
    constexpr int COUNT = 1000;
    NativeArray<float> positions(COUNT);
    NativeArray<int> indices(COUNT);
    for (int i = 0; i < COUNT; ++i) {
        // The remainder takes 101 different values over 1000 elements, so each position occurs
        // nine or ten times.
        positions[i] = static_cast<float>((i * 7919) % 101) * 0.139f;  // many equal distances
        indices[i] = i;
    }
    Jobs::Schedule(SortByDistanceJob{indices.AsSlice(), {5.0f, positions.AsReadOnly()}}).Complete();

    const DistanceComparer comparer{5.0f, positions.AsReadOnly()};
    int unordered = 0;
    // Counts only pairs in the wrong order; equal neighbours are fine, as their order is not
    // specified here.
    for (int i = 1; i < COUNT; ++i) unordered += comparer.Compare(indices[i - 1], indices[i]) > 0;
    std::vector<int> sorted(indices.begin(), indices.end());
    std::sort(sorted.begin(), sorted.end());
    bool permutation = true;
    // Sorted, the indices must read 0 to 999 again. Order alone would not reveal a sort that lost
    // one index and doubled another.
    for (int i = 0; i < COUNT; ++i) permutation = permutation && sorted[static_cast<std::size_t>(i)] == i;
    EXPECT_EQ(unordered, 0);
    EXPECT_TRUE(permutation);
    positions.Dispose();
    indices.Dispose();
}

TEST(SortInPlace, LessThanComparerSortsInsideAJob) {
    NativeArray<int> values(257);
    // 31 and 257 share no factor, so this is a shuffle of 0 to 256 without repeats.
    for (int i = 0; i < 257; ++i) values[i] = (i * 31) % 257;
    Jobs::Schedule(SortDescendingJob{values.AsSlice()}).Complete();
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end(), [](int a, int b) { return a > b; }));
    values.Dispose();
}

// Equal keys come out in an order that depends only on what the array held before: a headless run
// replays the same carves.
TEST(SortInPlace, SameContentsGiveTheSameOrderOfEqualKeys) {
    constexpr int COUNT = 600;
    NativeArray<float> positions(COUNT);
    NativeArray<int> first(COUNT);
    NativeArray<int> second(COUNT);
    for (int i = 0; i < COUNT; ++i) {
        // Positions 0 to 11 around an origin of 5.5 pair up, 0 with 11, 1 with 10 and so on,
        // leaving six distances shared by 100 indices each.
        positions[i] = static_cast<float>(i % 12);
        // 37 shares no factor with 600, so both arrays start as the same shuffle of 0 to 599.
        first[i] = second[i] = (i * 37) % COUNT;
    }
    const DistanceComparer comparer{5.5f, positions.AsReadOnly()};
    JobHandle a = Jobs::Schedule(SortByDistanceJob{first.AsSlice(), comparer});
    // May run at the same time as the first sort: both only read the positions, and each writes
    // its own array.
    JobHandle b = Jobs::Schedule(SortByDistanceJob{second.AsSlice(), comparer});
    JobHandle::Combine(a, b).Complete();
    EXPECT_TRUE(std::equal(first.begin(), first.end(), second.begin()));
    positions.Dispose();
    first.Dispose();
    second.Dispose();
}

// ---- worker count ----------------------------------------------------------------------------------

struct SortAscendingJob {
    NativeList<int>::DeferredJobArray listed;
    NativeSlice<int> out;
    void Execute() {
        // Cut to the length the list has when the job runs. Sorting the whole of out would mix its
        // unused zeros in with the results.
        NativeSlice<int> target = out.Slice(0, listed.Length());
        for (int i = 0; i < listed.Length(); ++i) target[i] = listed[i];
        // The listed indices are all different, so ascending order has exactly one outcome,
        // whatever order they arrived in.
        SortInPlace(target, [](int a, int b) { return a < b; });
    }
};

// Filter (unordered output), then sort and sum: the result may not depend on how many threads ran it.
std::vector<int> FilterSortOn(int workers) {
    Jobs::SetWorkerCount(workers);
    constexpr int COUNT = 20000;
    NativeArray<bool> flags(COUNT);
    // The index is converted to unsigned and the product wraps, giving a scattered pattern that is
    // the same on every call; roughly three in seven pass.
    for (int i = 0; i < COUNT; ++i) flags[i] = (i * 2654435761u) % 7 < 3;
    // Room for every index, so the filter cannot overflow however many pass.
    NativeList<int> alive(COUNT);
    NativeArray<int> sorted(COUNT);
    JobHandle filter = Jobs::ScheduleParallelFor(COUNT, 32, FilterJob{flags.AsReadOnly(), alive.AsParallelWriter()});
    Jobs::Schedule(SortAscendingJob{alive.AsDeferredJobArray(), sorted.AsSlice()}, filter).Complete();
    // Copied out before the arrays are disposed, and only as far as the filter's count; what lies
    // beyond was not written.
    std::vector<int> result(sorted.begin(), sorted.begin() + alive.Length());
    flags.Dispose();
    alive.Dispose();
    sorted.Dispose();
    return result;
}

TEST(Jobs, SameResultOnOneAndManyWorkers) {
    const std::vector<int> one = FilterSortOn(1);
    // Without this check, a filter that found nothing would make the comparisons below pass on
    // empty vectors.
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(FilterSortOn(4), one);
    EXPECT_EQ(FilterSortOn(12), one);
}

}  // namespace
}  // namespace zemba
