/*
 * Bakes each non-empty material group of a voxel cloud into one mesh with every voxel present, and
 * keeps the meshes for the rest of the run. Of looks in its cache and on a miss loads the cloud
 * and calls Build, which runs the mesh job chunk by chunk on the calling thread. Draw hangs the
 * shared meshes on child objects, so many objects can show one cloud without baking it again.
 */
#include "game/voxel/VoxelCloudMesh.h"

#include <algorithm>
#include <map>
#include <span>

#include "engine/core/GameObject.h"
#include "engine/jobs/NativeArray.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "game/voxel/VoxelMeshBuilder.h"

namespace zemba {

std::vector<VoxelCloudMesh> VoxelCloudMeshes::Build(const VoxelCloudSO& cloud) {
    std::vector<VoxelCloudMesh> out;
    const int voxels = static_cast<int>(cloud.localPositions.size());
    // Both arrays span the whole cloud and serve all groups, whose indices point into them.
    // Nothing is carved here, so each voxel counts as alive.
    NativeArray<glm::vec4> positions(voxels);
    NativeArray<bool> alive(voxels);
    for (int i = 0; i < voxels; ++i) {
        positions[i] = cloud.localPositions[static_cast<std::size_t>(i)];
        alive[i] = true;
    }
    for (const VoxelCloudSO::SubCloud& group : cloud.subClouds) {
        const int count = static_cast<int>(group.indices.size());
        // An empty group gets no mesh, so the result can be shorter than subClouds.
        if (count == 0) continue;
        NativeArray<std::int32_t> indices(count);
        for (int i = 0; i < count; ++i) indices[i] = group.indices[static_cast<std::size_t>(i)];
        const int chunks = ChunkCount(count);
        NativeArray<int> aliveCounts(chunks);
        // With all voxels alive, each chunk is full except perhaps the last: if a chunk held 64,
        // 150 voxels would give 64, 64 and 22.
        for (int c = 0; c < chunks; ++c) aliveCounts[c] = std::min(VOXELS_PER_CHUNK, count - c * VOXELS_PER_CHUNK);
        NativeArray<VoxelVertexData> vertices(count * VERTICES_PER_VOXEL);
        NativeArray<std::int32_t> triangles(count * INDICES_PER_VOXEL);
        VoxelMeshBuildJob job{vertices.AsSlice(), positions.AsReadOnly(), alive.AsReadOnly(), indices.AsReadOnly(), aliveCounts.AsReadOnly()};
        // Executed in place, not scheduled, so the vertices are complete when the loop ends.
        for (int c = 0; c < chunks; ++c) job.Execute(c);
        VoxelMeshBuildJob::WriteCubeIndices(triangles.AsSlice());

        auto mesh = std::make_shared<Mesh>();
        mesh->name = cloud.name + " " + group.material;
        mesh->SetVertexBufferParams(vertices.Length(), VoxelMeshBuilder::VERTEX_LAYOUT);
        mesh->SetVertexBufferData(std::span<const VoxelVertexData>(vertices.data(), static_cast<std::size_t>(vertices.Length())), 0, 0,
                                  vertices.Length());
        mesh->SetIndexBufferParams(triangles.Length(), IndexFormat::UInt32);
        mesh->SetIndexBufferData(std::span<const std::int32_t>(triangles.data(), static_cast<std::size_t>(triangles.Length())), 0, 0,
                                 triangles.Length());
        SubMeshDescriptor all;
        all.indexCount = triangles.Length();
        all.vertexCount = vertices.Length();
        mesh->SetSubMesh(0, all);
        mesh->RecalculateBounds();
        mesh->MarkModified();
        out.push_back({std::move(mesh), group.material});
        indices.Dispose();
        aliveCounts.Dispose();
        vertices.Dispose();
        triangles.Dispose();
    }
    positions.Dispose();
    alive.Dispose();
    return out;
}

const std::vector<VoxelCloudMesh>& VoxelCloudMeshes::Of(std::string_view cloudName) {
    // std::less<> lets find take the string_view without building a string. Map nodes do not move,
    // so references handed out earlier survive later insertions.
    static std::map<std::string, std::vector<VoxelCloudMesh>, std::less<>> cache;
    auto it = cache.find(cloudName);
    if (it != cache.end()) return it->second;
    std::vector<VoxelCloudMesh> meshes;
    // A cloud that fails to load is cached as an empty list, so later calls neither read the file
    // nor log again.
    if (const auto cloud = VoxelCloudLoader::LoadContent(cloudName)) meshes = Build(*cloud);
    return cache.emplace(std::string(cloudName), std::move(meshes)).first->second;
}

void VoxelCloudMeshes::Draw(GameObject& target, const std::vector<VoxelCloudMesh>& meshes) {
    // Adds new children on each call without looking for earlier ones, so a second call on the
    // same target would draw the cloud twice.
    for (const VoxelCloudMesh& m : meshes) {
        auto* renderer = GameObject::Create(m.material, &target.transform())->AddComponent<MeshRenderer>();
        renderer->SetSharedMesh(m.mesh);
        renderer->sharedMaterial = m.material;
    }
}

}  // namespace zemba
