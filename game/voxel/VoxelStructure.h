// One car body's voxels: the clouds of its parts (chassis first, then bumper) merged into flat native
// arrays that the voxel jobs sweep: positions, one alive flag per voxel, and one index list per material
// group (sub-structure). It announces initialisation (the builder, manipulator, collider generator and
// repairer allocate their buffers) and changed alive flags (meshes and boxes are rebuilt). Which voxels
// live is decided by the VoxelStateManipulator; this class only holds the data and orders the jobs.
//
// Job ordering (the structure is where every job touching its arrays is registered):
// - Readers of the flags (mesh and bounds filters) are scheduled after ReadDependency(), the carve last
//   in line, and register the end of their chain with AddReader().
// - A carve is scheduled after WriteDependency() (every registered reader and the previous carve) and
//   becomes the new writer with SetWriter(). Writers and readers therefore never overlap.
// - The main thread writes flags (repair) only after BeginMainThreadWrite() has completed them all.
// - StateVersion() moves on with every write, scheduled or done. A reader that compares it with the
//   version it was scheduled at knows whether a change landed after it started reading.
// - OnDestroy completes every registered job and stops new ones (HasData() turns false); the arrays
//   are released when the component itself goes, after every OnDestroy of the car has run, so no
//   other component's clean-up can meet a released array.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/jobs/JobHandle.h"
#include "engine/jobs/NativeArray.h"
#include "game/voxel/VoxelCloudSO.h"

namespace zemba {

class VoxelStructure : public Component {
public:
    struct VoxelSubStructure {
        std::string_view material;  // the group's render material (owned by its cloud, or an override)
        NativeArray<std::int32_t> n_indices;  // voxel indices of the group in the merged arrays

        VoxelSubStructure(const VoxelCloudSO::SubCloud& subCloud, int indexOffset);
        void Dispose();
    };

    // ---- authored ----
    // Render materials the groups take instead of their clouds' ("VoxelPaint" becomes the car's own
    // paint), read when the structure is initialised: its meshes and every piece thrown off it or
    // flown back in show them.
    std::vector<std::pair<std::string, std::string>> materialOverrides;

    Event<VoxelStructure*> VoxelStructureInitializedEvent;
    Event<VoxelStructure*> VoxelStructureDataChangedEvent;

    std::vector<std::string_view> materials;  // per voxel: its group's material; empty when in no group
    std::vector<VoxelSubStructure> subStructures;
    NativeArray<glm::vec4> n_localPositions;  // structure-local centres (x, y, z) and carve weight (w)
    NativeArray<bool> n_States;               // true = alive

    // Merges the clouds end to end (a voxel of cloud k has index = voxels of clouds 0..k-1 + its own
    // position) and raises VoxelStructureInitializedEvent. Once per structure. Clouds are sound
    // (VoxelCloudLoader checks files); a missing one (its file absent or refused) gets a warning and
    // is left out. The structure keeps the clouds alive.
    void Initialize(std::span<const std::shared_ptr<const VoxelCloudSO>> voxelClouds);
    // Raises VoxelStructureDataChangedEvent: any alive flag may have changed.
    void MarkAsChanged();
    // The same, naming every voxel whose flag changed since the previous data-changed event (more is
    // harmless, fewer is not), so that listeners can rework only what holds them (ChangedVoxels).
    void MarkAsChanged(std::span<const std::int32_t> changedVoxels);
    // During a data-changed event: the voxels its caller named; none when any flag may have changed.
    std::optional<std::span<const std::int32_t>> ChangedVoxels() const { return announcing; }

    bool IsInitialized() const { return initialized; }
    // Initialised and not being destroyed: jobs may still be scheduled over the arrays.
    bool HasData() const { return initialized && !destroying; }
    int VoxelCount() const { return n_States.Length(); }

    // ---- job ordering (main thread) ----
    JobHandle ReadDependency() const { return writer; }
    void AddReader(JobHandle chainEnd);
    JobHandle WriteDependency() const;
    void SetWriter(JobHandle carve);
    void BeginMainThreadWrite();
    void CompleteAllJobs();
    std::uint64_t StateVersion() const { return stateVersion; }

    VoxelStructure() = default;
    ~VoxelStructure() override;
    VoxelStructure(const VoxelStructure&) = delete;
    VoxelStructure& operator=(const VoxelStructure&) = delete;

    void OnDestroy() override;

private:
    void Announce(std::optional<std::span<const std::int32_t>> changedVoxels);

    std::vector<std::shared_ptr<const VoxelCloudSO>> clouds;
    // Readers in flight, kept apart until a writer needs them: combining each new reader into one
    // handle schedules a barrier job per reader (two per refitted cell), combining at the next carve
    // folds them a few at a time, once.
    static constexpr int MAX_PENDING_READERS = 16;
    std::array<JobHandle, MAX_PENDING_READERS> readers{};
    int readerCount = 0;
    JobHandle writer;
    std::uint64_t stateVersion = 0;
    std::optional<std::span<const std::int32_t>> announcing;  // the change being announced, when named
    bool initialized = false;
    bool destroying = false;
};

}  // namespace zemba
