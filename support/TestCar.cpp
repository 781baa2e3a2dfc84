#include "support/TestCar.h"

#include <string>

#include "engine/core/Log.h"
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
namespace {

std::uint32_t MaskOf(const std::vector<std::string>& names) {
    const CollisionMatrix& m = Physics::collisionMatrix();
    std::uint32_t mask = 0;
    for (const std::string& n : names) {
        const int layer = m.NameToLayer(n);
        if (layer < 0)
            Debug::LogWarning("Test car: environment layer '" + n + "' is not a named layer; left out of the mask.");
        else
            mask |= 1u << layer;
    }
    return mask;
}

void Configure(Axle& axle, const VehicleTuning::AxleTuning& a) {
    axle.canSteer = a.canSteer;
    axle.canMotor = a.canMotor;
    axle.canBrake = a.canBrake;
    axle.dynamicSlip = a.dynamicSlip;
    axle.dynamicStiffness = a.dynamicStiffness;
    axle.maxRPM = a.maxRPM;
    axle.stiffness.smoothing = a.stiffnessSmoothing;
}

}  // namespace

Prefab TestCarPrefab(const VehicleTuning& tuning) {
    return Prefab{"TestCar", [tuning] {
        const int found = Physics::collisionMatrix().NameToLayer("Car");
        const int layer = found >= 0 ? found : 0;
        GameObject* root = GameObject::Create("TestCar");
        root->SetLayer(layer);
        auto* rb = root->AddComponent<Rigidbody>();
        rb->SetMass(tuning.body.mass);
        rb->drag = tuning.body.drag;
        rb->angularDrag = tuning.body.angularDrag;
        rb->interpolation = RigidbodyInterpolation::Interpolate;
        root->AddComponent<CollisionDamageReceiver>();
        root->AddComponent<VehicleUnit>();
        auto* gen = root->AddComponent<CollisionDamageGenerator>();
        const auto& d = tuning.damage;
        gen->maxDamage = d.maxDamage;
        gen->speedUpperLimit = d.speedUpperLimit;
        gen->minimumImpactDirection = d.minimumImpactDirection;
        gen->minimumImpactSpeed = d.minimumImpactSpeed;
        gen->directionWeight = d.directionWeight;
        gen->speedWeight = d.speedWeight;
        gen->speedCurve = d.speedCurve;
        gen->directionCurve = d.directionCurve;
        gen->finalCurve = d.finalCurve;
        auto* adder = root->AddComponent<CollisionForceAdder>();
        adder->minimumDamage = d.minimumDamage;
        adder->forceLimits = d.forceLimits;
        adder->forceCurve = d.forceCurve;

        GameObject* chassis = GameObject::Create("Chassis", &root->transform());
        chassis->SetLayer(layer);
        chassis->transform().SetLocalPosition(tuning.body.chassisCenter);
        chassis->AddComponent<BoxCollider>()->SetSize(tuning.body.chassisSize);

        const auto& w = tuning.wheels;
        const char* names[4] = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};
        const glm::vec3 mounts[4] = {{-w.track, w.mountHeight, w.frontZ}, {w.track, w.mountHeight, w.frontZ},
                                     {-w.track, w.mountHeight, w.rearZ}, {w.track, w.mountHeight, w.rearZ}};
        WheelCollider* wheels[4];
        for (int i = 0; i < 4; ++i) {
            GameObject* go = GameObject::Create(names[i], &root->transform());
            go->SetLayer(layer);
            go->transform().SetLocalPosition(mounts[i]);
            auto* wc = go->AddComponent<WheelCollider>();
            wc->radius = w.radius;
            wc->mass = w.mass;
            wc->suspensionDistance = w.suspensionDistance;
            wc->suspensionSpring = JointSpring{w.spring, w.damper, w.targetPosition};
            wc->forceAppPointDistance = w.forceAppPointDistance;
            wc->forwardFriction = w.forwardFriction;
            wc->sidewaysFriction = w.sidewaysFriction;
            wheels[i] = wc;
        }

        auto* vc = root->AddComponent<VehicleController>();
        const auto& c = tuning.controller;
        vc->maxMotorTorque = c.maxMotorTorque;
        vc->maxSteeringAngle = c.maxSteeringAngle;
        vc->brakeTorque = c.brakeTorque;
        vc->comOffset = c.comOffset;
        vc->downforceCoeff = c.downforceCoeff;
        vc->baseRotationTorque = c.baseRotationTorque;
        vc->wallRotationTorque = c.wallRotationTorque;
        vc->extraRotationCoeff = c.extraRotationCoeff;
        vc->softCorrectionTorque = c.softCorrectionTorque;
        vc->softCorrectionAngle = c.softCorrectionAngle;
        vc->hardCorrectionAngle = c.hardCorrectionAngle;
        vc->hardCorrectionDelay = c.hardCorrectionDelay;
        vc->environmentMask = MaskOf(c.environmentLayers);
        vc->throttle.smoothing = c.throttleSmoothing;
        vc->heading.smoothing = c.headingSmoothing;
        vc->axles.resize(2);
        Configure(vc->axles[0], tuning.frontAxle);
        Configure(vc->axles[1], tuning.rearAxle);
        vc->axles[0].wheels = {wheels[0], wheels[1]};
        vc->axles[1].wheels = {wheels[2], wheels[3]};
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
