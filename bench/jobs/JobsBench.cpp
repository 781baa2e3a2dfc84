// The job system's costs: the fixed price of one job (what dozens of voxel jobs per frame pay), and a
// parallel-for beside the plain loop doing the same per-item work.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/jobs/Jobs.h"
#include "engine/jobs/NativeArray.h"

namespace zemba {
namespace {

struct EmptyJob {
    void Execute() {}
};

void BM_JobScheduleComplete(benchmark::State& state) {
    for (auto _ : state) {
        JobHandle handle = Jobs::Schedule(EmptyJob{});
        handle.Complete();
    }
}
BENCHMARK(BM_JobScheduleComplete);

// Complete() on a handle whose job is long done: the end-of-frame call on an idle builder.
void BM_JobCompleteWhenDone(benchmark::State& state) {
    JobHandle done = Jobs::Schedule(EmptyJob{});
    JobHandle copy = done;
    done.Complete();
    for (auto _ : state) {
        JobHandle again = copy;
        again.Complete();
        benchmark::DoNotOptimize(again);
    }
}
BENCHMARK(BM_JobCompleteWhenDone);

// A few hundred nanoseconds of dependent float math per item, about one voxel's mesh build.
inline float ItemWork(int index) {
    float x = static_cast<float>(index) * 0.001f;
    for (int k = 0; k < 18; ++k) x = std::sin(x) * 1.0001f + 0.5f;
    return x;
}

struct ItemWorkJob {
    NativeSlice<float> out;
    void Execute(int index) { out[index] = ItemWork(index); }
};

void BM_PlainLoop(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    NativeArray<float> out(count);
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) out[i] = ItemWork(i);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
    out.Dispose();
}
BENCHMARK(BM_PlainLoop)->Arg(4096)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ParallelFor(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    NativeArray<float> out(count);
    for (auto _ : state) {
        Jobs::ScheduleParallelFor(count, 32, ItemWorkJob{out.AsSlice()}).Complete();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["workers"] = Jobs::WorkerCount();
    out.Dispose();
}
BENCHMARK(BM_ParallelFor)->Arg(4096)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace zemba
