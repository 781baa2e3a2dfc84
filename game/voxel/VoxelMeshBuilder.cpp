#include "game/voxel/VoxelMeshBuilder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/jobs/Jobs.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/voxel/VoxelStructure.h"

namespace zemba {

// ---------------------------------------------------------------------------------------------------
// [SECTION] jobs

namespace {

// The cube of a voxel at the origin, as the 144 floats of its 24 vertices (position, normal), four
// vertices per face in the order top, bottom, left, right, front, back.
constexpr float P = VOXEL_HALF_EDGE;
constexpr float N = -VOXEL_HALF_EDGE;
alignas(16) constexpr float CUBE[VERTICES_PER_VOXEL * 6] = {
    P, P, P, 0, 1, 0,    N, P, P, 0, 1, 0,    N, P, N, 0, 1, 0,    P, P, N, 0, 1, 0,
    P, N, P, 0, -1, 0,   N, N, P, 0, -1, 0,   N, N, N, 0, -1, 0,   P, N, N, 0, -1, 0,
    N, N, P, -1, 0, 0,   N, P, P, -1, 0, 0,   N, P, N, -1, 0, 0,   N, N, N, -1, 0, 0,
    P, N, P, 1, 0, 0,    P, P, P, 1, 0, 0,    P, P, N, 1, 0, 0,    P, N, N, 1, 0, 0,
    N, N, P, 0, 0, 1,    N, P, P, 0, 0, 1,    P, P, P, 0, 0, 1,    P, N, P, 0, 0, 1,
    P, N, N, 0, 0, -1,   P, P, N, 0, 0, -1,   N, P, N, 0, 0, -1,   N, N, N, 0, 0, -1,
};
constexpr std::int32_t TRIANGLES[INDICES_PER_VOXEL] = {
    2,  1,  0,  0,  3,  2,   // top
    4,  5,  6,  6,  7,  4,   // bottom
    8,  9,  10, 10, 11, 8,   // left
    14, 13, 12, 12, 15, 14,  // right
    18, 17, 16, 16, 19, 18,  // front
    22, 21, 20, 20, 23, 22,  // back
};
static_assert(sizeof(CUBE) == VERTICES_PER_VOXEL * sizeof(VoxelVertexData));

// Four floats in one SIMD register (a GCC and Clang vector extension, SSE on the desktop and NEON on
// a phone): the cube is written 16 bytes per add and store, which the compiler does not find by itself
// in the per-float loop.
using Float4 = float __attribute__((vector_size(16)));
constexpr int FLOAT4_PER_CUBE = VERTICES_PER_VOXEL * 6 / 4;  // 36: three per two vertices

}  // namespace

void AliveCountJob::Execute() {
    const int length = voxelIndices.Length();
    for (int chunk = 0; chunk < aliveCounts.Length(); ++chunk) {
        const int first = chunk * VOXELS_PER_CHUNK;
        const int end = std::min(first + VOXELS_PER_CHUNK, length);
        int count = 0;
        for (int j = first; j < end; ++j) count += voxelStates[voxelIndices[j]] ? 1 : 0;
        aliveCounts[chunk] = count;
    }
}

void VoxelMeshBuildJob::Execute(int chunk) {
    int slot = 0;
    for (int c = 0; c < chunk; ++c) slot += aliveCounts[c];
    const int first = chunk * VOXELS_PER_CHUNK;
    const int end = std::min(first + VOXELS_PER_CHUNK, voxelIndices.Length());
    for (int j = first; j < end; ++j) {
        const std::int32_t voxel = voxelIndices[j];
        if (voxelStates[voxel]) WriteCube(slot++, localPositions[voxel]);
    }
}

// "Template plus offset", 16 bytes at a time: the build is bound by how fast 576 bytes per voxel reach
// memory. centre + (+-half edge) is the same float sum whichever way it is written, and a normal plus
// 0 is the normal, so the corners are exact.
void VoxelMeshBuildJob::WriteCube(int slot, const glm::vec4& centre) {
    // One range check per slot instead of one per element; a slot outside the buffer writes nothing.
    NativeSlice<VoxelVertexData> vertices = vertexBuffer.Slice(slot * VERTICES_PER_VOXEL, VERTICES_PER_VOXEL);
    if (vertices.IsEmpty()) return;
    // Two vertices (position, normal, position, normal) are three registers; the centre lines up with
    // their position lanes.
    const Float4 offset[3] = {{centre.x, centre.y, centre.z, 0.0f}, {0.0f, 0.0f, centre.x, centre.y}, {centre.z, 0.0f, 0.0f, 0.0f}};
    auto* out = reinterpret_cast<unsigned char*>(vertices.data());
    for (int run = 0; run < FLOAT4_PER_CUBE; run += 3)
        for (int k = 0; k < 3; ++k) {
            Float4 lane;
            std::memcpy(&lane, CUBE + 4 * (run + k), sizeof lane);
            lane += offset[k];
            std::memcpy(out + sizeof(Float4) * static_cast<std::size_t>(run + k), &lane, sizeof lane);
        }
}

void VoxelMeshBuildJob::WriteCubeIndices(NativeSlice<std::int32_t> indexBuffer) {
    for (int slot = 0; slot < indexBuffer.Length() / INDICES_PER_VOXEL; ++slot)
        for (int k = 0; k < INDICES_PER_VOXEL; ++k)
            indexBuffer[slot * INDICES_PER_VOXEL + k] = slot * VERTICES_PER_VOXEL + TRIANGLES[k];
}

void HullCornersJob::Execute() {
    const int rows = rowStarts.Length() - 1;
    int written = 0;
    auto outerCorners = [&](int voxel, float side) {
        const glm::vec4 c = localPositions[voxel];
        for (int k = 0; k < 4; ++k)
            corners[written++] = glm::vec3(c.x + side, c.y + ((k & 1) ? P : N), c.z + ((k & 2) ? P : N));
    };
    for (int r = 0; r < rows; ++r) {
        int first = rowStarts[r];
        int last = rowStarts[r + 1] - 1;
        while (first <= last && !voxelStates[rowVoxels[first]]) ++first;
        while (last > first && !voxelStates[rowVoxels[last]]) --last;
        if (first > last) continue;
        outerCorners(rowVoxels[first], N);
        outerCorners(rowVoxels[last], P);
    }
    cornerCount[0] = written;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] VoxelBuilder

VoxelMeshBuilder::VoxelBuilder::VoxelBuilder(VoxelStructure& structure, int subStructureIndex,
                                             std::shared_ptr<Mesh> meshToBuild, MeshCollider* colliderToBuild,
                                             VoxelMeshBuilder& holder)
    : mesh(std::move(meshToBuild)),
      collider(colliderToBuild),
      structureData(&structure),
      structureRef(&structure),
      groupIndex(subStructureIndex),
      routineHolder(&holder) {
    const int n = structure.subStructures[static_cast<std::size_t>(groupIndex)].n_indices.Length();
    mesh->MarkDynamic();
    mesh->SetVertexBufferParams(0, VERTEX_LAYOUT);
    mesh->SetIndexBufferParams(0, IndexFormat::UInt32);
    // The worst case (every voxel of the group alive) once, so that no upload ever grows the mesh.
    mesh->Reserve(CalculateVertexCount(n), CalculateIndexCount(n));
    n_chunkAliveCounts = NativeArray<int>(ChunkCount(n));
    n_voxelVertexBuffer = NativeArray<VoxelVertexData>(CalculateVertexCount(n));
    n_voxelIndexBuffer = NativeArray<std::int32_t>(CalculateIndexCount(n), NativeArrayOptions::UninitializedMemory);
    VoxelMeshBuildJob::WriteCubeIndices(n_voxelIndexBuffer.AsSlice());
    if (colliderToBuild) {
        // Rows of the group for the hull corners, found once: voxels sharing y and z, ordered by x.
        const auto& group = structure.subStructures[static_cast<std::size_t>(groupIndex)];
        std::vector<std::int32_t> order(group.n_indices.begin(), group.n_indices.end());
        auto key = [&](std::int32_t v) {
            const glm::vec4 p = structure.n_localPositions[v];
            return std::tuple(p.y, p.z, p.x, v);
        };
        std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) { return key(a) < key(b); });
        std::vector<std::int32_t> starts;
        for (int j = 0; j < n; ++j) {
            const glm::vec4 p = structure.n_localPositions[order[static_cast<std::size_t>(j)]];
            const glm::vec4 q = j > 0 ? structure.n_localPositions[order[static_cast<std::size_t>(j - 1)]] : p;
            if (j == 0 || p.y != q.y || p.z != q.z) starts.push_back(j);
        }
        starts.push_back(n);
        n_rowVoxels = NativeArray<std::int32_t>(n, NativeArrayOptions::UninitializedMemory);
        std::copy(order.begin(), order.end(), n_rowVoxels.begin());
        n_rowStarts = NativeArray<std::int32_t>(static_cast<int>(starts.size()), NativeArrayOptions::UninitializedMemory);
        std::copy(starts.begin(), starts.end(), n_rowStarts.begin());
        n_hullCorners = NativeArray<glm::vec3>(8 * (n_rowStarts.Length() - 1), NativeArrayOptions::UninitializedMemory);
        n_hullCornerCount = NativeArray<int>(1);
    }
    // A handler capturing only `this` is copied without allocating each time the event is raised.
    dataChangedListener = structure.VoxelStructureDataChangedEvent.Add([this](VoxelStructure* s) { OnDataChanged(s); });
}

