// Collision boxes that follow a car's remaining voxels. A rectangle of the car's ground plane
// (boundsCoverage, centred on the origin) is cut into (horizontalDivisions + 1) columns by
// (verticalDivisions + 1) rows; each cell gets a box collider ("bounds_{n}", layer 11: a unit box that
// its transform's scale sizes, part of the car's rigid body) and a BoundsCalculator that remembers the
// voxels centred strictly inside the cell and, whenever a change of the structure touches them,
// refits the box to the footprint of the cell's alive cubes (a job completed at the end of the frame).
// A cell with nothing alive has its box switched off. Every box is 1 unit tall at local heights 0.25
// to 1.25: boxes follow the outline seen from above, not the height profile.
//
// Decisions:
// - The generator, not each cell, listens for data changes, and refits only the cells that hold a
//   changed voxel when the change names its voxels (VoxelStructure::ChangedVoxels: a hit or a repair
//   touches a few of the 60 cells); a change that names none refits every cell. Each voxel's cell is
//   looked up in a table made once, when the cell lists are complete.
// - A refit is one job per cell, the alive filter and the fit run back to back: a cell holds a few
//   dozen voxels, so scheduling them as two jobs cost more than their work.
// - The first recalculation of a cell depends on the job that fills its voxel list, so a change event
//   that arrives before that job was completed still reads a complete list.
// - As with the mesh builders, a change that lands after a recalculation was scheduled makes one more
//   recalculation follow it; one end-of-frame routine per generator finishes them (none per refit);
//   with the component inactive a recalculation completes at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/jobs/JobHandle.h"
#include "engine/jobs/NativeArray.h"
#include "engine/jobs/NativeList.h"
#include "engine/physics/Collider.h"

namespace zemba {

class BoxCollider;
class GameObject;
class Transform;
class VoxelStructure;

// A rectangle of the car's local ground plane. "Y" is the car's forward axis (local z), not up.
struct BoundsData {
    float minX = 0.0f;
    float maxX = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;

    void Merge(const BoundsData& other);
    // Local position ((minX + maxX) / 2, 0.75, (minY + maxY) / 2), local scale (|width|, 1, |length|).
    void ApplyToTransform(Transform& target) const;
    std::string ToString() const;  // "BoundsData(minX, maxX, minY, maxY)", shortest float text
    bool operator==(const BoundsData&) const = default;
};

// Appends every voxel whose centre lies strictly inside boundsFilter (x against X, z against Y).
struct BoundsFilterJob {
    BoundsData boundsFilter;
    NativeSlice<const glm::vec4> voxelPositions;
    NativeList<std::int32_t>::ParallelWriter filteredVoxels;

    void Execute(int index) {
        const glm::vec4& p = voxelPositions[index];
        if (boundsFilter.minX < p.x && p.x < boundsFilter.maxX && boundsFilter.minY < p.z && p.z < boundsFilter.maxY)
            filteredVoxels.Add(index);
    }
};

// The footprint of the listed voxels' cubes; with no voxel listed the slot keeps its rectangle.
struct BoundsCalculatorJob {
    NativeList<std::int32_t>::DeferredJobArray voxelIndices;
    NativeSlice<const glm::vec4> voxelPositions;
    NativeSlice<BoundsData> boundsData;

    void Execute();
};

class VoxelColliderGenerator : public Component {
public:
    struct LocalBounds {
        glm::vec3 center{0.0f};  // local; y is carried but never used
        glm::vec2 sizes{0.0f};   // along local x and local z
    };

    class BoundsCalculator {
    public:
        BoundsCalculator(VoxelStructure& structure, const LocalBounds& cell, VoxelColliderGenerator& owner);
        ~BoundsCalculator();
        BoundsCalculator(const BoundsCalculator&) = delete;
        BoundsCalculator& operator=(const BoundsCalculator&) = delete;

        void RecalculateBounds();
        bool IsRecalculating() const { return recalculating; }
        // Completes the job that lists the cell's voxels (the routine's "next frame" step).
        void FinishCellList();
        // The end-of-frame step: completes the refit and publishes it (nothing when idle).
        void FinishRecalculation();
        void Dispose();

        bool isValid = false;          // the cell had an alive voxel at the last completed refit
        BoundsData calculatedBounds;   // last completed refit; starts as maxBounds
        BoundsData maxBounds;          // the cell itself
        const NativeList<std::int32_t>& boundIndices() const { return n_boundIndices; }
        int recalculationCount() const { return completedRecalculations; }

    private:
        void Schedule();

        VoxelStructure* structure;  // a component of the generator's own object
        VoxelColliderGenerator* owner;
        NativeList<std::int32_t> n_boundIndices;
        NativeList<std::int32_t> n_aliveIndices;
        NativeArray<BoundsData> n_calculatedBounds;
        JobHandle cellListJob;
        JobHandle recalculationJobs;
        std::uint64_t scheduledVersion = 0;
        bool recalculating = false;
        bool followUp = false;
        bool disposed = false;
        int completedRecalculations = 0;
    };

    static constexpr int BOX_LAYER = 11;

    Event<VoxelColliderGenerator*> VoxelColliderGeneratorInitializedEvent;

    // ---- authored ----
    int horizontalDivisions = 1;           // columns = this + 1
    int verticalDivisions = 1;             // rows = this + 1
    glm::vec2 boundsCoverage{2.0f, 4.0f};  // width (local x) and length (local z), centred on the origin
    PhysicsMaterial physicMaterial;        // given to every box
    bool disableGizmos = false;            // design-time drawing only

    // Row-major from the rear-left cell (lowest z, then lowest x); empty when a count is not positive.
    static std::vector<LocalBounds> CalculateLocalBounds(int horizontal, int vertical, glm::vec2 coverage);

    VoxelStructure* voxelStructure() const { return structure; }
    const std::vector<Transform*>& boundsTransforms() const { return boxes; }
    const std::vector<BoxCollider*>& boxColliders() const { return colliders; }
    const std::vector<std::unique_ptr<BoundsCalculator>>& calculators() const { return cells; }
    bool IsIdle() const;  // no refit in flight
    // Completes every refit in flight and publishes it, as the end of the frame does.
    void FinishRecalculations();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void OnStructureInitialized(VoxelStructure* initialized);
    void OnDataChanged(VoxelStructure* changed);
    Routine FinishRecalculationsAtEndOfFrame();
    bool Pumping() const;

    VoxelStructure* structure = nullptr;
    Ref<GameObject> boundsHolder;  // "Voxel Bounds", an owned child
    std::vector<Transform*> boxes;
    std::vector<BoxCollider*> colliders;
    std::vector<std::unique_ptr<BoundsCalculator>> cells;
    std::vector<std::int32_t> voxelCells;   // per voxel: the cell it lies in, or -1; filled once
    std::vector<std::uint8_t> cellTouched;  // per cell: scratch of one change
    ListenerId dataChangedListener = 0;
    std::uint64_t initializedFrame = 0;
    bool cellListsPending = false;
    RoutineHandle pump;
};

}  // namespace zemba
