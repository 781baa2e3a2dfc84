// The authored shape of one car part: voxel centres and their split into material groups
// (sub-clouds). Shared and read-only once loaded (VoxelCloudLoader); VoxelStructure merges the clouds
// of a car's parts into the arrays its jobs work on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

namespace zemba {

struct VoxelCloudSO {
    struct SubCloud {
        std::string material;               // render material name of the group
        std::vector<std::int32_t> indices;  // positions in this cloud's localPositions
    };

    std::string name;  // the file stem it was loaded from ("chassis_brawler")
    // Voxel centres in the local space of the object carrying the VoxelStructure, world units. The
    // fourth component is not drawn or collided; it adds its square to the distance by which carving
    // picks voxels, so a larger w keeps a voxel standing longer.
    std::vector<glm::vec4> localPositions;
    // Expected to partition the voxels: each voxel in exactly one sub-cloud.
    std::vector<SubCloud> subClouds;

    int VoxelCount() const { return static_cast<int>(localPositions.size()); }

    // Empty when the cloud is sound; otherwise the first problem found, as a sentence fragment
    // ("voxel 12 has a non-finite position"): a position that is not finite, an index outside the
    // cloud, a voxel in two sub-clouds or in none.
    std::string FindProblem() const;
};

}  // namespace zemba
