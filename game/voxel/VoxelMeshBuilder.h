// Draws a car body as one mesh per material group. When the VoxelStructure is initialised this
// creates "Baked Voxel Meshes" with one child per group ("subStructure_{k}_baked", layer 12) holding a
// MeshRenderer with its mesh and a convex MeshCollider, and one VoxelBuilder per group. Each
// data-changed event rebuilds a group off the main thread: AliveCountJob counts its alive voxels per
// chunk of its index list, VoxelMeshBuildJob writes a full cube (24 vertices, 36 indices) per alive
// voxel, each chunk from where the chunks before it end; the result is uploaded at the end of the
// frame, after the draw, so the jobs overlap it.
//
// Decisions:
// - One end-of-frame routine per builder component finishes every group's rebuild (no routine is
//   started per rebuild, so a rebuild allocates nothing). It runs while the component is active and
//   enabled; a rebuild asked for while it is not runs to completion at once, and disabling finishes
//   what is in flight, so no job is ever left behind.
// - A data-changed event while a group is rebuilding is dropped when nothing was written since the
//   rebuild was scheduled (two events of one frame make one rebuild). When the flags did change after
//   its jobs were scheduled, one more rebuild follows the current one, so a late change is drawn one
//   rebuild later and never lost.
// - Counting per chunk, then building every chunk at its own offset, replaces a filter that appended
//   the alive voxels to a list one by one: those appends are atomic, a group's filter could not be
//   split without the writers contending for the list, and so it ran alone on one thread before any
//   cube was written. Counting is a few thousand flag reads; the cubes land in index-list order.
// - Front faces are wound clockwise seen from outside: (b - a) x (c - a) is the outward normal.
// - The convex collider is given only the corners that can be on the hull (HullCornersJob, a third
//   job after the build): the same hull as from the mesh's vertices, from about a tenth of the points
//   for a car part, which is what the hull's rebuild cost grows with.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/jobs/JobHandle.h"
#include "engine/jobs/NativeArray.h"
#include "engine/jobs/NativeList.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"

namespace zemba {

class GameObject;
class MeshRenderer;
class VoxelStructure;

// One vertex of a voxel mesh: the vertex-buffer format, one stream.
struct VoxelVertexData {
    glm::vec3 position;  // corner, structure-local
    glm::vec3 normal;    // unit face normal
};
static_assert(sizeof(VoxelVertexData) == 24, "voxel vertices are 24 bytes, like the mesh stream");

inline constexpr float VOXEL_HALF_EDGE = 0.0695f;  // a voxel cube is 0.139 on every edge
inline constexpr int VERTICES_PER_VOXEL = 24;
inline constexpr int INDICES_PER_VOXEL = 36;

// A group's voxels are built in chunks of this many consecutive entries of its index list, one chunk
// per batch: the build writes 576 bytes of vertices per alive voxel, and chunks of 64 keep the workers
// streaming (chosen with bench/voxel).
inline constexpr int VOXELS_PER_CHUNK = 64;
inline constexpr int ChunkCount(int voxelCount) { return (voxelCount + VOXELS_PER_CHUNK - 1) / VOXELS_PER_CHUNK; }

// The alive voxels of each chunk of voxelIndices: aliveCounts[c] for entries [64c, 64c + 64). One job
// over every chunk (the flags of a group are a few thousand bytes).
struct AliveCountJob {
    NativeSlice<const bool> voxelStates;
    NativeSlice<const std::int32_t> voxelIndices;
    NativeSlice<int> aliveCounts;

    void Execute();
};

// Chunk c writes the cubes of its alive voxels, in index-list order, from slot (alive voxels of the
// chunks before it) on: slot m takes vertices 24m..24m+23. The slots of all chunks together are
// 0 .. (alive voxels of the group) - 1, with no gap. The 36 indices of slot m depend on m alone, so
// they are written once for every slot (WriteCubeIndices) and never by a rebuild.
struct VoxelMeshBuildJob {
    static constexpr float P = VOXEL_HALF_EDGE;
    static constexpr float N = -VOXEL_HALF_EDGE;

    NativeSlice<VoxelVertexData> vertexBuffer;
    NativeSlice<const glm::vec4> localPositions;
    NativeSlice<const bool> voxelStates;
    NativeSlice<const std::int32_t> voxelIndices;
    NativeSlice<const int> aliveCounts;  // AliveCountJob's output for the same flags

    void Execute(int chunk);

