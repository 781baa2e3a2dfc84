#include "support/TestArenaScene.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/math/Math.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/framework/GameManager.h"
#include "game/vehicle/VehicleController.h"
#include "support/PhysicsTestWorld.h"
#include "support/TestArena.h"
#include "support/TestCar.h"

namespace zemba {

void TestCircleDriver::Awake() { controller = GetComponent<VehicleController>(); }

void TestCircleDriver::Update() {
    if (!controller || !controller->rb) return;
    controller->SetTargetHeading(PhysicsTestWorld::CircleHeading(transform().position(), centre, radius));
    // Never below a tenth, which would brake.
    controller->SetTargetThrottle(glm::length(controller->rb->velocity()) < cruiseSpeed ? 1.0f : 0.2f);
}

void RegisterTestArenaScene(int buildIndex, int cars) {
    cars = std::clamp(cars, 0, 8);
    SceneManager::Register(buildIndex, TEST_ARENA_SCENE, [cars] {
        Physics::SetCollisionMatrix(CollisionMatrix::Load(PhysicsTestWorld::ContentPath("data/physics_layers.json")));
        const VehicleTuning tuning = VehicleTuning::Load(PhysicsTestWorld::ContentPath("tuning/test_car.json"));
        GameObject::Create("GameManager")->AddComponent<GameManager>()->StartGame();
        BuildTestArena();
        const auto& w = tuning.wheels;
        const float rest = w.radius + w.suspensionDistance * (1.0f - w.targetPosition) - w.mountHeight;
        for (int i = 0; i < cars; ++i) {
            const glm::vec3 centre{-75.0f + 50.0f * static_cast<float>(i % 4), 0.0f, -50.0f + 100.0f * static_cast<float>(i / 4)};
            const float radius = 20.0f;
            const glm::vec3 start = centre - glm::vec3(radius, -rest - 0.01f, 0.0f);
            TestCar car = SpawnTestCar(tuning, start, Math::AngleAxis(180.0f, Math::WORLD_UP));
            auto* driver = car.root->AddComponent<TestCircleDriver>();
            driver->centre = centre;
            driver->radius = radius;
        }
    });
}

}  // namespace zemba