VoxelMeshBuilder::VoxelBuilder::~VoxelBuilder() { Dispose(); }

void VoxelMeshBuilder::VoxelBuilder::OnDataChanged(VoxelStructure*) { Rebuild(); }

void VoxelMeshBuilder::VoxelBuilder::Rebuild() {
    if (disposed) return;
    if (building) {
        if (structureData->StateVersion() != scheduledVersion) followUp = true;
        return;
    }
    Schedule();
    if (!routineHolder->Pumping()) FinishRebuild();
}

void VoxelMeshBuilder::VoxelBuilder::Schedule() {
    VoxelStructure& s = *structureData;
    if (!s.HasData()) return;  // the car is going: nothing more to draw
    const auto& group = s.subStructures[static_cast<std::size_t>(groupIndex)];
    const JobHandle count = Jobs::Schedule(
        AliveCountJob{s.n_States.AsReadOnly(), group.n_indices.AsReadOnly(), n_chunkAliveCounts.AsSlice()}, s.ReadDependency());
    rebuildJobs = Jobs::ScheduleParallelFor(
        n_chunkAliveCounts.Length(), 1,
        VoxelMeshBuildJob{n_voxelVertexBuffer.AsSlice(), s.n_localPositions.AsReadOnly(), s.n_States.AsReadOnly(),
                          group.n_indices.AsReadOnly(), n_chunkAliveCounts.AsReadOnly()},
        count);
    if (n_rowVoxels.IsCreated()) {
        // After the build, so that it reads the flags the count read (any later carve waits for it).
        rebuildJobs = Jobs::Schedule(HullCornersJob{s.n_States.AsReadOnly(), s.n_localPositions.AsReadOnly(), n_rowVoxels.AsReadOnly(),
                                                    n_rowStarts.AsReadOnly(), n_hullCorners.AsSlice(), n_hullCornerCount.AsSlice()},
                                     rebuildJobs);
    }
    s.AddReader(rebuildJobs);
    scheduledVersion = s.StateVersion();
    building = true;
}

