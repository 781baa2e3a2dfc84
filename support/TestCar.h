// The test car: a box chassis on four wheel colliders with the vehicle components of a real car,
// tuned from a VehicleTuning (content/tuning/test_car.json). Real car templates come with car assembly.
#pragma once

#include <array>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "game/vehicle/VehicleTuning.h"

namespace zemba {

class CollisionDamageGenerator;
class CollisionDamageReceiver;
class CollisionForceAdder;
class Rigidbody;
class VehicleController;
class VehicleUnit;
class WheelCollider;

struct TestCar {
    GameObject* root = nullptr;
    Rigidbody* rb = nullptr;
    VehicleController* controller = nullptr;
    VehicleUnit* unit = nullptr;
    CollisionDamageReceiver* receiver = nullptr;
    CollisionDamageGenerator* generator = nullptr;
    CollisionForceAdder* forceAdder = nullptr;
    std::array<WheelCollider*, 4> wheels{};  // front left, front right, rear left, rear right
};

// Root on layer "Car" (else 0), chassis and wheels likewise; axles front then rear.
Prefab TestCarPrefab(const VehicleTuning& tuning);
// Instantiates the template and initialises it as car assembly would (hit points, armour, motor
// torque and steering limit), before its first frame.
TestCar SpawnTestCar(const VehicleTuning& tuning, glm::vec3 position, glm::quat rotation = glm::quat(1, 0, 0, 0));
// The components of an instantiated test car.
TestCar FindTestCar(GameObject* root);

}  // namespace zemba
