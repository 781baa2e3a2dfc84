#include "game/voxel/VoxelStateManipulator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <span>
#include <string>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/jobs/Jobs.h"
#include "engine/math/Math.h"
#include "game/voxel/VoxelStructure.h"

namespace zemba {

namespace {

// The hit's voxel count, truncated toward zero like the float-to-int conversion it replaces, but kept
// inside [-1, voxelCount]: any count at or past the voxel count removes everything anyway.
int EjectCount(float count, int voxelCount) {
    if (count >= static_cast<float>(voxelCount)) return voxelCount;
    if (count <= -1.0f) return -1;
    return static_cast<int>(count);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] CarveMarkJob

namespace {

// Squared four-component distance; the same sums in the same order wherever it is evaluated.
inline float SquaredDistance(const glm::vec4& p, const glm::vec4& origin) {
    const glm::vec4 d = p - origin;
    return d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w;
}

}  // namespace

void CarveMarkJob::Execute() {
    const int count = voxelStates.Length();
    const int sampleCount = (count + SAMPLE_STRIDE - 1) / SAMPLE_STRIDE;
    if (voxelLocalPositions.Length() != count || scratchKeys.Length() < count ||
        scratchDistances.Length() < count + sampleCount || scratchFlags.Length() < count + 8) {
        ZEMBA_ASSERT(false, "CarveMarkJob buffers do not match the structure");
        return;
    }
    const glm::vec4* positions = voxelLocalPositions.data();
    bool* states = voxelStates.data();
    std::uint64_t* keys = scratchKeys.data();
    float* distances = scratchDistances.data();
    float* samples = distances + count;
    std::uint8_t* within = scratchFlags.data();
    const int wanted = std::max(ejectCount, 1);

    // Loops the compiler can vectorise: the distances, then (below) the alive count and a flag per
    // candidate.
    for (int v = 0; v < count; ++v) distances[v] = SquaredDistance(positions[v], localCarvePoint);

    // A distance at or past the wanted-th smallest, guessed from the alive voxels among every
    // SAMPLE_STRIDE-th with room to spare, so that the exact selection runs over a few hundred
    // candidates instead of every voxel. Whatever the guess, the candidates are all alive voxels within
    // it; when they are enough they hold the nearest ones and every voxel tied with the last of them,
    // so the result is the one a full sort gives. When they are not, every alive voxel is a candidate.
    float threshold = INFINITY;
    int sampled = 0;
    for (int v = 0; v < count; v += SAMPLE_STRIDE)
        if (states[v]) samples[sampled++] = distances[v];
    const int rank = wanted / SAMPLE_STRIDE + wanted / (2 * SAMPLE_STRIDE) + 8;
    if (rank < sampled) {
        std::nth_element(samples, samples + rank, samples + sampled);
        threshold = samples[rank];
    }

    int alive = 0;
    int candidates = 0;
    for (;;) {
        alive = 0;
        const auto* alive8 = reinterpret_cast<const std::uint8_t*>(states);
        for (int v = 0; v < count; ++v) {
            alive += alive8[v];
            within[v] = static_cast<std::uint8_t>(alive8[v] & (distances[v] <= threshold ? 1 : 0));
        }
        if (alive == 0) return;
        std::memset(within + count, 0, 8);
        // Candidates sit in runs (voxel order follows the lattice), so most 8-voxel words are empty.
        static_assert(std::endian::native == std::endian::little, "byte k of the word is voxel v + k");
        candidates = 0;
        for (int v = 0; v < count; v += 8) {
            std::uint64_t word;
            std::memcpy(&word, within + v, sizeof word);
            while (word != 0) {
                const int bit = std::countr_zero(word);
                const int voxel = v + bit / 8;
                // Distances are never negative, so their bit patterns order like the floats; the voxel
                // index below them breaks ties the same way on every run.
                keys[candidates++] = (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(distances[voxel])) << 32) |
                                     static_cast<std::uint32_t>(voxel);
                word &= word - 1;
            }
        }
        if (candidates >= std::min(wanted, alive) || threshold == INFINITY) break;
        threshold = INFINITY;  // the sample guessed short
    }
    // At least one voxel goes while any is alive, even when the count truncated to 0.
    const int remove = std::min(wanted, alive);
    if (remove < candidates) std::nth_element(keys, keys + remove, keys + candidates);
    // Listed nearest first, ties by the lower index: repairs give the farthest back first and the
    // repair pieces fly in the reverse of the carve.
    std::sort(keys, keys + remove);
    int& written = carvedCount[0];
    if (written + remove > carvedVoxels.Length()) {
        ZEMBA_ASSERT(false, "more voxels carved between two steps than the structure has");
        return;
    }
    std::int32_t* out = carvedVoxels.data() + written;
    for (int i = 0; i < remove; ++i) {
        const auto voxel = static_cast<std::int32_t>(keys[i] & 0xFFFFFFFFu);
        states[voxel] = false;
        out[i] = voxel;
    }
    written += remove;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] VoxelStateManipulator

void VoxelStateManipulator::Awake() {
    structure = GetComponent<VoxelStructure>();
    ZEMBA_ASSERT(structure != nullptr, "a VoxelStateManipulator needs a VoxelStructure on its object");
    if (structure) structure->VoxelStructureInitializedEvent.Add(this, &VoxelStateManipulator::OnStructureInitialized);
    scheduledMarkJobs.reserve(16);
}

void VoxelStateManipulator::OnStructureInitialized(VoxelStructure* ready) {
    const int count = ready->VoxelCount();
    n_markedVoxels = NativeList<std::int32_t>(count);
    n_carveKeys = NativeArray<std::uint64_t>(count, NativeArrayOptions::UninitializedMemory);
    n_carveDistances = NativeArray<float>(CarveMarkJob::DistanceScratchLength(count), NativeArrayOptions::UninitializedMemory);
    n_carveFlags = NativeArray<std::uint8_t>(CarveMarkJob::FlagScratchLength(count), NativeArrayOptions::UninitializedMemory);
    n_carveOutput = NativeArray<std::int32_t>(count, NativeArrayOptions::UninitializedMemory);
    n_carveOutputCount = NativeArray<int>(1);
    repairedVoxels.clear();
    repairedVoxels.reserve(static_cast<std::size_t>(count));
    ejectedCursor = 0;
    initialized = true;
}

void VoxelStateManipulator::OnDestroy() {
    // Pending carves write the structure's flags and these buffers: finish them before anything goes.
    for (CollisionJobHandle& pending : scheduledMarkJobs) pending.handle.Complete();
    scheduledMarkJobs.clear();
    if (structure) structure->VoxelStructureInitializedEvent.Remove(this, &VoxelStateManipulator::OnStructureInitialized);
    if (!initialized) return;
    n_markedVoxels.Dispose();
    n_carveKeys.Dispose();
    n_carveDistances.Dispose();
    n_carveFlags.Dispose();
    n_carveOutput.Dispose();
    n_carveOutputCount.Dispose();
    initialized = false;
}

void VoxelStateManipulator::CarveVoxels(glm::vec3 point, float ratio) {
    if (blocked) return;
    if (!initialized || !structure->HasData()) return;
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z) || !std::isfinite(ratio)) {
        Debug::LogWarning("VoxelStateManipulator on '" + gameObject().name() +
                          "': carve with a non-finite point or ratio ignored.");
        return;
    }
    const int voxelCount = structure->VoxelCount();
    const int ejectCount = EjectCount(ConvertToActualRatio(ratio) * static_cast<float>(voxelCount), voxelCount);
    const glm::vec3 local = transform().InverseTransformPoint(point);

    CarveMarkJob job{ejectCount,
                     glm::vec4(local, 0.0f),
                     structure->n_localPositions.AsReadOnly(),
                     structure->n_States.AsSlice(),
                     n_carveKeys.AsSlice(),
                     n_carveDistances.AsSlice(),
                     n_carveFlags.AsSlice(),
                     n_carveOutput.AsSlice(),
                     n_carveOutputCount.AsSlice()};
    // After every reader of the flags and after the previous carve (the structure's last writer).
    const JobHandle handle = Jobs::Schedule(job, structure->WriteDependency());
    structure->SetWriter(handle);
    scheduledMarkJobs.push_back(CollisionJobHandle{handle, local});
}

