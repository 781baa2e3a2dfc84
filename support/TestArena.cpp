#include "support/TestArena.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"

namespace zemba {
namespace {

GameObject* Block(const std::string& name, int layer, glm::vec3 center, glm::vec3 size, glm::quat rotation = glm::quat(1, 0, 0, 0)) {
    GameObject* go = GameObject::Create(name);
    go->SetLayer(layer);
    go->transform().SetPositionAndRotation(center, rotation);
    go->AddComponent<BoxCollider>()->SetSize(size);
    return go;
}

}  // namespace

TestArena BuildTestArena() {
    const int found = Physics::collisionMatrix().NameToLayer("Environment");
    const int layer = found >= 0 ? found : 0;
    TestArena a;
    const float h = TestArena::HALF_SIZE;
    a.ground = Block("Ground", layer, {0, -1, 0}, {2 * h + 20, 2, 2 * h + 20});
    const float wh = TestArena::WALL_HEIGHT;
    a.walls[0] = Block("Wall North", layer, {0, wh / 2, h}, {2 * h + 2, wh, 2});
    a.walls[1] = Block("Wall South", layer, {0, wh / 2, -h}, {2 * h + 2, wh, 2});
    a.walls[2] = Block("Wall East", layer, {h, wh / 2, 0}, {2, wh, 2 * h + 2});
    a.walls[3] = Block("Wall West", layer, {-h, wh / 2, 0}, {2, wh, 2 * h + 2});
    // The ramp's top face passes through the ground at its low end and rises toward +z.
    const float thickness = 1.0f;
    const glm::quat pitch = Math::AngleAxis(-TestArena::RAMP_DEGREES, Math::WORLD_RIGHT);
    const glm::vec3 lowEnd{TestArena::RAMP_LANE_X, 0, TestArena::RAMP_START_Z};
    const glm::vec3 center = lowEnd - pitch * glm::vec3(0, thickness / 2, -TestArena::RAMP_LENGTH / 2);
    a.ramp = Block("Ramp", layer, center, {8, thickness, TestArena::RAMP_LENGTH}, pitch);
    // Solid underneath: under the slab's raised end a car would wedge itself between slab and ground.
    const glm::vec3 highEnd = lowEnd + pitch * glm::vec3(0, 0, TestArena::RAMP_LENGTH);
    GameObject* base = GameObject::Create("Ramp Base");
    base->SetLayer(layer);
    const glm::vec3 wedge[6] = {{-4, 0, lowEnd.z}, {4, 0, lowEnd.z}, {-4, 0, highEnd.z}, {4, 0, highEnd.z},
                                {-4, highEnd.y, highEnd.z}, {4, highEnd.y, highEnd.z}};
    base->transform().SetPosition({TestArena::RAMP_LANE_X, 0, 0});
    base->AddComponent<MeshCollider>()->SetMesh(wedge);
    a.curb = Block("Curb", layer, {TestArena::CURB_LANE_X, TestArena::CURB_HEIGHT / 2, TestArena::CURB_Z},
                   {10, TestArena::CURB_HEIGHT, 0.6f});
    return a;
}

}  // namespace zemba
