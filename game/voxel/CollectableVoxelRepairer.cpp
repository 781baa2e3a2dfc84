/*
 * Shows voxel repairs as pooled pieces flying onto the car. Vehicle events ask the manipulator for
 * a repair, and its restored event comes back here to start the animation, block carving and
 * damage, and send out pieces. Update then runs the clock: it lifts the block at the finish time
 * and returns the pieces a little later. The piece slots and their cursor are shared by these
 * steps, and they are sized when the voxel structure reports itself initialized.
 */
#include "game/voxel/CollectableVoxelRepairer.h"

#include <algorithm>

#include <glm/vec4.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"  // completes the mesh builder's collider Ref
#include "game/framework/Pooling.h"
#include "game/vehicle/VehicleUnit.h"
#include "game/voxel/StaticVoxelPiecePoolable.h"
#include "game/voxel/VoxelMeshBuilder.h"
#include "game/voxel/VoxelStateManipulator.h"
#include "game/voxel/VoxelStructure.h"

namespace zemba {

namespace {
constexpr float RESTORE_EVERYTHING = 999.0f;  // a repair ratio past any car's voxel count
}  // namespace

void CollectableVoxelRepairer::Awake() {
    unit = GetComponent<VehicleUnit>();
    builder = GetComponentInChildren<VoxelMeshBuilder>(true);
    voxelStructure = GetComponentInChildren<VoxelStructure>(true);
    manipulator = GetComponentInChildren<VoxelStateManipulator>(true);
    if (unit) {
        unit->VehicleUnitRepairedEvent.Add(this, &CollectableVoxelRepairer::OnRepaired);
        unit->VehicleUnitRespawnedEvent.Add(this, &CollectableVoxelRepairer::OnRespawned);
    }
    if (VoxelStateManipulator* m = manipulator.Get()) m->VoxelsRestoredEvent.Add(this, &CollectableVoxelRepairer::OnVoxelsRestored);
    if (VoxelStructure* s = voxelStructure.Get())
        s->VoxelStructureInitializedEvent.Add(this, &CollectableVoxelRepairer::OnStructureInitialized);
}

void CollectableVoxelRepairer::OnDestroy() {
    if (unit) {
        unit->VehicleUnitRepairedEvent.Remove(this, &CollectableVoxelRepairer::OnRepaired);
        unit->VehicleUnitRespawnedEvent.Remove(this, &CollectableVoxelRepairer::OnRespawned);
    }
    if (VoxelStateManipulator* m = manipulator.Get()) m->VoxelsRestoredEvent.Remove(this, &CollectableVoxelRepairer::OnVoxelsRestored);
    if (VoxelStructure* s = voxelStructure.Get())
        s->VoxelStructureInitializedEvent.Remove(this, &CollectableVoxelRepairer::OnStructureInitialized);
}

void CollectableVoxelRepairer::OnStructureInitialized(VoxelStructure* initialized) {
    // A new structure may have another voxel count, so the slots are remade and filling starts
    // again from the first.
    cursor = 0;
    repairState = RepairState::Idle;
    staticPieces.assign(static_cast<std::size_t>(initialized->VoxelCount()), Ref<StaticVoxelPiecePoolable>());
}

void CollectableVoxelRepairer::OnRepaired(VehicleUnit* repaired, float healthChange) {
    // Health becomes a share of the car: 25 points regained out of a maxHP of 100 asks for a ratio
    // of 0.25.
    if (VoxelStateManipulator* m = manipulator.Get()) m->RepairVoxels(healthChange / repaired->maxHP);
}

void CollectableVoxelRepairer::OnRespawned(VehicleUnit*) {
    if (VoxelStateManipulator* m = manipulator.Get()) m->RepairVoxels(RESTORE_EVERYTHING);
}

void CollectableVoxelRepairer::OnVoxelsRestored(const std::vector<std::int32_t>& repairedVoxels) {
    VoxelStateManipulator* m = manipulator.Get();
    VoxelStructure* body = voxelStructure.Get();
    if (!m || !body) return;
    // The finished animation's pieces go now; this restore's pieces are an animation of their own.
    if (repairState == RepairState::Releasing) ReleasePieces();
    repairState = RepairState::Animating;
    // The block and its end time are set before the pool is looked at, so the early returns below
    // leave a state that Update can still finish.
    m->SetBlockCarving(true);
    if (unit) unit->blockDamage = true;
    // Overwritten by each restore, which is how a later one prolongs a running animation. With an
    // animationDuration of 2 s the block would last 2.02 s.
    finishTimestamp = Time::time() + ANIMATION_MARGIN * StaticVoxelPiecePoolable::animationDuration;

    PoolingManager* pools = PoolingManager::instance();
    if (!pools || !voxelPieceRecipe) return;
    const float heightOffset = builder ? builder->meshHolderHeightOffset : 0.0f;
    const int wanted = std::min(static_cast<int>(repairedVoxels.size()), MAX_PIECES_PER_RESTORE);
    // Two limits apply: the cap per restore and the slots left. With 1200 slots and the cursor at
    // 800, a restore of 1500 voxels wants 1000 pieces but sends out 400.
    for (int i = 0; i < wanted && cursor < static_cast<int>(staticPieces.size()); ++i) {
        const std::int32_t voxel = repairedVoxels[static_cast<std::size_t>(i)];
        // The target is in this transform's local space, because the piece is parented to it; the
        // offset raises it by the height of the builder's mesh holder.
        const glm::vec3 target = glm::vec3(body->n_localPositions[voxel]) + glm::vec3(0.0f, heightOffset, 0.0f);
        auto* piece = pools->Request<StaticVoxelPiecePoolable>(*voxelPieceRecipe);
        if (!piece) return;  // the recipe names another kind of piece
        piece->Appear(target, transform(), body->materials[static_cast<std::size_t>(voxel)]);
        staticPieces[static_cast<std::size_t>(cursor++)] = piece;
    }
}

void CollectableVoxelRepairer::Update() {
    const float now = Time::time();
    // Checked first and left at once, so a pending release never falls through to the animation's
    // finish.
    if (repairState == RepairState::Releasing) {
        if (now >= releaseTimestamp) ReleasePieces();
        return;
    }
    if (repairState != RepairState::Animating || now < finishTimestamp) return;
    // The fly-in is over: rebuild with the restored voxels, and hand the pieces back once that shows.
    if (VoxelStateManipulator* m = manipulator.Get()) m->SetBlockCarving(false);
    if (unit) unit->blockDamage = false;
    repairState = RepairState::Releasing;
    // Counted from the frame that lifted the block, not from finishTimestamp, so a long frame does
    // not shorten the wait.
    releaseTimestamp = now + RELEASE_DELAY;
}

void CollectableVoxelRepairer::ReleasePieces() {
    for (int i = 0; i < cursor; ++i) {
        Ref<StaticVoxelPiecePoolable>& slot = staticPieces[static_cast<std::size_t>(i)];
        // A piece that no longer exists leaves an empty reference; its slot is just cleared.
        if (StaticVoxelPiecePoolable* piece = slot.Get()) piece->Dispose();
        slot.Reset();
    }
    cursor = 0;
    repairState = RepairState::Idle;
}

}  // namespace zemba
