/*
 * Merges voxel clouds into flat arrays, tells listeners when those arrays appear or change, and
 * keeps track of the jobs using them. Initialize fills the positions and flags, then the groups,
 * then the per-voxel materials, and only then raises its event. From there on the reader list and
 * the writer handle stand for the work a new write has to wait for. WriteDependency combines both
 * for a carve and SetWriter then empties the list, while a main-thread write or destruction
 * completes them on the spot.
 */
#include "game/voxel/VoxelStructure.h"

#include <algorithm>
#include <string>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace zemba {

VoxelStructure::VoxelSubStructure::VoxelSubStructure(const VoxelCloudSO::SubCloud& subCloud, int indexOffset)
    : material(subCloud.material),
      n_indices(static_cast<int>(subCloud.indices.size())) {
    // Moves cloud-local indices into the merged numbering: behind a first cloud of 100 voxels the
    // offset is 100, so index 5 becomes 105.
    for (int j = 0; j < n_indices.Length(); ++j) n_indices[j] = indexOffset + subCloud.indices[static_cast<std::size_t>(j)];
}

void VoxelStructure::VoxelSubStructure::Dispose() { n_indices.Dispose(); }

void VoxelStructure::Initialize(std::span<const std::shared_ptr<const VoxelCloudSO>> voxelClouds) {
    if (initialized) {
        ZEMBA_ASSERT(!initialized, "a VoxelStructure is initialised once; the second call is ignored");
        return;
    }
    clouds.clear();
    int voxelCount = 0;
    std::size_t groupCount = 0;
    for (std::size_t k = 0; k < voxelClouds.size(); ++k) {
        const auto& cloud = voxelClouds[k];
        if (!cloud) {
            // A part whose file was missing or refused (its loader said why): the car goes on without it.
            Debug::LogWarning("VoxelStructure on '" + gameObject().name() + "': cloud " + std::to_string(k + 1) + " of " +
                              std::to_string(voxelClouds.size()) + " is missing; that part is left out.");
            continue;
        }
        // Only kept clouds are counted, so a missing one leaves no gap in the voxel numbering.
        clouds.push_back(cloud);
        voxelCount += cloud->VoxelCount();
        groupCount += cloud->subClouds.size();
    }

    materials.assign(static_cast<std::size_t>(voxelCount), std::string_view{});
    // Every slot is written below, so there is nothing to clear.
    n_localPositions = NativeArray<glm::vec4>(voxelCount, NativeArrayOptions::UninitializedMemory);
    n_States = NativeArray<bool>(voxelCount, NativeArrayOptions::UninitializedMemory);
    int next = 0;
    for (const auto& cloud : clouds)
        for (const glm::vec4& p : cloud->localPositions) {
            n_localPositions[next] = p;
            n_States[next] = true;
            ++next;
        }

    subStructures.clear();
    // Room for every group up front, so emplace_back never reallocates and moves entries that own
    // native arrays.
    subStructures.reserve(groupCount);
    int indexOffset = 0;
    for (const auto& cloud : clouds) {
        for (const auto& subCloud : cloud->subClouds) {
            for (const std::int32_t index : subCloud.indices)
                ZEMBA_ASSERT(index >= 0 && index < cloud->VoxelCount(), "a sub-cloud index lies outside its cloud");
            VoxelSubStructure& sub = subStructures.emplace_back(subCloud, indexOffset);
            // The list is applied in order without stopping at a match, so A to B followed by B to
            // C turns A into C. The view then points into the override's own string, which has to
            // stay in place while the material is in use.
            for (const auto& [from, to] : materialOverrides)
                if (sub.material == from) sub.material = to;
        }
        indexOffset += cloud->VoxelCount();
    }
    // Runs after the overrides so that voxels get the final material; a voxel listed in two groups
    // takes the later one's.
    for (const VoxelSubStructure& sub : subStructures)
        for (const std::int32_t voxel : sub.n_indices)
            if (voxel >= 0 && voxel < voxelCount) materials[static_cast<std::size_t>(voxel)] = sub.material;

    // Set before the event, so that listeners already see HasData() return true.
    initialized = true;
    VoxelStructureInitializedEvent.Invoke(this);
}

void VoxelStructure::MarkAsChanged() { Announce(std::nullopt); }

// An empty span still counts as naming the voxels and says that none changed, unlike the overload
// without arguments.
void VoxelStructure::MarkAsChanged(std::span<const std::int32_t> changedVoxels) { Announce(changedVoxels); }

void VoxelStructure::Announce(std::optional<std::span<const std::int32_t>> changedVoxels) {
    // A handler that raises a change of its own has that one announced as given; then this one resumes.
    const std::optional<std::span<const std::int32_t>> outer = announcing;
    announcing = changedVoxels;
    VoxelStructureDataChangedEvent.Invoke(this);
    announcing = outer;
}

void VoxelStructure::AddReader(JobHandle chainEnd) {
    if (readerCount == MAX_PENDING_READERS) {
        // Finished readers go first; only a list still full of running ones is folded into one.
        int running = 0;
        // Closes the gaps in place: with 5 of 16 finished, the other 11 move to the front in
        // order. The write position never passes the read position, so no unread handle is
        // overwritten.
        for (int i = 0; i < readerCount; ++i)
            if (!readers[static_cast<std::size_t>(i)].IsCompleted()) readers[static_cast<std::size_t>(running++)] = readers[static_cast<std::size_t>(i)];
        readerCount = running;
        if (readerCount == MAX_PENDING_READERS) {
            readers[0] = JobHandle::Combine(std::span<const JobHandle>(readers.data(), readers.size()));
            readerCount = 1;
        }
    }
    readers[static_cast<std::size_t>(readerCount++)] = chainEnd;
}

JobHandle VoxelStructure::WriteDependency() const {
    std::array<JobHandle, MAX_PENDING_READERS + 1> all{};
    std::copy(readers.begin(), readers.begin() + readerCount, all.begin());
    // The previous carve is added even when readers exist, and is the only thing to wait for when
    // none has registered since.
    all[static_cast<std::size_t>(readerCount)] = writer;
    return JobHandle::Combine(std::span<const JobHandle>(all.data(), static_cast<std::size_t>(readerCount) + 1));
}

// The carve must have been scheduled after WriteDependency(); otherwise clearing the list would
// forget readers that nothing else waits for.
void VoxelStructure::SetWriter(JobHandle carve) {
    writer = carve;
    readerCount = 0;  // the carve waits for them, so waiting for the carve waits for them too
    ++stateVersion;
}

void VoxelStructure::BeginMainThreadWrite() {
    CompleteAllJobs();
    ++stateVersion;
}

void VoxelStructure::CompleteAllJobs() {
    for (int i = 0; i < readerCount; ++i) readers[static_cast<std::size_t>(i)].Complete();
    readerCount = 0;
    writer.Complete();
}

void VoxelStructure::OnDestroy() {
    CompleteAllJobs();
    destroying = true;
}

VoxelStructure::~VoxelStructure() {
    // Normally done in OnDestroy already; a structure that never woke up gets here directly.
    CompleteAllJobs();
    // Only Initialize allocates the arrays, so without it there is nothing to release.
    if (!initialized) return;
    n_localPositions.Dispose();
    n_States.Dispose();
    for (VoxelSubStructure& sub : subStructures) sub.Dispose();
}

}  // namespace zemba
