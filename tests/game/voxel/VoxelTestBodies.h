// Small voxel bodies for the voxel tests: clouds written by hand, and a car body object carrying the
// structure, the mesh builder, the manipulator and the collider generator, in that order.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/GameObject.h"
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

}  // namespace zemba::test
