// The voxel hot paths on the 3,000-voxel hauler chassis from content/, each beside the limit it is
// measured against:
//   BM_VoxelMeshRebuild     count + build jobs of every group, all voxels alive, scheduled and completed
//                           (the index slots never change and are written at set-up, so a rebuild
//                           writes the 576 vertex bytes of each voxel)
//   BM_VoxelMeshBytesLimit  a memcpy of the whole mesh (720 bytes per voxel) into the same buffers
//   BM_VoxelCarve           one 10 % hit: CarveMarkJob scheduled and completed, its voxels listed
//                           (and the flags restored after)
//   BM_NearestLimit         the squared distances of every voxel to the hit, nth_element for the nearest
//                           10 %, then a sort of those: the carve's output, nearest first
//   BM_VoxelColliderRefit   every cell of a 6 x 10 grid refitted (filter + fit jobs), through the
//                           collider generator
//   BM_VoxelColliderRefitAfterHit  a 10 % hit, then the refit of the cells it touched; compare with
//                           one BM_PhysicsStep/8cars
//   BM_VoxelBodyRebuild     the same rebuild through the components, mesh upload included
//   BM_VoxelBodyRebuildAndHulls  and the physics rebuilding the groups' convex hulls
// Each reports allocs_per_iter (operator new calls per iteration); the voxel paths fail when they
// allocate. Compare the Time (wall clock) columns: the CPU column is the main thread's share only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/CountingAllocator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/jobs/Jobs.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "game/voxel/VoxelColliderGenerator.h"
#include "game/voxel/VoxelMeshBuilder.h"
#include "game/voxel/VoxelStateManipulator.h"
#include "game/voxel/VoxelStructure.h"

namespace zemba {
namespace {

constexpr const char* CLOUD = "chassis_hauler";
const glm::vec3 HIT_POINT(0.6f, 0.9f, 1.3f);  // the front right corner, where a ram lands

std::shared_ptr<const VoxelCloudSO> LoadCloud(benchmark::State& state) {
    auto cloud = VoxelCloudLoader::Load(std::string(ZEMBA_CONTENT_DIR) + "/voxels/" + CLOUD + ".zvox");
    if (!cloud) state.SkipWithError("the benchmark cloud is missing from content/voxels");
    else if (cloud->VoxelCount() != state.range(0)) state.SkipWithError("the benchmark cloud changed size");
    return cloud;
}

// Runs the hot path untimed until a window of 100 runs allocates nothing (the job record pool and
// every buffer have grown to their peak; under a loaded machine that can take a few windows), then
// reports that window. Every voxel path must allocate nothing: one that still does fails its benchmark.
template <class Body>
void CheckAllocations(benchmark::State& state, Body&& body) {
    constexpr int RUNS = 100;
    std::uint64_t allocations = 0;
    for (int window = 0; window < 20; ++window) {
        const std::uint64_t before = CountingAllocator::Allocations();
        for (int i = 0; i < RUNS; ++i) body();
        allocations = CountingAllocator::Allocations() - before;
        if (allocations == 0) break;
    }
    state.counters["allocs_per_iter"] = static_cast<double>(allocations) / RUNS;
    if (allocations != 0) state.SkipWithError("the hot path allocated");
}

// The structure's arrays and one builder's buffers per group, as VoxelStructure and VoxelBuilder hold
// them, without the scene objects.
struct MeshBuffers {
    NativeArray<glm::vec4> positions;
    NativeArray<bool> states;
    struct Group {
        NativeArray<std::int32_t> indices;
        NativeArray<int> aliveCounts;
        NativeArray<VoxelVertexData> vertices;
        NativeArray<std::int32_t> triangles;
    };
    std::vector<Group> groups;