void VoxelStateManipulator::CarveAllVoxels() { CarveVoxels(transform().position() + glm::vec3(0.0f, -1.0f, 0.0f), 9999.0f); }

void VoxelStateManipulator::RepairVoxels(float repairRatio) {
    if (!std::isfinite(repairRatio)) {
        Debug::LogWarning("VoxelStateManipulator on '" + gameObject().name() + "': non-finite repair ratio ignored.");
        return;
    }
    cachedRepair += ConvertToActualRatio(repairRatio);
}

void VoxelStateManipulator::SetBlockCarving(bool block) {
    if (block == blocked) return;
    blocked = block;
    if (!blocked && structure) structure->MarkAsChanged();
}

glm::vec3 VoxelStateManipulator::CompleteCarveJobsAndCalculateAveragePoint() {
    const std::size_t count = scheduledMarkJobs.size();
    if (count == 0) return glm::vec3(0.0f);
    glm::vec3 sum(0.0f);
    while (!scheduledMarkJobs.empty()) {
        CollisionJobHandle& top = scheduledMarkJobs.back();
        top.handle.Complete();
        sum += top.impactPoint;
        scheduledMarkJobs.pop_back();
    }
    // Every carve is done: their voxels join the carved list in the order they were carved.
    int& staged = n_carveOutputCount[0];
    for (int i = 0; i < staged; ++i) n_markedVoxels.Add(n_carveOutput[i]);
    staged = 0;
    return transform().TransformPoint(sum / static_cast<float>(count));
}

