// A voxel cloud drawn as it is, for art that never loses a cube (a pickup, a boost pad): its cubes
// baked once into static meshes, one per material group, in the cloud's own space, with the faces,
// normals and winding of a car body's mesh. Nothing here carves, collides or rebuilds; a car body is
// VoxelMeshBuilder's.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zemba {

class Mesh;
struct VoxelCloudSO;

struct VoxelCloudMesh {
    std::shared_ptr<Mesh> mesh;
    std::string material;  // the group's
};

// One mesh per non-empty group of the cloud, in group order.
std::vector<VoxelCloudMesh> BakeVoxelCloud(const VoxelCloudSO& cloud);
// The content cloud content/voxels/<name>.zvox baked, made on first use and shared for the process;
// none when the cloud cannot be loaded (the loader has said why).
const std::vector<VoxelCloudMesh>& VoxelCloudMeshes(std::string_view contentName);

}  // namespace zemba
