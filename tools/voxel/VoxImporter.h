// Imports MagicaVoxel .vox files (the voxel artists' usual format) as voxel clouds: one model's SIZE
// and XYZI chunks, and the RGBA palette when present; every other chunk is skipped by its size. One
// sub-cloud per material: by default one per palette colour, named "vox_RRGGBB" (or "vox_index_N"
// when the file has no palette); --material style overrides rename palette indices, and indices that
// end up with the same name share a sub-cloud.
//
// Axes: MagicaVoxel's z is up. Its x stays our x (right), its y becomes our z (forward) and its z our
// y (up), which also turns its right-handed frame into ours. The model is centred on x and z, stands
// on y = 0, and voxel centres are `spacing` apart.
//
// A model the game would refuse (no voxel left to import, more than VoxelCloudSO::MAX_VOXELS, voxels
// past VoxelCloudSO::MAX_COORDINATE at the chosen spacing) is rejected here rather than written.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "game/voxel/VoxelCloudSO.h"

namespace zemba {

struct VoxImportOptions {
    float spacing = 0.139f;
    int model = 0;                              // which model of a multi-model file
    std::map<int, std::string> materialNames;   // palette index (1..255) -> material name
};

struct VoxImportResult {
    std::shared_ptr<VoxelCloudSO> cloud;  // none when the file was rejected
    std::string problem;                  // why it was rejected
    std::vector<std::string> warnings;    // what was skipped (duplicate voxels, extra models, ...)
};

class VoxImporter {
public:
    static VoxImportResult Import(std::span<const std::byte> bytes, const VoxImportOptions& options);
    // Reads the file; a rejected file gets one error line naming it and the problem, and none back.
    static std::shared_ptr<VoxelCloudSO> ImportFile(const std::filesystem::path& file, const VoxImportOptions& options);
};

}  // namespace zemba
