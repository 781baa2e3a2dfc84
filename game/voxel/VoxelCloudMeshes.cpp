/*
 * Supplies the meshes that show a content cloud whole, baked at the first request and then kept by
 * name. The public function loads the cloud, copies its positions into a job array beside an
 * all-true alive array, and calls BakeGroup for each group that has voxels. BakeGroup runs the
 * counting and building jobs on the calling thread and fills one Mesh from their output. Callers
 * receive a reference into the cache, not a list of their own.
 */
#include "game/voxel/VoxelCloudMeshes.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <span>

#include "engine/jobs/NativeArray.h"
#include "engine/render/Mesh.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "game/voxel/VoxelMeshBuilder.h"

namespace zemba {
namespace {

// The two arrays cover the whole cloud and stay the caller's to dispose; group.indices picks this
// group's voxels out of them.
VoxelCloudMesh BakeGroup(const std::string& name, const VoxelCloudSO::SubCloud& group, const NativeArray<glm::vec4>& positions,
                         const NativeArray<bool>& alive) {
    const int count = static_cast<int>(group.indices.size());
    NativeArray<std::int32_t> voxels(count);
    std::copy(group.indices.begin(), group.indices.end(), voxels.begin());
    NativeArray<int> aliveCounts(ChunkCount(count));
    // The counts must be in place before a chunk is built, since the build job reads them.
    AliveCountJob{alive.AsReadOnly(), voxels.AsReadOnly(), aliveCounts.AsSlice()}.Execute();
    NativeArray<VoxelVertexData> vertices(count * VERTICES_PER_VOXEL);
    NativeArray<std::int32_t> indices(count * INDICES_PER_VOXEL);
    VoxelMeshBuildJob build{vertices.AsSlice(), positions.AsReadOnly(), alive.AsReadOnly(), voxels.AsReadOnly(), aliveCounts.AsReadOnly()};
    // Chunks run one after another right here, so there is no job handle to complete before the
    // vertices are used.
    for (int chunk = 0; chunk < ChunkCount(count); ++chunk) build.Execute(chunk);
    VoxelMeshBuildJob::WriteCubeIndices(indices.AsSlice());

    auto mesh = std::make_shared<Mesh>();
    mesh->name = name + " " + group.material;
    mesh->SetVertexBufferParams(vertices.Length(), VoxelMeshBuilder::VERTEX_LAYOUT);
    mesh->SetVertexBufferData(std::span<const VoxelVertexData>(vertices.data(), static_cast<std::size_t>(vertices.Length())), 0, 0,
                              vertices.Length());
    mesh->SetIndexBufferParams(indices.Length(), IndexFormat::UInt32);
    mesh->SetIndexBufferData(std::span<const std::int32_t>(indices.data(), static_cast<std::size_t>(indices.Length())), 0, 0,
                             indices.Length());
    SubMeshDescriptor all;
    all.indexCount = indices.Length();
    all.vertexCount = vertices.Length();
    mesh->SetSubMesh(0, all);
    mesh->RecalculateBounds();
    mesh->MarkModified();
    voxels.Dispose();
    aliveCounts.Dispose();
    vertices.Dispose();
    indices.Dispose();
    return {std::move(mesh), group.material};
}

}  // namespace

const std::vector<VoxelCloudMesh>& VoxelCloudMeshes(std::string_view name) {
    static std::map<std::string, std::vector<VoxelCloudMesh>, std::less<>> cache;
    if (auto found = cache.find(name); found != cache.end()) return found->second;
    // The entry is made before loading, so a cloud that cannot be loaded leaves an empty list that
    // later calls return without another try. The reference stays good as the map grows, because
    // std::map does not move its nodes.
    std::vector<VoxelCloudMesh>& out = cache[std::string(name)];
    const std::shared_ptr<const VoxelCloudSO> cloud = VoxelCloudLoader::LoadContent(std::string(name));
    if (!cloud) return out;
    NativeArray<glm::vec4> positions(cloud->VoxelCount());
    std::copy(cloud->localPositions.begin(), cloud->localPositions.end(), positions.begin());
    NativeArray<bool> alive(cloud->VoxelCount());
    std::fill(alive.begin(), alive.end(), true);
    for (const VoxelCloudSO::SubCloud& group : cloud->subClouds)
        if (!group.indices.empty()) out.push_back(BakeGroup(std::string(name), group, positions, alive));
    positions.Dispose();
    alive.Dispose();
    return out;
}

}  // namespace zemba
