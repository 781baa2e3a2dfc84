/*
 * Keeps a grid of box colliders fitted to the voxels of a structure that are still alive. Each
 * grid cell has a BoundsCalculator that lists its voxels once and, after a change, schedules a job
 * that gathers the alive ones and measures their footprint. OnDataChanged starts these refits, the
 * end-of-frame routine completes them, and LateUpdate copies the latest completed results to the
 * boxes. A cell has at most one refit in flight; changes that arrive meanwhile are folded into one
 * follow-up.
 */
#include "game/voxel/VoxelColliderGenerator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <span>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/jobs/Jobs.h"
#include "game/voxel/VoxelMeshBuilder.h"
#include "game/voxel/VoxelStructure.h"

namespace zemba {

// ---------------------------------------------------------------------------------------------------
// [SECTION] BoundsData and the fitting job

void BoundsData::Merge(const BoundsData& other) {
    // Grows this footprint to the smallest one covering both.
    minX = std::min(minX, other.minX);
    maxX = std::max(maxX, other.maxX);
    minY = std::min(minY, other.minY);
    maxY = std::max(maxY, other.maxY);
}

void BoundsData::ApplyToTransform(Transform& target) const {
    // The footprint's Y is the local z axis. The height is fixed: a unit box centred at 0.75 spans
    // 0.25 to 1.25. With minX -1 and maxX 3 the box is centred at x 1 and is 4 wide.
    target.SetLocalPosition(glm::vec3((minX + maxX) * 0.5f, 0.75f, (minY + maxY) * 0.5f));
    target.SetLocalScale(glm::vec3(std::abs(maxX - minX), 1.0f, std::abs(maxY - minY)));
}

std::string BoundsData::ToString() const {
    std::string out = "BoundsData(";
    const float values[4] = {minX, maxX, minY, maxY};
    for (int i = 0; i < 4; ++i) {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, values[i]);
        out.append(buffer, result.ptr);
        out += i < 3 ? ", " : ")";
    }
    return out;
}

