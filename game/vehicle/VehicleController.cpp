/*
 * FixedUpdate drives everything here: it blends the two inputs, works out one set of steering,
 * motor, brake and slip values, and hands that set to each axle in turn. The axles write it to
 * their wheels and report ground contact, which decides whether downforce and yaw torque are added
 * to the body. Righting comes last and is skipped while the body is kinematic. Hits arrive
 * separately through the unit's damage event and only zero the axles' stiffness, which later steps
 * blend back.
 */
#include "game/vehicle/VehicleController.h"

#include <algorithm>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/tween/TweenEngine.h"
#include "game/framework/GameManager.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {

// ---------------------------------------------------------------------------------------------------
// [SECTION] axle

void Axle::Initialize() {
    stiffness.Snap(1.0f);
    CaptureFrictions();
}

// Order matters as well as membership, because wheelFrictions is read by wheel index: swapping two
// wheels counts as a change.
bool Axle::CapturedFromCurrentWheels() const {
    if (capturedWheels.size() != wheels.size()) return false;
    for (std::size_t i = 0; i < wheels.size(); ++i)
        if (capturedWheels[i] != wheels[i].Id()) return false;
    return true;
}

void Axle::CaptureFrictions() {
    // A wheel this axle already drives keeps the base values it was captured with: its live curves
    // hold the per-step scaling by now, and capturing them again would compound it.
    std::vector<WheelFrictionData> frictions;
    // Built beside the old lists, which the loop still searches, and swapped in at the end. If [A,
    // B] becomes [B, C], B's values move from index 1 to index 0 and C's are read from its live
    // curves.
    std::vector<ObjectId> ids;
    frictions.reserve(wheels.size());
    ids.reserve(wheels.size());
    for (const auto& ref : wheels) {
        const ObjectId id = ref.Id();
        const auto known = std::find(capturedWheels.begin(), capturedWheels.end(), id);
        WheelFrictionData data;
        // A null id must not match an earlier empty slot. A reference with no wheel still gets an
        // entry, left at zeros, so indexes stay in step with `wheels`.
        if (id && known != capturedWheels.end()) {
            data = wheelFrictions[static_cast<std::size_t>(known - capturedWheels.begin())];
        } else if (const WheelCollider* w = ref.Get()) {
            data.sidewaysExtremumSlip = w->sidewaysFriction.extremumSlip;
            data.sidewaysAsymptoteSlip = w->sidewaysFriction.asymptoteSlip;
            data.forwardStiffness = w->forwardFriction.stiffness;
            data.sidewaysStiffness = w->sidewaysFriction.stiffness;
        }
        frictions.push_back(data);
        ids.push_back(id);
    }
    wheelFrictions.swap(frictions);
    capturedWheels.swap(ids);
}

void Axle::Update(float steeringAngle, float motorTorque, float brakeTorqueValue, float slipFactor) {
    // Must come before the loop: it guarantees one wheelFrictions entry per wheel, so indexing by
    // i stays in range after wheels are added.
    if (!CapturedFromCurrentWheels()) CaptureFrictions();
    // Blended once per axle and step, not per wheel, so its wheels share one grip factor and
    // recovery does not depend on how many there are.
    if (dynamicStiffness) stiffness.Blend(1.0f);
    // Braking cuts the motor on this axle only; one with canBrake off keeps its motor torque while
    // the others brake.
    const bool braking = canBrake && brakeTorqueValue > 0.1f;
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        WheelCollider* w = wheels[i].Get();
        if (!w) continue;
        // A wheel turning backwards has a negative rate and always gets the torque.
        w->motorTorque = canMotor && !braking && w->rpm() < maxRPM ? motorTorque : 0.0f;
        w->brakeTorque = braking ? brakeTorqueValue : 0.0f;
        w->steerAngle = canSteer ? steeringAngle : 0.0f;
        // The curves are edited as copies and written back whole, so values that are not scaled
        // keep what the wheel already had.
        WheelFrictionCurve forward = w->forwardFriction;
        WheelFrictionCurve sideways = w->sidewaysFriction;
        const WheelFrictionData& base = wheelFrictions[i];
        if (dynamicSlip) {
            // Scaled from the base, not the live curve: a base of 0.2 with factor 1.5 gives 0.3,
            // and factor 1 brings back 0.2.
            sideways.extremumSlip = base.sidewaysExtremumSlip * slipFactor;
            sideways.asymptoteSlip = base.sidewaysAsymptoteSlip * slipFactor;
        }
        if (dynamicStiffness) {
            forward.stiffness = base.forwardStiffness * stiffness.currentValue;
            sideways.stiffness = base.sidewaysStiffness * stiffness.currentValue;
        }
        w->sidewaysFriction = sideways;
        w->forwardFriction = forward;
    }
}

