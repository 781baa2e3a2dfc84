// Turns a car's hits into carving: every hit the car survives carves the voxels nearest the hit point
// in proportion to the damage (damage / maxHP of the voxels), the killing hit carves everything, and
// each step's newly carved voxels throw debris pieces from the pool: the first half of them (for one
// hit, the half nearest it), at most MAX_PIECES_PER_STEP; the rest simply vanish.
//
// Lives on the car root beside the VehicleUnit; the voxel body is a descendant.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/jobs/NativeSlice.h"
#include "game/vehicle/CollisionDamage.h"

namespace zemba {

struct PoolRecipe;
class VehicleUnit;
class VoxelStateManipulator;
class VoxelStructure;

class CollisionVoxelCarver : public Component {
public:
    static constexpr int MAX_PIECES_PER_STEP = 350;

    const PoolRecipe* voxelPieceRecipe = nullptr;  // authored: DynamicVoxelPiecePoolable pieces

    VehicleUnit* unit() const { return vehicleUnit; }
    VoxelStructure* voxelStructure() const { return structure.Get(); }
    VoxelStateManipulator* voxelManipulator() const { return manipulator.Get(); }

    // How many of `newlyCarved` voxels get a debris piece.
    static int PieceCount(int newlyCarved);

    void Awake() override;
    void OnDestroy() override;

private:
    void OnDamaged(VehicleUnit* damaged, CollisionDamage damageArgs);
    void OnDestroyed(VehicleUnit* destroyed);
    void OnVoxelsCarved(NativeSlice<const std::int32_t> markedVoxels, int indexStart, glm::vec3 averageCarvePoint);

    VehicleUnit* vehicleUnit = nullptr;
    // The body is a descendant that may be swapped while the root stays.
    Ref<VoxelStructure> structure;
    Ref<VoxelStateManipulator> manipulator;
};

}  // namespace zemba
