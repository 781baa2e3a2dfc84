// The pooled voxel pieces' templates, built in code: "DebrisCube" (the collision carver's flying
// pieces) and "RepairCube" (the voxel repairer's fly-in pieces). Both draw the voxel's own cube mesh at
// unit size, scaled to the voxel's edge, in a voxel material that each piece replaces with the material
// of the voxel it stands for.
#pragma once

#include <memory>

#include "engine/core/GameObject.h"

namespace zemba {

class Mesh;

// The voxel cube (the same faces, normals and winding as a car body's mesh) with an edge of 1.
const std::shared_ptr<Mesh>& VoxelPieceCubeMesh();

// A physical cube on the "Debris" layer (it lands on the arena, never on cars) carrying a
// DynamicVoxelPiecePoolable; local scale = the voxel edge.
Prefab DebrisCubePrefab();
// A cube without physics carrying a StaticVoxelPiecePoolable; its renderer's material shows the
// repair pulse.
Prefab RepairCubePrefab();

}  // namespace zemba