bool Axle::IsGrounded() const {
    for (const auto& ref : wheels)
        if (const WheelCollider* w = ref.Get(); w && w->isGrounded()) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] controller

void VehicleController::Awake() {
    rb = GetComponent<Rigidbody>();
    unit = GetComponent<VehicleUnit>();
    if (unit) unit->VehicleUnitDamagedEvent.Add(this, &VehicleController::OnDamaged);
    // Subtracting means a positive y offset lowers the centre of mass. It works from the body's
    // current centre, so a second run would shift it again.
    if (rb) rb->SetCenterOfMass(rb->centerOfMass() - comOffset);
    for (Axle& axle : axles) axle.Initialize();
    currentHardCorrectionTime = hardCorrectionDelay;
}

void VehicleController::OnDestroy() {
    if (unit) unit->VehicleUnitDamagedEvent.Remove(this, &VehicleController::OnDamaged);
}

void VehicleController::Initialize(float maxMotorTorqueValue, float maxSteeringAngleValue) {
    maxMotorTorque = maxMotorTorqueValue;
    maxSteeringAngle = maxSteeringAngleValue;
}

// Moves only the target; the blended heading still takes its time to swing round.
void VehicleController::ResetHeading() { heading.targetValue = transform().forward(); }

void VehicleController::Boost(float boostValue) {
    if (rb) rb->AddForce(transform().forward() * boostValue, ForceMode::Acceleration);
}

bool VehicleController::TryGetGroundNormal(glm::vec3& normal) const {
    QueryFilter filter;
    filter.layerMask = environmentMask;
    filter.ignoreBody = rb;
    RaycastHit hit;
    // Starting 1 unit up and running 5, the ray finds ground down to 4 units below the car's
    // position. The car's own body is ignored so that it cannot be taken for ground.
    if (!Physics::Raycast(transform().position() + Math::WORLD_UP, -Math::WORLD_UP, hit, 5.0f, filter)) {
        normal = glm::vec3(0.0f);
        return false;
    }
    normal = hit.normal;
    return true;
}

float VehicleController::SteeringAngle() const {
    const glm::vec3 up = transform().up();
    const glm::vec3 forward = transform().forward();
    glm::vec3 h = heading.currentValue;
    // Drops the part of the heading along the car's up axis, so only the turn within the car's own
    // plane is measured, even on a slope.
    if (glm::dot(up, up) >= std::numeric_limits<float>::epsilon()) h -= up * glm::dot(h, up);
    // Straight behind gives ±180 before the clamp, so the car steers at full lock; zero counts as right.
    const float angle = Math::SignedAngle(forward, h, up);
    return Math::Clamp(angle, -maxSteeringAngle, maxSteeringAngle);
}

void VehicleController::FixedUpdate() {
    if (!rb) return;
    const float dt = Time::deltaTime();

    // A dead car, and every car outside the level, coasts, brakes and straightens whatever the driver says.
    const GameManager* game = GameManager::instance();
    // The negated comparison also treats a NaN currentHP as dead. The targets are overwritten on
    // each such step, so anything a driver set before it is lost.
    if ((unit && !(unit->currentHP > 0.0f)) || !game || !game->isLevelActive) {
        heading.targetValue = transform().forward();
        throttle.targetValue = 0.0f;
    }
    throttle.Blend(1.0f);
    heading.Blend(1.0f);
    const glm::vec3 velocity = rb->velocity();
    const float s = glm::dot(velocity, velocity);
    const float steering = SteeringAngle();
    const float motor = maxMotorTorque * throttle.currentValue;
    // Tests the target, not the blended value, so letting go of the throttle brakes at once while
    // the motor value is still falling. A negative target brakes too.
    const float brake = throttle.targetValue < 0.1f ? brakeTorque : 0.0f;
    // With downforceCoeff 2, mass 1000 and speed 20, s is 400 and the factor is 1 + 800 / 1000 =
    // 1.8.
    const float slipFactor = 1.0f + downforceCoeff * s / rb->mass();
    grounded = false;
    for (Axle& axle : axles) {
        // Runs for every axle even once ground is found; only the contact test below is skipped.
        axle.Update(steering, motor, brake, slipFactor);
        if (!grounded) grounded = axle.IsGrounded();
    }
    // Arcade forces only while a wheel touches: downforce and a yaw torque toward the heading, stronger
    // with a wall right ahead.
    if (grounded) {
        float yawFactor = baseRotationTorque;
        QueryFilter filter;
        filter.layerMask = environmentMask;
        filter.ignoreBody = rb;
        if (Physics::BoxCast(transform().position() + Math::WORLD_UP, glm::vec3(1.0f, 0.5f, 1.0f), transform().forward(),
                             transform().rotation(), 2.0f, filter))
            yawFactor += wallRotationTorque;
        rb->AddForce(-Math::WORLD_UP * s * downforceCoeff, ForceMode::Force);
        // For example, 10 degrees of steering at speed 20 with the header's defaults gives 10 *
        // (0.1 + 400 * 0.0002) = 1.8, or 2.8 with a wall ahead. The sign of the steering picks the
        // side.
        rb->AddTorque(transform().up() * steering * (yawFactor + s * extraRotationCoeff), ForceMode::Acceleration);
    }
    // A kinematic body is being righted by the tweens.
    if (rb->isKinematic()) return;
    // Not reached while kinematic, which also freezes the countdown and keeps a second pair of
    // righting tweens from starting.
    Right(dt);
}

