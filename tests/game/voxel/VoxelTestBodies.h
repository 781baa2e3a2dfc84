// Small voxel bodies for the voxel tests: clouds written by hand, a car body object carrying the
// structure, the mesh builder, the manipulator and the collider generator, in that order, and the check
// that a body's meshes and boxes show exactly its alive voxels.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/voxel/VoxelCloudSO.h"
#include "game/voxel/VoxelColliderGenerator.h"
#include "game/voxel/VoxelMeshBuilder.h"
#include "game/voxel/VoxelStateManipulator.h"
#include "game/voxel/VoxelStructure.h"

namespace zemba::test {

struct Group {
    std::string material;
    std::vector<int> indices;
};

inline std::shared_ptr<const VoxelCloudSO> MakeCloud(std::vector<glm::vec4> positions, std::vector<Group> groups) {
    auto cloud = std::make_shared<VoxelCloudSO>();
    cloud->name = "test";
    cloud->localPositions = std::move(positions);
    for (auto& g : groups) cloud->subClouds.push_back({g.material, std::vector<std::int32_t>(g.indices.begin(), g.indices.end())});
    return cloud;
}

// One group named "Paint" holding every voxel.
inline std::shared_ptr<const VoxelCloudSO> MakeCloud(std::vector<glm::vec4> positions) {
    std::vector<int> all(positions.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    return MakeCloud(std::move(positions), {Group{"Paint", all}});
}

// count voxels in a row along x, 0.139 apart, starting at x0 (y = 0.5, z = 0).
inline std::vector<glm::vec4> Row(int count, float x0 = 0.0f) {
    std::vector<glm::vec4> out;
    for (int i = 0; i < count; ++i) out.emplace_back(x0 + 0.139f * static_cast<float>(i), 0.5f, 0.0f, 0.0f);
    return out;
}

struct BodySettings {
    float minimumVoxelRatio = 0.0f;
    int horizontalDivisions = 1;
    int verticalDivisions = 2;
    glm::vec2 boundsCoverage{2.0f, 3.0f};
    bool withBuilder = true;
    bool withManipulator = true;
    bool withColliders = true;
};

struct Body {
    GameObject* object = nullptr;
    VoxelStructure* structure = nullptr;
    VoxelMeshBuilder* builder = nullptr;
    VoxelStateManipulator* manipulator = nullptr;
    VoxelColliderGenerator* colliders = nullptr;
};

// Creates the body and initialises its structure with `clouds` (no frame has run yet).
inline Body MakeBody(std::vector<std::shared_ptr<const VoxelCloudSO>> clouds, const BodySettings& settings = {},
                     std::string name = "Body") {
    Body body;
    body.object = GameObject::Create(std::move(name));
    body.structure = body.object->AddComponent<VoxelStructure>();
    if (settings.withBuilder) body.builder = body.object->AddComponent<VoxelMeshBuilder>();
    if (settings.withManipulator) {
        body.manipulator = body.object->AddComponent<VoxelStateManipulator>();
        body.manipulator->minimumVoxelRatio = settings.minimumVoxelRatio;
    }
    if (settings.withColliders) {
        body.colliders = body.object->AddComponent<VoxelColliderGenerator>();
        body.colliders->horizontalDivisions = settings.horizontalDivisions;
        body.colliders->verticalDivisions = settings.verticalDivisions;
        body.colliders->boundsCoverage = settings.boundsCoverage;
    }
    body.structure->Initialize(clouds);
    return body;
}

inline int AliveCount(const VoxelStructure& s) {
    int alive = 0;
    for (int v = 0; v < s.VoxelCount(); ++v) alive += s.n_States[v] ? 1 : 0;
    return alive;
}

using Centre = std::tuple<int, int, int>;  // in 1e-4 world units, clear of the lattice's half steps
inline Centre Key(glm::vec3 p) {
    return {static_cast<int>(std::lround(p.x * 10000.0f)), static_cast<int>(std::lround(p.y * 10000.0f)),
            static_cast<int>(std::lround(p.z * 10000.0f))};
}

// Every group's mesh draws exactly its alive voxels; every box covers exactly its cell's alive cubes,
// as its transform and as the collider the physics world sees.
inline void ExpectBodyFollowsItsVoxels(const test::Body& body, const std::string& when) {
    const VoxelStructure& s = *body.structure;
    for (const auto& builder : body.builder->builders()) {
        std::multiset<Centre> expected, drawn;
        for (const std::int32_t v : s.subStructures[static_cast<std::size_t>(builder->subStructureIndex())].n_indices)
            if (s.n_States[v]) expected.insert(Key(glm::vec3(s.n_localPositions[v])));
        const Mesh& mesh = *builder->targetMesh();
        ASSERT_EQ(mesh.indexCount(), 36 * static_cast<int>(expected.size())) << when;
        std::vector<VoxelVertexData> vertices(static_cast<std::size_t>(mesh.vertexCount()));
        if (!vertices.empty())
            std::memcpy(vertices.data(), mesh.GetVertexBufferData(0).data(), vertices.size() * sizeof(VoxelVertexData));
        for (std::size_t first = 0; first < vertices.size(); first += 24) {
            glm::vec3 sum(0.0f);
            for (std::size_t k = 0; k < 24; ++k) sum += vertices[first + k].position;
            drawn.insert(Key(sum / 24.0f));
        }
        EXPECT_EQ(drawn, expected) << when << ", group " << builder->subStructureIndex();
    }
    const auto& cells = body.colliders->calculators();
    for (std::size_t n = 0; n < cells.size(); ++n) {
        const BoundsData& cell = cells[n]->maxBounds;
        bool any = false;
        BoundsData fit;
        for (int v = 0; v < s.VoxelCount(); ++v) {
            const glm::vec4 p = s.n_localPositions[v];
            if (!s.n_States[v] || !(cell.minX < p.x && p.x < cell.maxX && cell.minY < p.z && p.z < cell.maxY)) continue;
            const BoundsData cube{p.x - 0.0695f, p.x + 0.0695f, p.z - 0.0695f, p.z + 0.0695f};
            if (any) fit.Merge(cube);
            else fit = cube;
            any = true;
        }
        const BoxCollider& box = *body.colliders->boxColliders()[n];
        ASSERT_EQ(box.gameObject().activeSelf(), any) << when << ", cell " << n;
        if (!any) continue;
        EXPECT_EQ(cells[n]->calculatedBounds, fit) << when << ", cell " << n;
        // The car stands square to the world, so the collider's world bounds are the fitted box.
        const Bounds world = box.bounds();
        const glm::vec3 origin = body.object->transform().position();
        EXPECT_NEAR(world.min.x - origin.x, fit.minX, 1e-3f) << when << ", cell " << n;
        EXPECT_NEAR(world.max.z - origin.z, fit.maxY, 1e-3f) << when << ", cell " << n;
        EXPECT_NEAR(world.min.y - origin.y, 0.25f, 1e-3f) << when << ", cell " << n;
    }
}

}  // namespace zemba::test
