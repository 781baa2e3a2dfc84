// The one component that decides which of a car's voxels live. A hit (world point, fraction of health)
// removes the alive voxels nearest the point, in a job scheduled at the moment of the hit and completed
// at the next per-frame step; a repair (fraction of health) brings back the most recently removed
// voxels, on the main thread in that step. After a step that changed anything it announces what went
// (debris flies) or came back (repair pieces fly in) and tells the structure its data changed.
//
// The carved voxels are one list, most recent last: the history repairs undo (last in, first out) and
// the source of each step's announcement (everything past the previous step's cursor).
//
// Decisions:
// - Selection: CarveMarkJob ranks the alive voxels by (squared four-component distance, voxel index),
//   selects the ejectCount smallest with std::nth_element (over the candidates within a distance
//   guessed from a sample), sorts those and removes them in that order. That is the list a full sort
//   by distance gives; equal distances go to the lower voxel index, so replays remove the same voxels
//   and carve order never depends on earlier hits. Cost: a few vectorised passes over the voxels and
//   a selection and sort among a few hundred, instead of a sort of every voxel.
// - The carve jobs hand their voxels to the step through a staging array rather than appending to the
//   carved list from the worker: they run one at a time anyway, and one atomic append per voxel cost
//   a quarter of a carve. The carved list itself is only touched on the main thread.
// - A carve waits for every job that reads the flags (VoxelStructure::WriteDependency) as well as for
//   the previous carve, so a hit that lands after this frame's mesh and box jobs were scheduled never
//   races them; it is announced (and drawn) from the next step on.
// - Repairs complete every job on the structure's arrays before writing the flags on the main thread.
// - A step's data change names its voxels (the net carve, or what was restored), so the collision
//   boxes refit only the cells they lie in; the change raised on unblocking names none, as the
//   repairs made while blocked may be any.
// - Non-finite hit points or ratios are refused with a warning; ratios too large for an int count are
//   clamped, so CarveAllVoxels on any car removes every voxel.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/jobs/JobHandle.h"
#include "engine/jobs/NativeArray.h"
#include "engine/jobs/NativeList.h"

namespace zemba {

class VoxelStructure;

struct CarveMarkJob {
    static constexpr int SAMPLE_STRIDE = 8;
    // Scratch the manipulator allocates once: V keys, V distances plus one sample per stride, and V
    // flags plus a word of padding.
    static constexpr int DistanceScratchLength(int voxelCount) { return voxelCount + (voxelCount + SAMPLE_STRIDE - 1) / SAMPLE_STRIDE; }
    static constexpr int FlagScratchLength(int voxelCount) { return voxelCount + 8; }

    int ejectCount;
    glm::vec4 localCarvePoint;  // structure-local x, y, z and 0
    NativeSlice<const glm::vec4> voxelLocalPositions;
    NativeSlice<bool> voxelStates;
    NativeSlice<std::uint64_t> scratchKeys;  // contents not kept between carves
    NativeSlice<float> scratchDistances;
    NativeSlice<std::uint8_t> scratchFlags;
    // The voxels this carve removes go to carvedVoxels from index carvedCount[0] on, which it moves
    // past them. Carves between two steps run one after another, so they append in turn; the step then
    // moves everything into the carved list.
    NativeSlice<std::int32_t> carvedVoxels;
    NativeSlice<int> carvedCount;

    void Execute();
};

class VoxelStateManipulator : public Component {
public:
    struct CollisionJobHandle {
        JobHandle handle;
        glm::vec3 impactPoint;  // structure-local
    };

    // markedVoxels: the whole carved list; indexStart: its first entry new since the previous step;
    // averageCarvePoint: world, the mean hit point of this step's carves.
    Event<NativeSlice<const std::int32_t>, int, glm::vec3> VoxelsCarvedEvent;
    // The voxels restored in this step, in the order they were restored.
    Event<const std::vector<std::int32_t>&> VoxelsRestoredEvent;

    float minimumVoxelRatio = 0.0f;  // authored, 0..1: the share of voxels health-proportional carving leaves

    void CarveVoxels(glm::vec3 point, float ratio);
    void CarveAllVoxels();
    void RepairVoxels(float repairRatio);
    void SetBlockCarving(bool block);
    float ConvertToActualRatio(float ratio) const { return (1.0f - minimumVoxelRatio) * ratio; }

    bool blockCarving() const { return blocked; }
    int lastEjectedCursor() const { return ejectedCursor; }
    float cachedRepairRatio() const { return cachedRepair; }
    int PendingCarveCount() const { return static_cast<int>(scheduledMarkJobs.size()); }
    int CarvedCount() const { return n_markedVoxels.Length(); }
    VoxelStructure* voxelStructure() const { return structure; }

    // The per-frame step; public so that tests and headless checks can drive it between frames.
    void Step();

    void Awake() override;
    void Update() override { Step(); }
    void OnDestroy() override;

private:
    void OnStructureInitialized(VoxelStructure* initialized);
    glm::vec3 CompleteCarveJobsAndCalculateAveragePoint();
    void ProcessCachedRepairs();

    VoxelStructure* structure = nullptr;
    bool blocked = false;
    int ejectedCursor = 0;
    float cachedRepair = 0.0f;
    std::vector<std::int32_t> repairedVoxels;
    std::vector<CollisionJobHandle> scheduledMarkJobs;  // a stack: the last pushed is on top
    NativeList<std::int32_t> n_markedVoxels;
    NativeArray<std::uint64_t> n_carveKeys;
    NativeArray<float> n_carveDistances;
    NativeArray<std::uint8_t> n_carveFlags;
    NativeArray<std::int32_t> n_carveOutput;  // this step's carves, in carving order
    NativeArray<int> n_carveOutputCount;
    bool initialized = false;
};

}  // namespace zemba
