/*
 * Links the car's damage events to the voxel body and its debris. A hit or the car's destruction
 * asks the manipulator to carve, and the manipulator's carved event comes back here, where pieces
 * are requested from the pool and ejected. The debris therefore follows what was really carved,
 * not what was asked for.
 */
#include "game/voxel/CollisionVoxelCarver.h"

#include <algorithm>

#include <glm/vec4.hpp>

#include "engine/core/GameObject.h"
#include "game/framework/Pooling.h"
#include "game/vehicle/VehicleUnit.h"
#include "game/voxel/DynamicVoxelPiecePoolable.h"
#include "game/voxel/VoxelStateManipulator.h"
#include "game/voxel/VoxelStructure.h"

namespace zemba {

void CollisionVoxelCarver::Awake() {
    vehicleUnit = GetComponent<VehicleUnit>();
    structure = GetComponentInChildren<VoxelStructure>(true);
    manipulator = GetComponentInChildren<VoxelStateManipulator>(true);
    if (vehicleUnit) {
        vehicleUnit->VehicleUnitDamagedEvent.Add(this, &CollisionVoxelCarver::OnDamaged);
        vehicleUnit->VehicleUnitDestroyedEvent.Add(this, &CollisionVoxelCarver::OnDestroyed);
    }
    if (VoxelStateManipulator* m = manipulator.Get()) m->VoxelsCarvedEvent.Add(this, &CollisionVoxelCarver::OnVoxelsCarved);
}

void CollisionVoxelCarver::OnDestroy() {
    if (vehicleUnit) {
        vehicleUnit->VehicleUnitDamagedEvent.Remove(this, &CollisionVoxelCarver::OnDamaged);
        vehicleUnit->VehicleUnitDestroyedEvent.Remove(this, &CollisionVoxelCarver::OnDestroyed);
    }
    if (VoxelStateManipulator* m = manipulator.Get()) m->VoxelsCarvedEvent.Remove(this, &CollisionVoxelCarver::OnVoxelsCarved);
}

// Integer division rounds down: 1 voxel gives no piece, 7 give 3, and from 700 on the cap of 350
// holds.
int CollisionVoxelCarver::PieceCount(int newlyCarved) { return std::min(newlyCarved / 2, MAX_PIECES_PER_STEP); }

void CollisionVoxelCarver::OnDamaged(VehicleUnit* damaged, CollisionDamage damageArgs) {
    // The killing hit carves nothing here: the destroyed event that follows carves everything.
    if (!damaged->IsValid()) return;
    // The damage becomes a share of the whole: 20 points on a car with a maxHP of 80 carves with a
    // ratio of 0.25.
    if (VoxelStateManipulator* m = manipulator.Get()) m->CarveVoxels(damageArgs.point, damageArgs.damage / damaged->maxHP);
}

void CollisionVoxelCarver::OnDestroyed(VehicleUnit*) {
    if (VoxelStateManipulator* m = manipulator.Get()) m->CarveAllVoxels();
}

void CollisionVoxelCarver::OnVoxelsCarved(NativeSlice<const std::int32_t> markedVoxels, int indexStart,
                                          glm::vec3 averageCarvePoint) {
    const VoxelStructure* body = structure.Get();
    PoolingManager* pools = PoolingManager::instance();
    if (!body || !pools || !voxelPieceRecipe) return;
    const glm::quat rotation = transform().rotation();
    const Transform& bodyTransform = body->transform();
    // Only entries from indexStart on are new. With 120 marked and indexStart 100, 20 are new and
    // entries 100 to 109 get pieces.
    const int count = PieceCount(markedVoxels.Length() - indexStart);
    for (int i = 0; i < count; ++i) {
        const std::int32_t voxel = markedVoxels[indexStart + i];
        // The position goes through the body's own transform, while the rotation above is that of
        // the car root.
        const glm::vec3 position = bodyTransform.TransformPoint(glm::vec3(body->n_localPositions[voxel]));
        auto* piece = pools->Request<DynamicVoxelPiecePoolable>(*voxelPieceRecipe);
        if (!piece) return;  // the recipe names another kind of piece
        piece->Eject(position, rotation, averageCarvePoint, body->materials[static_cast<std::size_t>(voxel)]);
    }
}

}  // namespace zemba
