/*
 * Sets up the collision matrix, tuning, game manager and arena in the current world, then offers
 * cars and a steering helper on top. SetUpTestArena stands apart from the fixture so that it can
 * also be used in a world made elsewhere.
 */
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

TestArenaSetUp SetUpTestArena(bool startLevel) {
    Physics::SetCollisionMatrix(CollisionMatrix::Load(PhysicsTestWorld::ContentPath("data/physics_layers.json")));
    TestArenaSetUp s;
    s.tuning = VehicleTuning::Load(PhysicsTestWorld::ContentPath("tuning/test_car.json"));
    GameManager* game = GameObject::Create("GameManager")->AddComponent<GameManager>();
    s.game = game;
    s.arena = BuildTestArena();
    if (startLevel) game->StartGame();
    return s;
}

PhysicsTestWorld::PhysicsTestWorld(bool startLevel) {
    TestArenaSetUp s = SetUpTestArena(startLevel);
    tuning = std::move(s.tuning);
    arena = s.arena;
    game = s.game;
}

glm::vec3 PhysicsTestWorld::CircleHeading(glm::vec3 position, glm::vec3 centre, float radius) {
    glm::vec3 out = position - centre;
    out.y = 0.0f;
    const float distance = glm::length(out);
    // At the centre there is no outward direction to divide by, so a fixed heading is returned.
    if (distance < 1e-3f) return Math::WORLD_FORWARD;
    out /= distance;
    const glm::vec3 along = glm::cross(out, Math::WORLD_UP);  // clockwise seen from above
    // With radius 10, a car at distance 15 gets 0.5 and turns about 27 degrees inward; at distance
    // 5 it gets -0.5 and turns outward. The clamp limits the turn to 45 degrees. The radius must
    // be positive.
    const float lean = Math::Clamp((distance - radius) / radius, -1.0f, 1.0f);
    return glm::normalize(along - out * lean);
}

Car PhysicsTestWorld::SpawnCar(float x, float z, float yawDegrees, CarDriver driver) {
    return SpawnTestCar(tuning, {x, 0.0f, z}, Math::AngleAxis(yawDegrees, Math::WORLD_UP), driver);
}

}  // namespace zemba
