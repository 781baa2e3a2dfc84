// The authored numbers of a car template, read from a JSON file in content/tuning/ (the test car's is
// content/tuning/test_car.json) through the content loader. Each field's default is written here and its
// check in the record below it; a tuning file is complete, so a missing field is reported as well as a
// wrong type or a value out of range: one line naming the file and the field, and the default is used.
// Car assembly (game/vehicle/CarAssembly) puts these numbers on a car's components.
//
// Curves are arrays of keys, each [time, value] (flat tangents) or [time, value, inTangent, outTangent].
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/math/Curve.h"
#include "engine/physics/WheelCollider.h"
#include "engine/storage/ContentLoader.h"

namespace zemba {

struct VehicleTuning {
    struct Body {
        float mass = 1200.0f;  // kg
        float drag = 0.05f;
        float angularDrag = 4.0f;
        glm::vec3 chassisSize{1.8f, 0.6f, 3.8f};  // m, the box collider
        glm::vec3 chassisCenter{0.0f, 0.45f, 0.0f};
    } body;

    struct Wheels {
        float radius = 0.35f;  // m
        float mass = 20.0f;    // kg
        float suspensionDistance = 0.3f;
        float spring = 35000.0f;
        float damper = 4500.0f;
        float targetPosition = 0.5f;  // rest compression, a fraction of suspensionDistance
        float forceAppPointDistance = 0.3f;
        float track = 0.8f;  // x of the wheels, |x|
        float frontZ = 1.3f;
        float rearZ = -1.3f;
        float mountHeight = 0.15f;  // y of the mounts
        WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.8f, 1.0f};
        WheelFrictionCurve sidewaysFriction = WheelFrictionCurve::Sideways();
    } wheels;

    struct AxleTuning {
        bool canSteer = false;
        bool canMotor = false;
        bool canBrake = true;
        bool dynamicSlip = true;
        bool dynamicStiffness = true;
        float maxRPM = 700.0f;
        float stiffnessSmoothing = 2.0f;
    };
    AxleTuning frontAxle{true, true, true, true, true, 700.0f, 2.0f};
    AxleTuning rearAxle{false, true, true, true, true, 700.0f, 2.0f};

    struct Controller {
        float maxMotorTorque = 700.0f;
        float maxSteeringAngle = 35.0f;  // degrees
        float brakeTorque = 2500.0f;
        glm::vec3 comOffset{0.0f, 0.35f, 0.0f};
        float downforceCoeff = 3.0f;
        float baseRotationTorque = 0.12f;
        float wallRotationTorque = 0.1f;
        float extraRotationCoeff = 0.0001f;
        float softCorrectionTorque = 0.06f;
        float softCorrectionAngle = 35.0f;  // degrees
        float hardCorrectionAngle = 70.0f;  // degrees
        float hardCorrectionDelay = 1.5f;   // seconds
        float throttleSmoothing = 4.0f;
        float headingSmoothing = 8.0f;
        std::vector<std::string> environmentLayers{"Default", "Environment"};
    } controller;

    struct Damage {
        float maxHP = 100.0f;
        float armor = 0.0f;  // fraction of each hit absorbed
        float maxDamage = 30.0f;
        float speedUpperLimit = 25.0f;  // m/s
        float minimumImpactDirection = 0.2f;
        float minimumImpactSpeed = 3.0f;  // m/s
        float directionWeight = 0.3f;
        float speedWeight = 0.7f;
        AnimationCurve speedCurve = AnimationCurve::Linear(0, 0, 1, 1);
        AnimationCurve directionCurve = AnimationCurve::Linear(0, 0, 1, 1);
        AnimationCurve finalCurve = AnimationCurve::Linear(0, 0, 1, 1);
        float minimumDamage = 0.1f;
        glm::vec2 forceLimits{5.0f, 30.0f};  // smallest and largest push
        AnimationCurve forceCurve = AnimationCurve::Linear(0, 0, 1, 1);
    } damage;

    // The player's driver, on a template that carries one.
    struct PlayerDriver {
        float sensitivity = 220.0f;  // degrees of steering per screen width of drag
    } playerDriver;

    static VehicleTuning Load(const std::string& path);
    static VehicleTuning FromJson(const OrderedJson& json, std::string_view fileLabel);

    // Wheel mount points in the car's space: front left, front right, rear left, rear right.
    std::array<glm::vec3, 4> WheelMounts() const;
    // Height of the car's origin above flat ground when its wheels rest at their target compression.
    float RestHeight() const;
};

ZEMBA_RECORD(WheelFrictionCurve, (extremumSlip, Check::Between(0, 100)), (extremumValue, Check::Between(0, 100)),
             (asymptoteSlip, Check::Between(0, 100)), (asymptoteValue, Check::Between(0, 100)),
             (stiffness, Check::Between(0, 100)))
ZEMBA_RECORD(VehicleTuning::Body, (mass, Check::AtLeast(1e-3)), (drag, Check::AtLeast(0)),
             (angularDrag, Check::AtLeast(0)), (chassisSize, Check::AtLeast(1e-3)), chassisCenter)
ZEMBA_RECORD(VehicleTuning::Wheels, (radius, Check::AtLeast(1e-3)), (mass, Check::AtLeast(1e-3)),
             (suspensionDistance, Check::AtLeast(0)), (spring, Check::AtLeast(0)), (damper, Check::AtLeast(0)),
             (targetPosition, Check::Fraction()), forceAppPointDistance, (track, Check::AtLeast(0)), frontZ, rearZ,
             mountHeight, forwardFriction, sidewaysFriction)
ZEMBA_RECORD(VehicleTuning::AxleTuning, canSteer, canMotor, canBrake, dynamicSlip, dynamicStiffness,
             (maxRPM, Check::AtLeast(1e-3)), (stiffnessSmoothing, Check::AtLeast(0)))
ZEMBA_RECORD(VehicleTuning::Controller, (maxMotorTorque, Check::AtLeast(0)), (maxSteeringAngle, Check::Between(0, 90)),
             (brakeTorque, Check::AtLeast(0)), comOffset, (downforceCoeff, Check::AtLeast(0)),
             (baseRotationTorque, Check::AtLeast(0)), (wallRotationTorque, Check::AtLeast(0)),
             (extraRotationCoeff, Check::AtLeast(0)), (softCorrectionTorque, Check::AtLeast(0)),
             (softCorrectionAngle, Check::Between(0, 180)), (hardCorrectionAngle, Check::Between(0, 180)),
             (hardCorrectionDelay, Check::AtLeast(0)), (throttleSmoothing, Check::AtLeast(0)),
             (headingSmoothing, Check::AtLeast(0)), environmentLayers)
ZEMBA_RECORD(VehicleTuning::Damage, (maxHP, Check::AtLeast(1e-3)), (armor, Check::Fraction()),
             (maxDamage, Check::AtLeast(0)), (speedUpperLimit, Check::AtLeast(1e-3)),
             (minimumImpactDirection, Check::HalfOpen(0, 1)), (minimumImpactSpeed, Check::AtLeast(0)),
             (directionWeight, Check::AtLeast(0)), (speedWeight, Check::AtLeast(0)), speedCurve, directionCurve,
             finalCurve, (minimumDamage, Check::HalfOpen(0, 1)), (forceLimits, Check::AtLeast(0)), forceCurve)
ZEMBA_RECORD(VehicleTuning::PlayerDriver, (sensitivity, Check::Between(0, 10000)))
ZEMBA_RECORD(VehicleTuning, body, wheels, frontAxle, rearAxle, controller, damage, playerDriver)

}  // namespace zemba
