/*
 * Registers a scene that sets up the arena and fills it with cars circling on their own. The
 * scene's builder spawns one car per lane, each with a driver component that holds its circle; the
 * driver then steers and throttles through the car's controller.
 */
#include "support/TestArenaScene.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/VehicleController.h"
#include "support/PhysicsTestWorld.h"
#include "support/TestCar.h"

namespace zemba {

void TestCircleDriver::Awake() { controller = GetComponent<VehicleController>(); }

void TestCircleDriver::Update() {
    if (!controller || !controller->rb) return;
    controller->SetTargetHeading(PhysicsTestWorld::CircleHeading(transform().position(), centre, radius));
    // Never below a tenth, which would brake.
    controller->SetTargetThrottle(glm::length(controller->rb->velocity()) < cruiseSpeed ? 1.0f : 0.2f);
}

glm::vec3 CircleCentre(int lane) {
    // Integer division picks the row and the remainder the column: lane 5 gives x -25 and z 50.
    return {-75.0f + 50.0f * static_cast<float>(lane % 4), 0.0f, -50.0f + 100.0f * static_cast<float>(lane / 4)};
}

Car SpawnCircleCar(const VehicleTuning& tuning, int lane) {
    const glm::vec3 centre = CircleCentre(lane);
    // On the circle's west point, facing south: along it, clockwise seen from above.
    Car car = SpawnTestCar(tuning, centre - glm::vec3(TEST_ARENA_CIRCLE_RADIUS, 0.0f, 0.0f), Math::AngleAxis(180.0f, Math::WORLD_UP));
    if (GameObject* root = car.root.Get()) {
        // Centre and radius are set after the component is added, so Awake must not rely on them.
        auto* driver = root->AddComponent<TestCircleDriver>();
        driver->centre = centre;
        driver->radius = TEST_ARENA_CIRCLE_RADIUS;
    }
    return car;
}

void RegisterTestArenaScene(int buildIndex, int cars) {
    // A negative count gives an arena without cars, and 20 gives 8.
    cars = std::clamp(cars, 0, TEST_ARENA_LANES);
    SceneManager::Register(buildIndex, TEST_ARENA_SCENE, [cars] {
        const TestArenaSetUp setUp = SetUpTestArena(true);
        for (int i = 0; i < cars; ++i) SpawnCircleCar(setUp.tuning, i);
    });
}

}  // namespace zemba
