// Turns a car's repairs and respawns into voxel repairs, and shows them: while the restored voxels are
// still left out of the car's mesh, a repair piece from the pool flies in from above the car onto each
// of them (at most MAX_PIECES_PER_RESTORE per restore). For the whole fly-in the car can be neither
// carved nor damaged; when it ends the mesh and boxes are rebuilt with the restored voxels, and
// RELEASE_DELAY later the pieces, resting exactly on the rebuilt cubes, go back to their pool.
//
// States: idle -> animating (pieces flying, carving and damage blocked) -> releasing
// (unblocked, the pieces wait RELEASE_DELAY for the rebuilt mesh) -> idle.
//
// Decisions:
// - A restore during an animation joins it: its pieces are added and the block lasts until
//   animationDuration after the latest restore.
// - A restore while a release is pending starts an animation of its own. The pending release is done
//   at once and only for the finished animation's pieces (their voxels are in the mesh rebuilt when
//   the block was lifted); the new animation keeps the block until it ends and is released
//   RELEASE_DELAY after that. A release never touches a later animation's pieces, so the block always
//   ends.
// - The animation is a state of its own, not "pieces are out": a car whose pool hands out no pieces
//   is still unblocked when the animation's time is up.
// - The release is timed here rather than by a delayed call by name, which costs an allocation per call.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zemba {

struct PoolRecipe;
class StaticVoxelPiecePoolable;
class VehicleUnit;
class VoxelMeshBuilder;
class VoxelStateManipulator;
class VoxelStructure;

class CollectableVoxelRepairer : public Component {
public:
    static constexpr int MAX_PIECES_PER_RESTORE = 1000;
    static constexpr float ANIMATION_MARGIN = 1.01f;  // the block outlasts the pieces' animation by 1 %
    static constexpr float RELEASE_DELAY = 0.1f;      // seconds from the rebuild to the pieces' return

    const PoolRecipe* voxelPieceRecipe = nullptr;  // authored: StaticVoxelPiecePoolable pieces

    enum class RepairState : std::uint8_t { Idle, Animating, Releasing };

    RepairState state() const { return repairState; }
    int staticPieceCursor() const { return cursor; }  // pieces out
    float finishRepairTimestamp() const { return finishTimestamp; }  // game time the animation ends

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnStructureInitialized(VoxelStructure* initialized);
    void OnRepaired(VehicleUnit* repaired, float healthChange);
    void OnRespawned(VehicleUnit* respawned);
    void OnVoxelsRestored(const std::vector<std::int32_t>& repairedVoxels);
    void ReleasePieces();

    VehicleUnit* unit = nullptr;
    Ref<VoxelMeshBuilder> builder;
    Ref<VoxelStructure> voxelStructure;
    Ref<VoxelStateManipulator> manipulator;
    std::vector<Ref<StaticVoxelPiecePoolable>> staticPieces;  // one slot per voxel; [0, cursor) are out
    int cursor = 0;
    RepairState repairState = RepairState::Idle;
    float finishTimestamp = 0.0f;
    float releaseTimestamp = 0.0f;
};

}  // namespace zemba