void VoxelStateManipulator::ProcessCachedRepairs() {
    if (Math::Approximately(cachedRepair, 0.0f)) return;
    const float ratio = cachedRepair;
    cachedRepair = 0.0f;  // consumed whether or not anything can come back
    if (n_markedVoxels.IsEmpty()) return;
    repairedVoxels.clear();
    const int voxelCount = structure->VoxelCount();
    int left = EjectCount(ratio * static_cast<float>(voxelCount), voxelCount);
    if (left <= 0) return;
    // The flags are written here, on the main thread: nothing may be reading them.
    structure->BeginMainThreadWrite();
    while (left > 0 && !n_markedVoxels.IsEmpty()) {
        const std::int32_t voxel = n_markedVoxels.Last();
        n_markedVoxels.RemoveLast();
        structure->n_States[voxel] = true;
        repairedVoxels.push_back(voxel);
        --left;
    }
}

void VoxelStateManipulator::Step() {
    if (!initialized) return;
    const glm::vec3 averagePoint = CompleteCarveJobsAndCalculateAveragePoint();
    ProcessCachedRepairs();
    const int length = n_markedVoxels.Length();
    if (length == ejectedCursor) return;
    const int previousCursor = ejectedCursor;
    const bool carved = previousCursor < length;
    if (carved)
        VoxelsCarvedEvent.Invoke(n_markedVoxels.AsReadOnly(), previousCursor, averagePoint);
    else
        VoxelsRestoredEvent.Invoke(repairedVoxels);
    ejectedCursor = n_markedVoxels.Length();
    if (blocked) return;
    // Named, so that only what holds these voxels is reworked: the net carve past the old cursor (this
    // step's repairs took back its own last carves first), or everything this step restored.
    if (carved)
        structure->MarkAsChanged(std::span<const std::int32_t>(n_markedVoxels.data() + previousCursor,
                                                                static_cast<std::size_t>(length - previousCursor)));
    else
        structure->MarkAsChanged(std::span<const std::int32_t>(repairedVoxels));
}

}  // namespace zemba
