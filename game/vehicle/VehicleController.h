// A car's physics: two driver inputs (a target throttle and a world-space target heading) become wheel
// torques, steering and extra forces on the body, once per physics step, with the arcade handling on
// top: speed-dependent downforce, a direct yaw torque toward the heading (stronger against walls and
// at speed), sideways grip that loosens with speed, grip lost for a moment after a hard hit, and a
// two-stage self-righting (a torque first; if the car stays tilted, a short lift-and-turn animation
// with the body kinematic).
//
// The per-step path allocates nothing; only a hard righting makes its two tweens.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/framework/Blendable.h"
#include "game/vehicle/CollisionDamage.h"

namespace zemba {

class Rigidbody;
class VehicleUnit;
class WheelCollider;

// The four base friction values of one wheel, captured once so per-step scaling never compounds.
struct WheelFrictionData {
    float sidewaysExtremumSlip = 0.0f;
    float sidewaysAsymptoteSlip = 0.0f;
    float forwardStiffness = 0.0f;
    float sidewaysStiffness = 0.0f;
};

struct Axle {
    Axle() { stiffness.Snap(1.0f); }  // at rest, so an axle added after the car's creation has its grip

    bool canSteer = false;
    bool canMotor = false;
    bool canBrake = false;
    bool dynamicSlip = false;       // sideways slip limits grow with speed
    bool dynamicStiffness = false;  // stiffness follows `stiffness` (grip loss after hits)
    float maxRPM = 1000.0f;         // motor torque is cut at this rate and above
    std::vector<Ref<WheelCollider>> wheels;
    BlendableFloat stiffness;       // grip factor, 1 at rest; its smoothing is authored
    std::vector<WheelFrictionData> wheelFrictions;  // run time, one per wheel, in wheel order

    void Initialize();
    void Update(float steeringAngle, float motorTorque, float brakeTorque, float slipFactor);
    bool IsGrounded() const;

private:
    bool CapturedFromCurrentWheels() const;
    void CaptureFrictions();

    // The wheels `wheelFrictions` was taken from. Car assembly sets axles and wheels after the car's
    // creation step, so a step that finds other wheels captures theirs before reading them.
    std::vector<ObjectId> capturedWheels;
};

class VehicleController : public Component {
public:
    // ---- authored ----
    float maxMotorTorque = 1500.0f;     // overwritten by Initialize
    float maxSteeringAngle = 30.0f;     // degrees; overwritten by Initialize
    float brakeTorque = 3000.0f;
    glm::vec3 comOffset{0.0f};          // local, subtracted from the computed centre of mass
    float downforceCoeff = 2.0f;
    float baseRotationTorque = 0.1f;    // yaw acceleration per degree of steering, grounded
    float wallRotationTorque = 0.1f;
    float extraRotationCoeff = 0.0002f; // per degree and per squared speed
    float softCorrectionTorque = 0.1f;  // righting acceleration per degree beyond softCorrectionAngle
    float softCorrectionAngle = 30.0f;  // degrees
    float hardCorrectionAngle = 60.0f;  // degrees
    float hardCorrectionDelay = 2.0f;   // seconds
    std::uint32_t environmentMask = 0xffffffffu;
    std::vector<Axle> axles;

    // ---- run time ----
    float currentHardCorrectionTime = 0.0f;
    Rigidbody* rb = nullptr;
    VehicleUnit* unit = nullptr;
    BlendableFloat throttle;    // its smoothing is authored
    BlendableVector3 heading;   // world direction; its smoothing is authored

    void Initialize(float maxMotorTorqueValue, float maxSteeringAngleValue);
    void SetTargetThrottle(float value) { throttle.targetValue = value; }
    void SetTargetHeading(glm::vec3 value) { heading.targetValue = value; }
    void ResetHeading();
    void ResetThrottle() { throttle.targetValue = 0.0f; }
    void Boost(float boostValue);
    // Ground probe: a 5-unit ray down from 1 unit above the car; zero and false when nothing is hit.
    bool TryGetGroundNormal(glm::vec3& normal) const;

    // The signed steering angle toward the current heading (> 0 to the right), clamped to
    // ±maxSteeringAngle: the wheels' angle and the factor of the yaw torque.
    float SteeringAngle() const;
    bool isGrounded() const { return grounded; }

    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void OnDamaged(VehicleUnit* damagedUnit, CollisionDamage damageArgs);
    void Right(float dt);
    void StartHardRighting(glm::vec3 groundNormal);

    bool grounded = false;
};

}  // namespace zemba
