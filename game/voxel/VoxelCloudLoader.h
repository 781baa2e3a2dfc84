// Reads and writes voxel cloud files (content/voxels/*.zvox). A file that is damaged or does not
// describe a sound cloud (VoxelCloudSO::FindProblem: empty, non-finite or absurd positions, groups
// that do not partition the voxels) is rejected as a whole with one error line naming the file and the
// problem; the caller gets none and the car goes on without that part. Nothing past this point checks
// a cloud again, and Save refuses to write a cloud that Load would refuse.
//
// File layout, little-endian throughout:
//   "ZVOX"            4 bytes
//   version           u32, 1
//   voxel count V     u32
//   sub-cloud count S u32
//   V positions       4 x f32 each (x, y, z, w)
//   S sub-clouds      u16 name length, name bytes (UTF-8), u32 index count N, N x u32 indices
// and nothing after the last sub-cloud. A 3,000-voxel cloud is about 60 KB.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "game/voxel/VoxelCloudSO.h"

namespace zemba {

class VoxelCloudLoader {
public:
    static constexpr std::string_view FILE_EXTENSION = ".zvox";
    static constexpr std::uint32_t FORMAT_VERSION = 1;

    // The cloud in the file, named after its stem; none (after an error line) when it cannot be read
    // or is not sound.
    static std::shared_ptr<const VoxelCloudSO> Load(const std::filesystem::path& file);
    // The cloud content/voxels/<name>.zvox, as Load does. A name that is not plain names joined by '/'
    // (one that could lead out of content/voxels) is refused with an error line.
    static std::shared_ptr<const VoxelCloudSO> LoadContent(std::string_view name);
    // The same from bytes already read; `fileName` names the source in the error line.
    static std::shared_ptr<const VoxelCloudSO> Parse(std::span<const std::byte> bytes, std::string_view fileName);
    // Like Parse, but reports the problem instead of logging it (empty string on success).
    static std::shared_ptr<VoxelCloudSO> TryParse(std::span<const std::byte> bytes, std::string& problem);

    static std::string Serialize(const VoxelCloudSO& cloud);
    // Writes atomically (temporary file, then rename); false with `error` set when it could not.
    static bool Save(const VoxelCloudSO& cloud, const std::filesystem::path& file, std::string* error = nullptr);
};

}  // namespace zemba