    explicit MeshBuffers(const VoxelCloudSO& cloud) {
        const int count = cloud.VoxelCount();
        positions = NativeArray<glm::vec4>(count);
        states = NativeArray<bool>(count);
        for (int v = 0; v < count; ++v) {
            positions[v] = cloud.localPositions[static_cast<std::size_t>(v)];
            states[v] = true;
        }
        for (const auto& sub : cloud.subClouds) {
            const int n = static_cast<int>(sub.indices.size());
            Group g{NativeArray<std::int32_t>(n), NativeArray<int>(ChunkCount(n)), NativeArray<VoxelVertexData>(24 * n),
                    NativeArray<std::int32_t>(36 * n)};
            for (int j = 0; j < n; ++j) g.indices[j] = sub.indices[static_cast<std::size_t>(j)];
            VoxelMeshBuildJob::WriteCubeIndices(g.triangles.AsSlice());  // as VoxelBuilder does at set-up
            groups.push_back(std::move(g));
        }
    }
    ~MeshBuffers() {
        positions.Dispose();
        states.Dispose();
        for (Group& g : groups) {
            g.indices.Dispose();
            g.aliveCounts.Dispose();
            g.vertices.Dispose();
            g.triangles.Dispose();
        }
    }
    MeshBuffers(const MeshBuffers&) = delete;
    MeshBuffers& operator=(const MeshBuffers&) = delete;
};

void BM_VoxelMeshRebuild(benchmark::State& state) {
    const auto cloud = LoadCloud(state);
    if (!cloud) return;
    MeshBuffers buffers(*cloud);
    std::vector<JobHandle> handles(buffers.groups.size());
    auto rebuild = [&] {
        for (std::size_t k = 0; k < buffers.groups.size(); ++k) {
            auto& g = buffers.groups[k];
            const JobHandle count =
                Jobs::Schedule(AliveCountJob{buffers.states.AsReadOnly(), g.indices.AsReadOnly(), g.aliveCounts.AsSlice()});
            handles[k] = Jobs::ScheduleParallelFor(
                g.aliveCounts.Length(), 1,
                VoxelMeshBuildJob{g.vertices.AsSlice(), buffers.positions.AsReadOnly(), buffers.states.AsReadOnly(), g.indices.AsReadOnly(),
                                  g.aliveCounts.AsReadOnly()},
                count);
        }
        for (JobHandle& h : handles) h.Complete();
        benchmark::ClobberMemory();
    };
    CheckAllocations(state, rebuild);
    for (auto _ : state) rebuild();
    state.SetBytesProcessed(state.iterations() * state.range(0) * (24 * 24 + 36 * 4));
    state.counters["workers"] = Jobs::WorkerCount();
}
BENCHMARK(BM_VoxelMeshRebuild)->Arg(3000)->Unit(benchmark::kMicrosecond);

void BM_VoxelMeshBytesLimit(benchmark::State& state) {
    const auto cloud = LoadCloud(state);
    if (!cloud) return;
    MeshBuffers buffers(*cloud);
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * (24 * 24 + 36 * 4);
    std::vector<std::byte> source(bytes, std::byte{1});
    auto copy = [&] {
        const std::byte* from = source.data();
        for (auto& g : buffers.groups) {
            const std::size_t v = static_cast<std::size_t>(g.vertices.Length()) * sizeof(VoxelVertexData);
            const std::size_t i = static_cast<std::size_t>(g.triangles.Length()) * sizeof(std::int32_t);
            std::memcpy(g.vertices.data(), from, v);
            std::memcpy(g.triangles.data(), from + v, i);
            from += v + i;
        }
        benchmark::ClobberMemory();
    };
    CheckAllocations(state, copy);
    for (auto _ : state) copy();
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_VoxelMeshBytesLimit)->Arg(3000)->Unit(benchmark::kMicrosecond);

// As the manipulator does it: schedule, complete, move the carved voxels into the carved list.
void BM_VoxelCarve(benchmark::State& state) {
    const auto cloud = LoadCloud(state);
    if (!cloud) return;
    const int count = cloud->VoxelCount();
    MeshBuffers buffers(*cloud);
    NativeArray<std::uint64_t> keys(count, NativeArrayOptions::UninitializedMemory);
    NativeArray<float> distances(CarveMarkJob::DistanceScratchLength(count), NativeArrayOptions::UninitializedMemory);
    NativeArray<std::uint8_t> flags(CarveMarkJob::FlagScratchLength(count), NativeArrayOptions::UninitializedMemory);
    NativeArray<std::int32_t> output(count, NativeArrayOptions::UninitializedMemory);
    NativeArray<int> outputCount(1);
    NativeList<std::int32_t> carved(count);
    const int ejectCount = count / 10;
    auto carve = [&] {
        Jobs::Schedule(CarveMarkJob{ejectCount, glm::vec4(HIT_POINT, 0.0f), buffers.positions.AsReadOnly(), buffers.states.AsSlice(),
                                    keys.AsSlice(), distances.AsSlice(), flags.AsSlice(), output.AsSlice(), outputCount.AsSlice()})
            .Complete();
        carved.Clear();
        for (int i = 0; i < outputCount[0]; ++i) carved.Add(output[i]);
        outputCount[0] = 0;
        // Undo the hit so that every run carves a whole car (300 flag writes).
        for (int i = 0; i < carved.Length(); ++i) buffers.states[carved[i]] = true;
    };
    CheckAllocations(state, carve);
    for (auto _ : state) carve();
    if (carved.Length() != ejectCount) state.SkipWithError("the carve removed the wrong number of voxels");
    keys.Dispose();
    distances.Dispose();
    flags.Dispose();
    output.Dispose();
    outputCount.Dispose();
    carved.Dispose();
}
BENCHMARK(BM_VoxelCarve)->Arg(3000)->Unit(benchmark::kMicrosecond);

void BM_NearestLimit(benchmark::State& state) {
    const auto cloud = LoadCloud(state);
    if (!cloud) return;
    const int count = cloud->VoxelCount();
    const std::vector<glm::vec4>& positions = cloud->localPositions;
    std::vector<float> distances(static_cast<std::size_t>(count));
    const glm::vec4 origin(HIT_POINT, 0.0f);
    auto nearest = [&] {
        for (int v = 0; v < count; ++v) {
            const glm::vec4 d = positions[static_cast<std::size_t>(v)] - origin;
            distances[static_cast<std::size_t>(v)] = d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w;
        }
        const auto cut = distances.begin() + count / 10;
        std::nth_element(distances.begin(), cut, distances.end());
        std::sort(distances.begin(), cut);
        benchmark::DoNotOptimize(distances.data());
        benchmark::ClobberMemory();
    };
    CheckAllocations(state, nearest);
    for (auto _ : state) nearest();
}
BENCHMARK(BM_NearestLimit)->Arg(3000)->Unit(benchmark::kMicrosecond);

// The collider generator on a body (6 x 10 cells), its refits finished as the end of the frame does.
struct ColliderBody {
    World world;
    VoxelStructure* structure = nullptr;
    VoxelColliderGenerator* generator = nullptr;

