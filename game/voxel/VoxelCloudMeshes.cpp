#include "game/voxel/VoxelCloudMeshes.h"

#include <algorithm>
#include <map>
#include <span>

#include "engine/jobs/NativeArray.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "game/voxel/VoxelCloudSO.h"
#include "game/voxel/VoxelMeshBuilder.h"

namespace zemba {

std::vector<VoxelCloudMesh> BakeVoxelCloud(const VoxelCloudSO& cloud) {
    std::vector<VoxelCloudMesh> out;
    const int voxels = cloud.VoxelCount();
    NativeArray<glm::vec4> centres(voxels);
    NativeArray<bool> alive(voxels);
    for (int i = 0; i < voxels; ++i) {
        centres[i] = cloud.localPositions[static_cast<std::size_t>(i)];
        alive[i] = true;
    }
    for (const VoxelCloudSO::SubCloud& group : cloud.subClouds) {
        const int n = static_cast<int>(group.indices.size());
        if (n == 0) continue;
        const int chunks = ChunkCount(n);
        NativeArray<std::int32_t> members(n);
        for (int i = 0; i < n; ++i) members[i] = group.indices[static_cast<std::size_t>(i)];
        NativeArray<int> chunkCounts(chunks);
        for (int c = 0; c < chunks; ++c) chunkCounts[c] = std::min(VOXELS_PER_CHUNK, n - c * VOXELS_PER_CHUNK);
        NativeArray<VoxelVertexData> vertices(n * VERTICES_PER_VOXEL);
        NativeArray<std::int32_t> indices(n * INDICES_PER_VOXEL);
        VoxelMeshBuildJob build{vertices.AsSlice(), centres.AsReadOnly(), alive.AsReadOnly(), members.AsReadOnly(),
                                chunkCounts.AsReadOnly()};
        for (int c = 0; c < chunks; ++c) build.Execute(c);
        VoxelMeshBuildJob::WriteCubeIndices(indices.AsSlice());

        auto mesh = std::make_shared<Mesh>();
        mesh->name = cloud.name + " " + group.material;
        const int vertexCount = n * VERTICES_PER_VOXEL;
        const int indexCount = n * INDICES_PER_VOXEL;
        mesh->SetVertexBufferParams(vertexCount, VoxelMeshBuilder::VERTEX_LAYOUT);
        mesh->SetVertexBufferData(std::span<const VoxelVertexData>(vertices.data(), static_cast<std::size_t>(vertexCount)), 0, 0,
                                  vertexCount);
        mesh->SetIndexBufferParams(indexCount, IndexFormat::UInt32);
        mesh->SetIndexBufferData(std::span<const std::int32_t>(indices.data(), static_cast<std::size_t>(indexCount)), 0, 0,
                                 indexCount);
        SubMeshDescriptor all;
        all.indexCount = indexCount;
        all.vertexCount = vertexCount;
        mesh->SetSubMesh(0, all);
        mesh->RecalculateBounds();
        mesh->MarkModified();
        out.push_back({std::move(mesh), group.material});
        members.Dispose();
        chunkCounts.Dispose();
        vertices.Dispose();
        indices.Dispose();
    }
    centres.Dispose();
    alive.Dispose();
    return out;
}

const std::vector<VoxelCloudMesh>& VoxelCloudMeshes(std::string_view contentName) {
    static std::map<std::string, std::vector<VoxelCloudMesh>, std::less<>> baked;
    if (auto it = baked.find(contentName); it != baked.end()) return it->second;
    std::vector<VoxelCloudMesh> meshes;
    if (const std::shared_ptr<const VoxelCloudSO> cloud = VoxelCloudLoader::LoadContent(contentName)) meshes = BakeVoxelCloud(*cloud);
    return baked.emplace(std::string(contentName), std::move(meshes)).first->second;
}

}  // namespace zemba