    // Indices 36m..36m+35 of every slot m the buffer holds: the cube's 12 triangles over its vertices.
    static void WriteCubeIndices(NativeSlice<std::int32_t> indexBuffer);

private:
    void WriteCube(int slot, const glm::vec4& centre);
};

// The corners of a group that can lie on its convex hull: for each row of the group (voxels sharing y
// and z), the four outer corners of its first and of its last alive voxel. Every other corner of the
// row lies on a segment between two of those, so the hull is the one of all the cubes' corners.
struct HullCornersJob {
    NativeSlice<const bool> voxelStates;
    NativeSlice<const glm::vec4> localPositions;
    NativeSlice<const std::int32_t> rowVoxels;  // the group's voxels ordered by (y, z, x)
    NativeSlice<const std::int32_t> rowStarts;  // offsets of the rows in rowVoxels, and the end
    NativeSlice<glm::vec3> corners;             // up to 8 per row
    NativeSlice<int> cornerCount;               // one slot: how many corners were written

    void Execute();
};

class VoxelMeshBuilder : public Component {
public:
    // Fills one group's mesh; owns the group's work buffers.
    class VoxelBuilder {
    public:
        VoxelBuilder(VoxelStructure& structureData, int subStructureIndex, std::shared_ptr<Mesh> meshToBuild,
                     MeshCollider* colliderToBuild, VoxelMeshBuilder& routineHolder);
        ~VoxelBuilder();
        VoxelBuilder(const VoxelBuilder&) = delete;
        VoxelBuilder& operator=(const VoxelBuilder&) = delete;

        void Rebuild();
        bool IsReady() const { return !building; }
        static int CalculateVertexCount(int voxelCount) { return VERTICES_PER_VOXEL * voxelCount; }
        static int CalculateIndexCount(int voxelCount) { return INDICES_PER_VOXEL * voxelCount; }
        // The end-of-frame step: completes the jobs and uploads the mesh (nothing when idle).
        void FinishRebuild();
        // Completes the jobs and releases the buffers; the builder is inert afterwards.
        void Dispose();

        const std::shared_ptr<Mesh>& targetMesh() const { return mesh; }
        MeshCollider* targetCollider() const { return collider.Get(); }
        int subStructureIndex() const { return groupIndex; }
        int rebuildCount() const { return completedRebuilds; }

    private:
        void Schedule();
        void OnDataChanged(VoxelStructure* structure);

        std::shared_ptr<Mesh> mesh;
        Ref<MeshCollider> collider;  // empty when the group has no physics (or its object is gone)
        VoxelStructure* structureData;
        Ref<VoxelStructure> structureRef;  // for unsubscribing when the structure may already be gone
        int groupIndex;
        NativeArray<int> n_chunkAliveCounts;  // the last rebuild's alive voxels per chunk of the group
        NativeArray<VoxelVertexData> n_voxelVertexBuffer;
        NativeArray<std::int32_t> n_voxelIndexBuffer;
        NativeArray<std::int32_t> n_rowVoxels;  // set-up: the group ordered by rows, for the hull
        NativeArray<std::int32_t> n_rowStarts;
        NativeArray<glm::vec3> n_hullCorners;
        NativeArray<int> n_hullCornerCount;
        VoxelMeshBuilder* routineHolder;
        JobHandle rebuildJobs;
        ListenerId dataChangedListener = 0;
        std::uint64_t scheduledVersion = 0;  // the structure's state version the filter was scheduled at
        bool building = false;
        bool followUp = false;  // flags changed under the rebuild in flight: rebuild once more after it
        bool disposed = false;
        int completedRebuilds = 0;
    };

    static constexpr MeshUpdateFlags MESH_UPDATE_FLAGS =
        MeshUpdateFlags::DontValidateIndices | MeshUpdateFlags::DontResetBoneBounds |
        MeshUpdateFlags::DontNotifyMeshUsers | MeshUpdateFlags::DontRecalculateBounds;
    static const std::array<VertexAttributeDescriptor, 2> VERTEX_LAYOUT;
    static constexpr int MESH_LAYER = 12;

    Event<VoxelMeshBuilder*> BuilderInitializedEvent;

    float meshHolderHeightOffset = 0.0f;  // authored: world units along the local up axis

    VoxelStructure* voxelStructure() const { return structure; }
    const std::vector<std::unique_ptr<VoxelBuilder>>& builders() const { return groupBuilders; }
    GameObject* meshHolder() const { return holder; }
    // True when no group has a rebuild in flight.
    bool IsIdle() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnStructureInitialized(VoxelStructure* initialized);
    void DelayedBuild();
    Routine FinishRebuildsAtEndOfFrame();
    bool Pumping() const;
    void FinishAll();

    VoxelStructure* structure = nullptr;
    GameObject* holder = nullptr;
    std::vector<std::unique_ptr<VoxelBuilder>> groupBuilders;
    RoutineHandle pump;
};

}  // namespace zemba
