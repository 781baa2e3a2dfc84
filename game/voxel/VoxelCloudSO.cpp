/*
 * Decides whether a voxel cloud may be used and puts the first problem into words. FindProblem
 * checks the count, then the positions, then the split into sub-clouds; the order matters, as the
 * count sizes the owner table and bounds the indices.
 */
#include "game/voxel/VoxelCloudSO.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace zemba {

namespace {

std::string Text(float value) {
    char buffer[32];
    // Gives the shortest text that reads back as the same float, such as "1000". That fits in 32
    // characters for any float, so the error code is not looked at.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string VoxelCloudSO::FindCountProblem(std::size_t count) {
    if (count == 0) return "the cloud has no voxels";
    if (count > static_cast<std::size_t>(MAX_VOXELS))
        return "voxel count " + std::to_string(count) + " is above the limit of " + std::to_string(MAX_VOXELS);
    return {};
}

std::string VoxelCloudSO::FindProblem() const {
    if (std::string problem = FindCountProblem(localPositions.size()); !problem.empty()) return problem;
    const int count = VoxelCount();
    for (int v = 0; v < count; ++v) {
        const glm::vec4& p = localPositions[static_cast<std::size_t>(v)];
        // Has to come before the range check: comparisons with NaN are false, so a NaN could pass
        // the limit below.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(p.w))
            return "voxel " + std::to_string(v) + " has a non-finite position";
        const float farthest = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z), std::fabs(p.w)});
        if (farthest > MAX_COORDINATE)
            return "voxel " + std::to_string(v) + " lies " + Text(farthest) + " units out, past the limit of " +
                   Text(MAX_COORDINATE);
    }
    // owner[v]: the sub-cloud that listed voxel v first, or -1.
    std::vector<int> owner(static_cast<std::size_t>(count), -1);
    // Example with 3 voxels: groups {0, 1} and {1, 2} fail here, as voxel 1 already has owner 0.
    // Groups {0} and {2} pass here and fail in the last loop, where voxel 1 has no owner.
    for (std::size_t s = 0; s < subClouds.size(); ++s) {
        const SubCloud& sub = subClouds[s];
        for (const std::int32_t index : sub.indices) {
            if (index < 0 || index >= count)
                return "sub-cloud " + std::to_string(s) + " ('" + sub.material + "') names voxel " +
                       std::to_string(index) + ", outside the cloud's " + std::to_string(count) + " voxels";
            int& slot = owner[static_cast<std::size_t>(index)];
            if (slot >= 0)
                return "voxel " + std::to_string(index) + " is listed twice (sub-clouds " + std::to_string(slot) +
                       " and " + std::to_string(s) + "); sub-clouds must partition the voxels";
            slot = static_cast<int>(s);
        }
    }
    for (int v = 0; v < count; ++v)
        if (owner[static_cast<std::size_t>(v)] < 0)
            return "voxel " + std::to_string(v) + " is in no sub-cloud; sub-clouds must partition the voxels";
    return {};
}

}  // namespace zemba