void VoxelMeshBuilder::VoxelBuilder::FinishRebuild() {
    if (!building) return;
    rebuildJobs.Complete();
    int count = 0;
    for (const int alive : n_chunkAliveCounts) count += alive;
    const int vertexCount = CalculateVertexCount(count);
    const int indexCount = CalculateIndexCount(count);
    mesh->SetVertexBufferParams(vertexCount, VERTEX_LAYOUT);
    mesh->SetVertexBufferData(std::span<const VoxelVertexData>(n_voxelVertexBuffer.data(), static_cast<std::size_t>(n_voxelVertexBuffer.Length())),
                              0, 0, vertexCount, 0, MESH_UPDATE_FLAGS);
    mesh->SetIndexBufferParams(indexCount, IndexFormat::UInt32);
    mesh->SetIndexBufferData(std::span<const std::int32_t>(n_voxelIndexBuffer.data(), static_cast<std::size_t>(n_voxelIndexBuffer.Length())),
                             0, 0, indexCount, MESH_UPDATE_FLAGS);
    SubMeshDescriptor subMesh;
    subMesh.topology = MeshTopology::Triangles;
    subMesh.indexCount = indexCount;
    subMesh.vertexCount = vertexCount;
    mesh->SetSubMesh(0, subMesh, MESH_UPDATE_FLAGS);
    mesh->RecalculateBounds(MESH_UPDATE_FLAGS);
    mesh->UploadMeshData(false);  // the convex collider reads the CPU copy
    mesh->MarkModified();
    if (MeshCollider* hull = collider.Get())
        hull->SetMesh(std::span<const glm::vec3>(n_hullCorners.data(), static_cast<std::size_t>(n_hullCornerCount[0])));
    building = false;
    ++completedRebuilds;
    if (followUp) {
        followUp = false;
        Schedule();
        if (!routineHolder->Pumping()) FinishRebuild();
    }
}

