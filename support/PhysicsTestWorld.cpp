#include "support/PhysicsTestWorld.h"

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "game/framework/GameManager.h"

namespace zemba {

std::string PhysicsTestWorld::ContentPath(std::string_view relative) {
    return Content::Path(relative);
}

PhysicsTestWorld::PhysicsTestWorld(bool startLevel) {
    Physics::SetCollisionMatrix(CollisionMatrix::Load(ContentPath("data/physics_layers.json")));
    tuning = VehicleTuning::Load(ContentPath("tuning/test_car.json"));
    game = GameObject::Create("GameManager")->AddComponent<GameManager>();
    arena = BuildTestArena();
    if (startLevel) game->StartGame();
}

glm::vec3 PhysicsTestWorld::CircleHeading(glm::vec3 position, glm::vec3 centre, float radius) {
    glm::vec3 out = position - centre;
    out.y = 0.0f;
    const float distance = glm::length(out);
    if (distance < 1e-3f) return Math::WORLD_FORWARD;
    out /= distance;
    const glm::vec3 along = glm::cross(out, Math::WORLD_UP);  // clockwise seen from above
    const float lean = Math::Clamp((distance - radius) / radius, -1.0f, 1.0f);
    return glm::normalize(along - out * lean);
}

TestCar PhysicsTestWorld::SpawnCar(float x, float z, float yawDegrees) {
    // Wheels at rest: the mount's target compression above a radius of tyre.
    const auto& w = tuning.wheels;
    const float rest = w.radius + w.suspensionDistance * (1.0f - w.targetPosition) - w.mountHeight;
    return SpawnTestCar(tuning, {x, rest + 0.01f, z}, Math::AngleAxis(yawDegrees, Math::WORLD_UP));
}

}  // namespace zemba
