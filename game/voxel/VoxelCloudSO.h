// The authored shape of one car part: voxel centres and their split into material groups
// (sub-clouds). Shared and read-only once loaded (VoxelCloudLoader); VoxelStructure merges the clouds
// of a car's parts into the arrays its jobs work on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

namespace zemba {

struct VoxelCloudSO {
    // Far beyond any car part; guards the allocation a corrupt count would ask for.
    static constexpr int MAX_VOXELS = 1 << 20;
    // World units from the part's origin on any axis (the carve weight w included): a car part is a
    // few units across, so anything past this is a broken export, not a shape.
    static constexpr float MAX_COORDINATE = 1000.0f;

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

    // Empty when a cloud of `count` voxels is allowed; otherwise why not. Readers check a count with
    // this before they allocate for it.
    static std::string FindCountProblem(std::size_t count);

    // Empty when the cloud is sound; otherwise the first problem found, as a sentence fragment
    // ("voxel 12 has a non-finite position"): no voxel at all, more than MAX_VOXELS, a position that
    // is not finite or lies past MAX_COORDINATE, an index outside the cloud, a voxel in two sub-clouds
    // or in none.
    std::string FindProblem() const;
};

}  // namespace zemba