void VoxelMeshBuilder::VoxelBuilder::Dispose() {
    if (disposed) return;
    rebuildJobs.Complete();
    building = false;
    followUp = false;
    if (VoxelStructure* s = structureRef.Get()) s->VoxelStructureDataChangedEvent.Remove(dataChangedListener);
    n_chunkAliveCounts.Dispose();
    n_voxelVertexBuffer.Dispose();
    n_voxelIndexBuffer.Dispose();
    if (n_rowVoxels.IsCreated()) {
        n_rowVoxels.Dispose();
        n_rowStarts.Dispose();
        n_hullCorners.Dispose();
        n_hullCornerCount.Dispose();
    }
    disposed = true;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] VoxelMeshBuilder

const std::array<VertexAttributeDescriptor, 2> VoxelMeshBuilder::VERTEX_LAYOUT = {
    VertexAttributeDescriptor{VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0},
    VertexAttributeDescriptor{VertexAttribute::Normal, VertexAttributeFormat::Float32, 3, 0},
};

void VoxelMeshBuilder::Awake() {
    structure = GetComponent<VoxelStructure>();
    ZEMBA_ASSERT(structure != nullptr, "a VoxelMeshBuilder needs a VoxelStructure on its object");
    if (structure) structure->VoxelStructureInitializedEvent.Add(this, &VoxelMeshBuilder::OnStructureInitialized);
    RegisterInvokable("DelayedBuild", [this] { DelayedBuild(); });
}

void VoxelMeshBuilder::OnEnable() {
    if (!Pumping()) pump = StartRoutine(FinishRebuildsAtEndOfFrame());
}

void VoxelMeshBuilder::OnDisable() {
    StopRoutine(pump);
    FinishAll();
}

void VoxelMeshBuilder::OnDestroy() {
    StopRoutine(pump);
    // Jobs first, buffers after: each builder completes its own jobs before it releases anything.
    for (auto& b : groupBuilders) b->Dispose();
    if (structure) structure->VoxelStructureInitializedEvent.Remove(this, &VoxelMeshBuilder::OnStructureInitialized);
}

void VoxelMeshBuilder::OnStructureInitialized(VoxelStructure* initialized) {
    holder = GameObject::Create("Baked Voxel Meshes", &transform());
    holder->transform().SetLocalPositionAndRotation(glm::vec3(0.0f, meshHolderHeightOffset, 0.0f), glm::identity<glm::quat>());
    holder->transform().SetLocalScale(glm::vec3(1.0f));
    holder->SetLayer(MESH_LAYER);

    groupBuilders.clear();
    groupBuilders.reserve(initialized->subStructures.size());
    for (std::size_t k = 0; k < initialized->subStructures.size(); ++k) {
        GameObject* group = GameObject::Create("subStructure_" + std::to_string(k) + "_baked", &holder->transform());
        group->transform().SetLocalPositionAndRotation(glm::vec3(0.0f), glm::identity<glm::quat>());
        group->transform().SetLocalScale(glm::vec3(1.0f));
        group->SetLayer(MESH_LAYER);
        auto* renderer = group->AddComponent<MeshRenderer>();
        auto mesh = std::make_shared<Mesh>();
        mesh->name = group->name();
        renderer->SetSharedMesh(mesh);
        renderer->sharedMaterial = std::string(initialized->subStructures[k].material);
        auto* collider = group->AddComponent<MeshCollider>();
        groupBuilders.push_back(std::make_unique<VoxelBuilder>(*initialized, static_cast<int>(k), mesh, collider, *this));
    }
    BuilderInitializedEvent.Invoke(this);
    // Never inside Initialize: the first build starts in the next routine phase.
    Invoke("DelayedBuild", 0.0f);
}

void VoxelMeshBuilder::DelayedBuild() {
    for (auto& b : groupBuilders) b->Rebuild();
}

Routine VoxelMeshBuilder::FinishRebuildsAtEndOfFrame() {
    for (;;) {
        co_await WaitForEndOfFrame{};
        for (auto& b : groupBuilders) b->FinishRebuild();
    }
}

bool VoxelMeshBuilder::Pumping() const { return IsRoutineRunning(pump); }

void VoxelMeshBuilder::FinishAll() {
    for (auto& b : groupBuilders) b->FinishRebuild();
}

bool VoxelMeshBuilder::IsIdle() const {
    for (const auto& b : groupBuilders)
        if (!b->IsReady()) return false;
    return true;
}

}  // namespace zemba