void BoundsCalculatorJob::Execute() {
    const int count = voxelIndices.Length();
    // With no alive voxel the old result stays, instead of infinities being stored; the
    // calculator's isValid then tells that it must not be used.
    if (count == 0 || boundsData.IsEmpty()) return;
    float minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
    for (int i = 0; i < count; ++i) {
        const glm::vec4& p = voxelPositions[voxelIndices[i]];
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    // Positions are cube centres, so half an edge is added on each side; a lone voxel gets a
    // footprint one cube wide, not an empty one.
    boundsData[0] = BoundsData{minX - VOXEL_HALF_EDGE, maxX + VOXEL_HALF_EDGE, minZ - VOXEL_HALF_EDGE, maxZ + VOXEL_HALF_EDGE};
}

namespace {

// A cell's refit as one job: its alive voxels (over the cell list as long as it is when the job
// starts), then their footprint (BoundsCalculatorJob). A cell holds a few dozen voxels, so scheduling
// the two apart cost more than running them.
struct CellRefitJob {
    NativeList<std::int32_t>::DeferredJobArray cellVoxels;
    NativeSlice<const bool> voxelStates;
    NativeList<std::int32_t>::ParallelWriter aliveVoxels;
    BoundsCalculatorJob fit;

    void Execute() {
        const int count = cellVoxels.Length();
        for (int i = 0; i < count; ++i)
            if (const std::int32_t voxel = cellVoxels[i]; voxelStates[voxel]) aliveVoxels.Add(voxel);
        // Must follow the loop: the fit reads the same alive list that the loop has just filled.
        fit.Execute();
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] BoundsCalculator

VoxelColliderGenerator::BoundsCalculator::BoundsCalculator(VoxelStructure& voxelStructure, const LocalBounds& cell,
                                                            VoxelColliderGenerator& routineOwner)
    : structure(&voxelStructure), owner(&routineOwner) {
    // sizes holds the extents along x and z, so sizes.y pairs with center.z. A centre at x 1 with
    // width 2 covers 0 to 2.
    maxBounds = BoundsData{cell.center.x - cell.sizes.x * 0.5f, cell.center.x + cell.sizes.x * 0.5f,
                           cell.center.z - cell.sizes.y * 0.5f, cell.center.z + cell.sizes.y * 0.5f};
    calculatedBounds = maxBounds;
    const int count = voxelStructure.VoxelCount();
    // Room for all voxels of the structure, since how many fall into this cell is not known until
    // the filter job has run.
    n_boundIndices = NativeList<std::int32_t>(count);
    n_aliveIndices = NativeList<std::int32_t>(count);
    n_calculatedBounds = NativeArray<BoundsData>(1);
    // Positions never change, so the cell list needs no ordering against carves.
    cellListJob = Jobs::ScheduleParallelFor(
        count, 32, BoundsFilterJob{maxBounds, voxelStructure.n_localPositions.AsReadOnly(), n_boundIndices.AsParallelWriter()});
    voxelStructure.AddReader(cellListJob);
}

VoxelColliderGenerator::BoundsCalculator::~BoundsCalculator() { Dispose(); }

void VoxelColliderGenerator::BoundsCalculator::FinishCellList() { cellListJob.Complete(); }

void VoxelColliderGenerator::BoundsCalculator::RecalculateBounds() {
    if (disposed) return;
    // A refit in flight already covers the change if it was scheduled at the current version.
    // Otherwise one follow-up is noted, however many changes come: with a refit from version 5 in
    // flight, changes 6 and 7 lead to a single further refit that sees 7.
    if (recalculating) {
        if (structure->StateVersion() != scheduledVersion) followUp = true;
        return;
    }
    Schedule();
    // Without the end-of-frame routine nothing would come back to collect the job, so it is
    // completed on the spot.
    if (!owner->Pumping()) FinishRecalculation();
}

void VoxelColliderGenerator::BoundsCalculator::Schedule() {
    VoxelStructure& s = *structure;
    if (!s.HasData()) return;
    // No earlier refit may still be running here, as it would be using this list. Both callers see
    // to that: one returns while a refit is in flight, the other has just completed it.
    n_aliveIndices.Clear();
    // The cell list may still be filling (a change in the frame the car was set up): the refit runs
    // over its length as it stands once that job is done.
    recalculationJobs = Jobs::Schedule(
        CellRefitJob{n_boundIndices.AsDeferredJobArray(), s.n_States.AsReadOnly(), n_aliveIndices.AsParallelWriter(),
                     BoundsCalculatorJob{n_aliveIndices.AsDeferredJobArray(), s.n_localPositions.AsReadOnly(),
                                         n_calculatedBounds.AsSlice()}},
        JobHandle::Combine(cellListJob, s.ReadDependency()));
    s.AddReader(recalculationJobs);
    // Kept so that RecalculateBounds can tell a change this refit already sees from a newer one.
    scheduledVersion = s.StateVersion();
    recalculating = true;
}

void VoxelColliderGenerator::BoundsCalculator::FinishRecalculation() {
    if (!recalculating) return;
    // Has to come before the reads below, because the job writes both the footprint and the alive
    // list.
    recalculationJobs.Complete();
    calculatedBounds = n_calculatedBounds[0];
    isValid = !n_aliveIndices.IsEmpty();
    recalculating = false;
    ++completedRecalculations;
    // The flag is cleared before scheduling so that a later change can set it again. While the
    // routine runs, the follow-up is left for a later pass; otherwise it is completed here, and
    // the recursion ends after one step because followUp is now false.
    if (followUp) {
        followUp = false;
        Schedule();
        if (!owner->Pumping()) FinishRecalculation();
    }
}

void VoxelColliderGenerator::BoundsCalculator::Dispose() {
    // A second call does nothing, so OnDestroy can dispose a cell before its destructor does. Both
    // jobs are completed before the containers they use are released.
    if (disposed) return;
    cellListJob.Complete();
    recalculationJobs.Complete();
    recalculating = false;
    followUp = false;
    n_boundIndices.Dispose();
    n_aliveIndices.Dispose();
    n_calculatedBounds.Dispose();
    disposed = true;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] VoxelColliderGenerator

std::vector<VoxelColliderGenerator::LocalBounds> VoxelColliderGenerator::CalculateLocalBounds(int horizontal, int vertical,
                                                                                              glm::vec2 coverage) {
    std::vector<LocalBounds> out;
    // The arguments count dividing lines, so 2 and 3 make 3 columns and 4 rows. Over a coverage of
    // 6 x 8 each cell is 2 x 2, and the first is centred at x -2, z -3. Cells follow row by row
    // along x.
    const int columns = horizontal + 1;
    const int rows = vertical + 1;
    if (columns <= 0 || rows <= 0) return out;
    const float width = coverage.x / static_cast<float>(columns);
    const float length = coverage.y / static_cast<float>(rows);
    out.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            out.push_back(LocalBounds{glm::vec3(-coverage.x * 0.5f + width * (static_cast<float>(j) + 0.5f), 1.0f,
                                                -coverage.y * 0.5f + length * (static_cast<float>(i) + 0.5f)),
                                      glm::vec2(width, length)});
    return out;
}

void VoxelColliderGenerator::Awake() {
    structure = GetComponent<VoxelStructure>();
    ZEMBA_ASSERT(structure != nullptr, "a VoxelColliderGenerator needs a VoxelStructure on its object");
    // No boxes are made yet; they need the voxel count and positions, which the structure
    // announces through this event.
    if (structure) structure->VoxelStructureInitializedEvent.Add(this, &VoxelColliderGenerator::OnStructureInitialized);
}

void VoxelColliderGenerator::OnEnable() {
    if (!Pumping()) pump = StartRoutine(FinishRecalculationsAtEndOfFrame());
}

void VoxelColliderGenerator::OnDisable() {
    // Stopping the routine first matters: with Pumping false, a follow-up is completed within the
    // same call instead of staying in flight with nothing to collect it.
    StopRoutine(pump);
    FinishRecalculations();
}

void VoxelColliderGenerator::OnDestroy() {
    StopRoutine(pump);
    // Completes the jobs that still read the structure's arrays and releases the cells' own
    // containers.
    for (auto& cell : cells) cell->Dispose();
    if (structure) {
        structure->VoxelStructureInitializedEvent.Remove(this, &VoxelColliderGenerator::OnStructureInitialized);
        structure->VoxelStructureDataChangedEvent.Remove(dataChangedListener);
    }
}

void VoxelColliderGenerator::OnStructureInitialized(VoxelStructure* initialized) {
    const std::vector<LocalBounds> layout = CalculateLocalBounds(horizontalDivisions, verticalDivisions, boundsCoverage);
    // A structure initialised again (a preview rebuilt in place) gets a fresh set of boxes: the old
    // set and its listener go, or every rebuild would leave another set of colliders on the body.
    if (dataChangedListener) initialized->VoxelStructureDataChangedEvent.Remove(dataChangedListener);
    dataChangedListener = 0;
    if (boundsHolder) Object::Destroy(boundsHolder.Get());
    // boxes, colliders and cells run in parallel by cell number, so they are emptied and refilled
    // together. Clearing cells also runs the calculators' destructors, which wait for their jobs.
    boxes.clear();
    colliders.clear();
    cells.clear();
    boxes.reserve(layout.size());
    colliders.reserve(layout.size());
    cells.reserve(layout.size());
    GameObject* holder = GameObject::Create("Voxel Bounds", &transform());
    boundsHolder = holder;
    holder->transform().SetLocalPositionAndRotation(glm::vec3(0.0f), glm::identity<glm::quat>());
    for (std::size_t n = 0; n < layout.size(); ++n) {
        GameObject* box = GameObject::Create("bounds_" + std::to_string(n), &holder->transform());
        box->transform().SetLocalPositionAndRotation(glm::vec3(0.0f), glm::identity<glm::quat>());
        box->SetLayer(BOX_LAYER);
        auto* collider = box->AddComponent<BoxCollider>();  // unit size, centred: the transform sizes it
        collider->SetMaterial(physicMaterial);
        boxes.push_back(&box->transform());
        colliders.push_back(collider);
        // Constructing the calculator already schedules the job that lists the cell's voxels.
        cells.push_back(std::make_unique<BoundsCalculator>(*initialized, layout[n], *this));
    }
    // Maps a voxel to its cell. Update fills it in once the lists are complete; a voxel left at -1
    // belongs to no cell, and a change to it refits nothing.
    voxelCells.assign(static_cast<std::size_t>(initialized->VoxelCount()), -1);
    cellTouched.assign(cells.size(), 0);
    // Capturing only `this`, the handler is called without allocating.
    dataChangedListener = initialized->VoxelStructureDataChangedEvent.Add([this](VoxelStructure* s) { OnDataChanged(s); });
    initializedFrame = Time::frameCount();
    cellListsPending = true;
    VoxelColliderGeneratorInitializedEvent.Invoke(this);
}

void VoxelColliderGenerator::OnDataChanged(VoxelStructure* changed) {
    const std::optional<std::span<const std::int32_t>> named = changed->ChangedVoxels();
    // Without named voxels, or while voxelCells is still unfilled, there is no telling which cells
    // are affected, so all of them are refitted.
    if (!named || cellListsPending) {
        for (auto& cell : cells) cell->RecalculateBounds();
        return;
    }
    // Marks cells first and refits afterwards, so a cell hit by several voxels gets one request:
    // voxels in cells 0, 0 and 2 cause two.
    for (const std::int32_t voxel : *named) {
        if (voxel < 0 || voxel >= static_cast<std::int32_t>(voxelCells.size())) continue;
        if (const std::int32_t cell = voxelCells[static_cast<std::size_t>(voxel)]; cell >= 0) cellTouched[static_cast<std::size_t>(cell)] = 1;
    }
    for (std::size_t n = 0; n < cells.size(); ++n) {
        if (!cellTouched[n]) continue;
        cellTouched[n] = 0;
        cells[n]->RecalculateBounds();
    }
}

void VoxelColliderGenerator::Update() {
    // One frame after set-up the cell lists are complete and the first refit starts.
    if (!cellListsPending || Time::frameCount() <= initializedFrame) return;
    cellListsPending = false;
    for (std::size_t n = 0; n < cells.size(); ++n) {
        BoundsCalculator& cell = *cells[n];
        // Must come before boundIndices is read, as the job may still be adding to that list.
        cell.FinishCellList();
        const NativeList<std::int32_t>& voxels = cell.boundIndices();
        for (int i = 0; i < voxels.Length(); ++i) voxelCells[static_cast<std::size_t>(voxels[i])] = static_cast<std::int32_t>(n);
        cell.RecalculateBounds();
    }
}

void VoxelColliderGenerator::LateUpdate() {
    // Applies the last completed result each frame, whether or not it changed. A cell with no
    // alive voxel keeps its old numbers, so isValid is tested first and its box is switched off.
    for (std::size_t n = 0; n < cells.size(); ++n) {
        GameObject& box = boxes[n]->gameObject();
        const BoundsCalculator& cell = *cells[n];
        if (cell.isValid) {
            if (!box.activeSelf()) box.SetActive(true);
            cell.calculatedBounds.ApplyToTransform(*boxes[n]);
        } else if (box.activeSelf()) {
            box.SetActive(false);
        }
    }
}

Routine VoxelColliderGenerator::FinishRecalculationsAtEndOfFrame() {
    for (;;) {
        // Waiting until here gives jobs scheduled during the frame time to run before they are
        // completed.
        co_await WaitForEndOfFrame{};
        FinishRecalculations();
    }
}

bool VoxelColliderGenerator::Pumping() const { return IsRoutineRunning(pump); }

void VoxelColliderGenerator::FinishRecalculations() {
    for (auto& cell : cells) cell->FinishRecalculation();
}

bool VoxelColliderGenerator::IsIdle() const {
    // A cell counts as busy until its result has been collected, even if the job itself has ended;
    // a pending follow-up keeps it busy for longer.
    for (const auto& cell : cells)
        if (cell->IsRecalculating()) return false;
    return true;
}

}  // namespace zemba
