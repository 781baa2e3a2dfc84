/*
 * Builds the two pooled voxel pieces entirely in code, so neither needs an authored asset. Each
 * prefab pairs a name with a function that assembles a new object: a renderer first, then the
 * component that drives the piece. Both draw one shared cube mesh, generated on first use by the
 * same job that builds car bodies, so a piece has the faces and winding of the voxel it stands
 * for.
 */
#include "game/voxel/VoxelPieceTemplates.h"

#include <span>

#include "engine/jobs/NativeArray.h"
#include "engine/jobs/NativeList.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/voxel/DynamicVoxelPiecePoolable.h"
#include "game/voxel/StaticVoxelPiecePoolable.h"
#include "game/voxel/VoxelMeshBuilder.h"

namespace zemba {

namespace {

constexpr float VOXEL_EDGE = 2.0f * VOXEL_HALF_EDGE;
constexpr const char* DEFAULT_MATERIAL = "VoxelPaint";  // until a piece takes its voxel's material

// Launch and spin per unit of distance from the blast point, as accelerations over one physics step:
// a voxel 1 unit from the hit leaves at about 5 units/s, turning about 10 radians/s.
constexpr float DEBRIS_EJECT_FORCE = 250.0f;
constexpr float DEBRIS_EJECT_TORQUE = 500.0f;
constexpr float DEBRIS_MASS = 0.05f;  // kg
constexpr float DEBRIS_DRAG = 0.5f;

// A negative lookup result becomes layer 0, so SetLayer is never given a negative index.
int LayerNamed(const char* name) {
    const int layer = Physics::collisionMatrix().NameToLayer(name);
    return layer >= 0 ? layer : 0;
}

void AddCubeRenderer(GameObject& piece) {
    auto* renderer = piece.AddComponent<MeshRenderer>();
    renderer->SetSharedMesh(VoxelPieceCubeMesh());
    renderer->sharedMaterial = DEFAULT_MATERIAL;
}

}  // namespace

// The static local is built once, on the first call, and every piece shares the result; changing
// this mesh would change them all.
const std::shared_ptr<Mesh>& VoxelPieceCubeMesh() {
    static const std::shared_ptr<Mesh> cube = [] {
        // One voxel at the origin through the body's own build job, then scaled to a unit edge (the
        // corners are +-half edge, so the division is exact).
        NativeArray<glm::vec4> centre(1);
        NativeArray<bool> alive(1);
        alive[0] = true;
        NativeArray<std::int32_t> voxel(1);
        // Chunk 0 has no chunks before it, so its cube starts at slot 0 and no AliveCountJob has
        // to run first.
        NativeArray<int> aliveCounts(1);
        NativeArray<VoxelVertexData> vertices(VERTICES_PER_VOXEL);
        NativeArray<std::int32_t> indices(INDICES_PER_VOXEL);
        // Called directly rather than scheduled, so the vertices are complete when the scaling
        // loop reads them.
        VoxelMeshBuildJob{vertices.AsSlice(), centre.AsReadOnly(), alive.AsReadOnly(), voxel.AsReadOnly(), aliveCounts.AsReadOnly()}
            .Execute(0);
        VoxelMeshBuildJob::WriteCubeIndices(indices.AsSlice());
        // A corner at 0.0695 becomes 0.0695 / 0.139 = 0.5. Only positions are scaled; the normals
        // must stay unit length.
        for (VoxelVertexData& v : vertices) v.position /= VOXEL_EDGE;

        auto mesh = std::make_shared<Mesh>();
        mesh->name = "voxel piece";
        mesh->SetVertexBufferParams(VERTICES_PER_VOXEL, VoxelMeshBuilder::VERTEX_LAYOUT);
        mesh->SetVertexBufferData(std::span<const VoxelVertexData>(vertices.data(), VERTICES_PER_VOXEL), 0, 0, VERTICES_PER_VOXEL);
        mesh->SetIndexBufferParams(INDICES_PER_VOXEL, IndexFormat::UInt32);
        mesh->SetIndexBufferData(std::span<const std::int32_t>(indices.data(), INDICES_PER_VOXEL), 0, 0, INDICES_PER_VOXEL);
        SubMeshDescriptor all;
        all.indexCount = INDICES_PER_VOXEL;
        all.vertexCount = VERTICES_PER_VOXEL;
        mesh->SetSubMesh(0, all);
        mesh->RecalculateBounds();
        mesh->MarkModified();
        // The work buffers are released by hand, after the last upload that reads them.
        centre.Dispose();
        alive.Dispose();
        voxel.Dispose();
        aliveCounts.Dispose();
        vertices.Dispose();
        indices.Dispose();
        return mesh;
    }();
    return cube;
}

Prefab DebrisCubePrefab() {
    return Prefab{"DebrisCube", [] {
        GameObject* piece = GameObject::Create("DebrisCube");
        piece->SetLayer(LayerNamed("Debris"));
        // Brings the unit cube back to voxel size: 1 x 0.139.
        piece->transform().SetLocalScale(glm::vec3(VOXEL_EDGE));
        AddCubeRenderer(*piece);
        piece->AddComponent<BoxCollider>();
        auto* body = piece->AddComponent<Rigidbody>();
        body->SetMass(DEBRIS_MASS);
        body->drag = DEBRIS_DRAG;
        auto* poolable = piece->AddComponent<DynamicVoxelPiecePoolable>();
        poolable->ejectForce = DEBRIS_EJECT_FORCE;
        poolable->ejectTorque = DEBRIS_EJECT_TORQUE;
        return piece;
    }};
}

// Sets neither scale nor layer, so the piece starts with whatever GameObject::Create gives it.
Prefab RepairCubePrefab() {
    return Prefab{"RepairCube", [] {
        GameObject* piece = GameObject::Create("RepairCube");
        AddCubeRenderer(*piece);
        piece->AddComponent<StaticVoxelPiecePoolable>();
        return piece;
    }};
}

}  // namespace zemba
