#include "support/TestCar.h"

#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicle/CollisionDamageGenerator.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/CollisionForceAdder.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {

Prefab TestCarPrefab(const VehicleTuning& tuning) {
    return Prefab{"TestCar", [tuning] {
        const int found = Physics::collisionMatrix().NameToLayer("Car");
        const int layer = found >= 0 ? found : 0;
        GameObject* root = GameObject::Create("TestCar");
        root->SetLayer(layer);
        tuning.ApplyBody(*root->AddComponent<Rigidbody>());
        root->AddComponent<CollisionDamageReceiver>();
        root->AddComponent<VehicleUnit>();
        auto* gen = root->AddComponent<CollisionDamageGenerator>();
        tuning.ApplyDamage(*gen, *root->AddComponent<CollisionForceAdder>());

        GameObject* chassis = GameObject::Create("Chassis", &root->transform());
        chassis->SetLayer(layer);
        chassis->transform().SetLocalPosition(tuning.body.chassisCenter);
        chassis->AddComponent<BoxCollider>()->SetSize(tuning.body.chassisSize);

        const char* names[4] = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};
        const std::array<glm::vec3, 4> mounts = tuning.WheelMounts();
        std::array<WheelCollider*, 4> wheels{};
        for (std::size_t i = 0; i < 4; ++i) {
            GameObject* go = GameObject::Create(names[i], &root->transform());
            go->SetLayer(layer);
            go->transform().SetLocalPosition(mounts[i]);
            wheels[i] = go->AddComponent<WheelCollider>();
            tuning.ApplyWheel(*wheels[i]);
        }
        tuning.ApplyController(*root->AddComponent<VehicleController>(), wheels);
        return root;
    }};
}

TestCar FindTestCar(GameObject* root) {
    TestCar car;
    if (!root) return car;
    car.root = root;
    car.rb = root->GetComponent<Rigidbody>();
    car.controller = root->GetComponent<VehicleController>();
    car.unit = root->GetComponent<VehicleUnit>();
    car.receiver = root->GetComponent<CollisionDamageReceiver>();
    car.generator = root->GetComponent<CollisionDamageGenerator>();
    car.forceAdder = root->GetComponent<CollisionForceAdder>();
    const char* names[4] = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};
    for (int i = 0; i < 4; ++i)
        if (Transform* t = root->transform().Find(names[i])) car.wheels[static_cast<std::size_t>(i)] = t->gameObject().GetComponent<WheelCollider>();
    return car;
}

TestCar SpawnTestCar(const VehicleTuning& tuning, glm::vec3 position, glm::quat rotation) {
    TestCar car = FindTestCar(Instantiate(TestCarPrefab(tuning), position, rotation));
    if (!car.root) return car;
    car.unit->Initialize(tuning.damage.maxHP);
    car.receiver->Initialize(tuning.damage.armor);
    car.controller->Initialize(tuning.controller.maxMotorTorque, tuning.controller.maxSteeringAngle);
    car.controller->ResetHeading();
    car.controller->heading.currentValue = car.controller->heading.targetValue;
    return car;
}

}  // namespace zemba
