// Voxel clouds drawn as they are, never carved: turret models, props, the meteor rock. One mesh per
// material group, built once per cloud by the body's own cube builder and shared by everything that
// shows the cloud. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zemba {

class Mesh;

struct VoxelCloudMesh {
    std::shared_ptr<Mesh> mesh;
    std::string material;
};

// The meshes of the content cloud `name` (as VoxelCloudLoader::LoadContent names it); none when the
// cloud cannot be loaded (the loader says why).
const std::vector<VoxelCloudMesh>& VoxelCloudMeshes(std::string_view name);

}  // namespace zemba
