// The authored numbers of a car template, read from a JSON file in content/tuning/ (the test car's is
// content/tuning/test_car.json). Every field has the default written here; a missing field, a wrong
// type or a value out of range is logged once, naming the file and the field, and takes its default.
// Never a crash.
//
// Curves are arrays of keys, each [time, value] (flat tangents) or [time, value, inTangent, outTangent].
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/math/Curve.h"
#include "engine/physics/WheelCollider.h"

namespace zemba {

class CollisionDamageGenerator;
class CollisionForceAdder;
class Rigidbody;
class VehicleController;

struct VehicleTuning {
    struct Body {
        float mass = 1200.0f;                     // kg, > 0
        float drag = 0.05f;                       // >= 0
        float angularDrag = 4.0f;                 // >= 0
        glm::vec3 chassisSize{1.8f, 0.6f, 3.8f};  // m, each > 0
        glm::vec3 chassisCenter{0.0f, 0.45f, 0.0f};
    } body;

    struct Wheels {
        float radius = 0.35f;             // > 0
        float mass = 20.0f;               // > 0
        float suspensionDistance = 0.3f;  // >= 0
        float spring = 35000.0f;          // >= 0
        float damper = 4500.0f;           // >= 0
        float targetPosition = 0.5f;      // 0..1
        float forceAppPointDistance = 0.3f;
        float track = 0.8f;               // x of the wheels, |x|
        float frontZ = 1.3f;
        float rearZ = -1.3f;
        float mountHeight = 0.15f;        // y of the mounts
        WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.8f, 1.0f};
        WheelFrictionCurve sidewaysFriction = WheelFrictionCurve::Sideways();
    } wheels;

    struct AxleTuning {
        bool canSteer = false;
        bool canMotor = false;
        bool canBrake = true;
        bool dynamicSlip = true;
        bool dynamicStiffness = true;
        float maxRPM = 700.0f;            // > 0
        float stiffnessSmoothing = 2.0f;  // >= 0
    };
    AxleTuning frontAxle{true, true, true, true, true, 700.0f, 2.0f};
    AxleTuning rearAxle{false, true, true, true, true, 700.0f, 2.0f};

    struct Controller {
        float maxMotorTorque = 700.0f;     // >= 0
        float maxSteeringAngle = 35.0f;    // 0..90
        float brakeTorque = 2500.0f;       // >= 0
        glm::vec3 comOffset{0.0f, 0.35f, 0.0f};
        float downforceCoeff = 3.0f;       // >= 0
        float baseRotationTorque = 0.12f;
        float wallRotationTorque = 0.1f;
        float extraRotationCoeff = 0.0001f;
        float softCorrectionTorque = 0.06f;
        float softCorrectionAngle = 35.0f;  // 0..180
        float hardCorrectionAngle = 70.0f;  // 0..180
        float hardCorrectionDelay = 1.5f;   // >= 0
        float throttleSmoothing = 4.0f;     // >= 0
        float headingSmoothing = 8.0f;      // >= 0
        std::vector<std::string> environmentLayers{"Default", "Environment"};
    } controller;

    struct Damage {
        float maxHP = 100.0f;                 // > 0
        float armor = 0.0f;                   // 0..1
        float maxDamage = 30.0f;              // >= 0
        float speedUpperLimit = 25.0f;        // > 0
        float minimumImpactDirection = 0.2f;  // 0..1 (exclusive of 1)
        float minimumImpactSpeed = 3.0f;      // >= 0
        float directionWeight = 0.3f;         // >= 0
        float speedWeight = 0.7f;             // >= 0
        AnimationCurve speedCurve = AnimationCurve::Linear(0, 0, 1, 1);
        AnimationCurve directionCurve = AnimationCurve::Linear(0, 0, 1, 1);
        AnimationCurve finalCurve = AnimationCurve::Linear(0, 0, 1, 1);
        float minimumDamage = 0.1f;           // 0..1 (exclusive of 1)
        glm::vec2 forceLimits{5.0f, 30.0f};   // each >= 0
        AnimationCurve forceCurve = AnimationCurve::Linear(0, 0, 1, 1);
    } damage;

    static VehicleTuning Load(const std::string& path);
    static VehicleTuning FromJson(const nlohmann::json& json, std::string_view fileLabel);

    // ---- applying the numbers to a car's components (what every car template built in code does) ----
    void ApplyBody(Rigidbody& body) const;
    void ApplyDamage(CollisionDamageGenerator& generator, CollisionForceAdder& forceAdder) const;
    void ApplyWheel(WheelCollider& wheel) const;
    // Controller numbers, the environment mask from the named layers, and both axles with their wheels
    // (front left, front right, rear left, rear right).
    void ApplyController(VehicleController& controller, const std::array<WheelCollider*, 4>& wheels) const;
    // Wheel mount points in the car's space, in the same order.
    std::array<glm::vec3, 4> WheelMounts() const;
};

}  // namespace zemba