void VehicleController::Right(float dt) {
    // Nothing below leaves both righting stages and the countdown alone.
    glm::vec3 normal;
    if (!TryGetGroundNormal(normal)) return;
    const glm::vec3 up = transform().up();
    const float tilt = Math::Angle(up, normal);
    if (tilt > softCorrectionAngle) {
        // The quaternion's vector part lies along the turn axis but its length varies with the
        // angle, so it is normalised to leave the strength to the excess tilt alone: 50 degrees
        // against a limit of 30 at 0.1 gives 2. The length check avoids dividing by almost zero.
        const glm::quat turn = Math::FromToRotation(up, normal);
        glm::vec3 axis(turn.x, turn.y, turn.z);
        const float len = glm::length(axis);
        if (len > 1e-6f) rb->AddTorque(axis / len * (tilt - softCorrectionAngle) * softCorrectionTorque, ForceMode::Acceleration);
    }
    // Tilted past the hard angle for the whole delay: lift and turn it upright. The countdown refills
    // at the rate it drains.
    if (tilt > hardCorrectionAngle) {
        // With a delay of 2 s, 1.5 s of tilt leaves 0.5 s; 1 s back under the angle refills it to
        // 1.5 s, never above the delay.
        currentHardCorrectionTime -= dt;
        if (currentHardCorrectionTime < 0.0f) {
            // Refilled before the lift, so a car that is still tilted afterwards waits a full
            // delay again.
            currentHardCorrectionTime = hardCorrectionDelay;
            StartHardRighting(normal);
        }
    } else {
        currentHardCorrectionTime = std::min(currentHardCorrectionTime + dt, hardCorrectionDelay);
    }
}

void VehicleController::StartHardRighting(glm::vec3 groundNormal) {
    // Made kinematic first, so that forces do not fight the tweens; the lift's completion hands
    // the body back to physics.
    rb->SetKinematic(true);
    Transform* t = &transform();
    TweenEngine& tweens = World::Current().tweens();
    // Keeps the way the car faces and takes the ground normal as its up, so it lands flush on a
    // slope.
    const glm::quat upright = Math::LookRotation(t->forward(), groundNormal);
    tweens.To<glm::quat>(t, [t] { return t->rotation(); }, [t](glm::quat q) { t->SetRotation(q); }, upright, 0.75f)
        .SetDelay(0.25f);
    // The tweens die with the car's object (they target its transform); the body may go on its own.
    Ref<Rigidbody> body(rb);
    tweens.To<glm::vec3>(t, [t] { return t->position(); }, [t](glm::vec3 p) { t->SetPosition(p); },
                         t->position() + groundNormal * 3.0f, 0.75f)
        .SetEase(Ease::OutCubic)
        .OnComplete([body] {
            if (Rigidbody* b = body.Get()) b->SetKinematic(false);
        });
}

void VehicleController::OnDamaged(VehicleUnit*, CollisionDamage damageArgs) {
    if (!damageArgs.applyForce || damageArgs.damage < 0.1f) return;
    // Only the current value drops, not the target, so grip climbs back through the blend in
    // Axle::Update. Axles without dynamicStiffness do not feel it.
    for (Axle& axle : axles) axle.stiffness.currentValue = 0.0f;
}

}  // namespace zemba
