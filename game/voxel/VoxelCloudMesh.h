// A voxel cloud drawn as it is, never carved: one mesh per material group, built once per cloud and
// shared by every object that shows it (arena props, the pickups' and pads' art). A cloud that comes
// and goes cube by cube is a car body (VoxelStructure with its mesh builder), not this.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zemba {

class GameObject;
class Mesh;
struct VoxelCloudSO;

struct VoxelCloudMesh {
    std::shared_ptr<Mesh> mesh;  // the group's cubes, in the cloud's space
    std::string material;
};

class VoxelCloudMeshes {
public:
    // The meshes of content/voxels/<name>.zvox, made at the first call; none when it cannot be read.
    static const std::vector<VoxelCloudMesh>& Of(std::string_view cloudName);
    static std::vector<VoxelCloudMesh> Build(const VoxelCloudSO& cloud);
    // A renderer per group on `target`'s children named after the materials.
    static void Draw(GameObject& target, const std::vector<VoxelCloudMesh>& meshes);
};

}  // namespace zemba