    explicit ColliderBody(std::shared_ptr<const VoxelCloudSO> cloud) {
        GameObject* body = GameObject::Create("Body");
        structure = body->AddComponent<VoxelStructure>();
        generator = body->AddComponent<VoxelColliderGenerator>();
        generator->horizontalDivisions = 5;
        generator->verticalDivisions = 9;
        generator->boundsCoverage = {2.4f, 4.0f};
        structure->Initialize(std::vector{std::move(cloud)});
        world.RunFrames(3, 0.02);  // the cell lists and the first fit
    }
};

// A change that names no voxel: every cell refitted.
void BM_VoxelColliderRefit(benchmark::State& state) {
    const auto cloud = LoadCloud(state);
    if (!cloud) return;
    ColliderBody body(cloud);
    auto refit = [&] {
        body.structure->MarkAsChanged();
        body.generator->FinishRecalculations();
    };
    CheckAllocations(state, refit);
    for (auto _ : state) refit();
    state.counters["cells"] = static_cast<double>(body.generator->calculators().size());
}
BENCHMARK(BM_VoxelColliderRefit)->Arg(3000)->Unit(benchmark::kMicrosecond);

// A 10 % hit at the front right corner, then the refit it causes; the next run repairs it (the same
// voxels, the same cells), so every run changes 300 flags and refits what holds them.
void BM_VoxelColliderRefitAfterHit(benchmark::State& state) {
    const auto cloud = LoadCloud(state);
    if (!cloud) return;
    ColliderBody body(cloud);
    std::vector<std::int32_t> hit(static_cast<std::size_t>(cloud->VoxelCount()));
    for (std::size_t v = 0; v < hit.size(); ++v) hit[v] = static_cast<std::int32_t>(v);
    auto distance = [&](std::int32_t v) {
        const glm::vec4 d = cloud->localPositions[static_cast<std::size_t>(v)] - glm::vec4(HIT_POINT, 0.0f);
        return d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w;
    };
    std::stable_sort(hit.begin(), hit.end(), [&](std::int32_t a, std::int32_t b) { return distance(a) < distance(b); });
    hit.resize(hit.size() / 10);
    int touched = 0;
    auto refit = [&] {
        body.structure->BeginMainThreadWrite();
        for (const std::int32_t v : hit) body.structure->n_States[v] = !body.structure->n_States[v];
        body.structure->MarkAsChanged(hit);
        touched = 0;
        for (const auto& cell : body.generator->calculators()) touched += cell->IsRecalculating() ? 1 : 0;
        body.generator->FinishRecalculations();
    };
    CheckAllocations(state, refit);
    for (auto _ : state) refit();
    state.counters["cells"] = static_cast<double>(touched);
}
BENCHMARK(BM_VoxelColliderRefitAfterHit)->Arg(3000)->Unit(benchmark::kMicrosecond);

// The component path: a data-changed event, then the frame that finishes it (jobs, mesh upload and
// bounds, the convex colliders' corner lists). BM_VoxelBodyRebuildAndHulls adds the physics step that
// recomputes the convex hulls from those corners. bullet_allocs_per_iter counts the blocks Bullet took
// from its own allocator (operator new does not see them).
void VoxelBodyRebuild(benchmark::State& state, bool withHulls) {
    const auto cloud = LoadCloud(state);
    if (!cloud) return;
    World world;
    GameObject* body = GameObject::Create("Body");
    auto* structure = body->AddComponent<VoxelStructure>();
    auto* builder = body->AddComponent<VoxelMeshBuilder>();
    structure->Initialize(std::vector{cloud});
    world.RunFrames(3, 0.02);
    if (!withHulls)
        for (const auto& group : builder->builders()) group->targetCollider()->SetEnabled(false);
    auto frame = [&] {
        structure->MarkAsChanged();
        world.Frame(0.02);
    };
    CheckAllocations(state, frame);
    const std::uint64_t bulletBefore = PhysicsWorld::BulletAllocationCount();
    for (auto _ : state) frame();
    state.counters["bullet_allocs_per_iter"] =
        static_cast<double>(PhysicsWorld::BulletAllocationCount() - bulletBefore) / static_cast<double>(state.iterations());
}
void BM_VoxelBodyRebuild(benchmark::State& state) { VoxelBodyRebuild(state, false); }
void BM_VoxelBodyRebuildAndHulls(benchmark::State& state) { VoxelBodyRebuild(state, true); }
BENCHMARK(BM_VoxelBodyRebuild)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VoxelBodyRebuildAndHulls)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zemba
