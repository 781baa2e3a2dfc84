// Our own ray-cast wheel. It sits on a child object of a car and pushes the nearest rigid body above
// it; the physics world runs every wheel once per fixed step, after FixedUpdate and before Bullet
// steps. The wheel object's up axis is the suspension axis, its forward axis the rolling direction.
//
// The model, per step (dt = 0.02 s), with s the wheel transform's scale (its y, relative to the body):
//   Suspension. The wheel centre sits at the mount (object position + center) when fully compressed
//     and up to d = suspensionDistance·s below it. A ray is cast down from the top of the tyre at full
//     compression (mount + up·r, r = radius·s), 2r + d long, against the layers the wheel's layer
//     collides with, never the car's own colliders or triggers; starting high keeps the ray out of a
//     slope that rises under a fast wheel. Compression c = d − extension (it can exceed d when a curb
//     pushes the wheel past full compression: the spring keeps rising as a bump stop).
//     Load N = sprungMass·g_axis + k·(c − targetPosition·d) + damper·closingSpeed, at least 0, where
//     sprungMass = body mass / wheels on the body and g_axis is gravity along the axis, so a car at
//     rest on flat ground sits at targetPosition. The closing speed is the mount's velocity toward the
//     ground relative to the ground's, never a difference of compressions (a curb does not spike it).
//     Stability: k is capped at sprungMass·(2π·5 Hz)², a fifth of the step rate's Nyquist limit, and the
//     damper at sprungMass / dt.
//   Tyre. forward = the steered wheel forward projected on the ground plane, sideways = normal × forward
//     (to the right). v = contact velocity relative to the ground. Slip units (signed):
//       forward slip  = (ω·r − v·forward) / max(|v·forward|, 1 m/s)   > 0 when the wheel spins faster
//       sideways slip = (v·sideways)      / max(|v·forward|, 1 m/s)   > 0 when sliding to the right
//     so a sideways slip is the tangent of the slip angle at speed; the 1 m/s floor keeps a crawling
//     wheel from dividing by nothing. Force = curve(|slip|)·N against the slip, never more than would
//     stop the sliding in one step (for the contact's effective mass: the body's mass and inertia
//     seen at the contact, shared between the body's wheels). Below 1 m/s the reported sideways slip
//     fades to 0 (a parked car lays no skid marks) and the sideways force blends into static
//     friction: the contact is held to the point where it slowed down by a stiff critically damped
//     spring (3 Hz for that effective mass), at most the curve's peak·N, which lets go by dragging
//     the anchor when pushed harder. A braked wheel below 1 m/s holds the same way along its forward
//     axis (at most the brake's torque / r). A spring to a point, unlike a force against the
//     velocity, leaves no creep: a parked car stays put on a ramp. The two forces together stay inside
//     the ellipse of their peaks.
//   Spin. ω (rad/s, > 0 rolling forward) integrates motor torque, brake torque (which stops but never
//     reverses the wheel) and the ground's reaction with inertia ½·mass·r². The wheel is stiff against
//     the ground at low speed, so its spin is sub-stepped (up to 64 times a step) when the explicit step
//     would overshoot; the body gets the mean force of the sub-steps.
//   Forces act at the contact point + up·forceAppPointDistance·s; a dynamic ground body gets the
//   reaction. A kinematic body's wheels apply nothing (they still cast and spin). Wheels keep
//   running whatever the game state: a dead car's wheels still coast and brake.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zemba {

class Collider;
class Rigidbody;

// The friction coefficient over |slip|: from 0 at slip 0 rising (quadratically easing out) to
// extremumValue at extremumSlip, then (smoothstep) to asymptoteValue at asymptoteSlip, flat beyond;
// all times stiffness. A record read and written whole.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;

    float Evaluate(float slip) const;  // of |slip|; degenerate curves (extremumSlip ≤ 0, asymptote
                                       // before extremum) step or stay flat instead of failing
    float Peak() const;                // the largest value the curve reaches, times stiffness
    static WheelFrictionCurve Sideways();  // the usual sideways defaults (0.2/1, 0.5/0.75)
    bool operator==(const WheelFrictionCurve&) const = default;
};

struct JointSpring {
    float spring = 35000.0f;      // N/m
    float damper = 4500.0f;       // N·s/m
    float targetPosition = 0.5f;  // 0 fully extended .. 1 fully compressed
};

struct WheelHit {
    glm::vec3 point{0.0f};           // world contact point
    glm::vec3 normal{0.0f};          // ground normal
    glm::vec3 forwardDir{0.0f};      // rolling direction on the ground
    glm::vec3 sidewaysDir{0.0f};     // to the right, on the ground
    float force = 0.0f;              // suspension load, N
    float forwardSlip = 0.0f;
    float sidewaysSlip = 0.0f;
    Ref<Collider> collider;  // the hit is kept until the next step, and the ground may go before it
};

class WheelCollider final : public Clonable<WheelCollider> {
public:
    // ---- authored ----
    glm::vec3 center{0.0f};          // local offset of the mount
    float radius = 0.35f;            // m, before scale
    float mass = 20.0f;              // kg, of the wheel (its spin inertia)
    float suspensionDistance = 0.3f; // m, before scale
    float forceAppPointDistance = 0.0f;
    JointSpring suspensionSpring;
    WheelFrictionCurve forwardFriction;
    WheelFrictionCurve sidewaysFriction = WheelFrictionCurve::Sideways();

    // ---- written every step by the driver ----
    float motorTorque = 0.0f;  // N·m at the wheel, > 0 drives forward
    float brakeTorque = 0.0f;  // N·m, magnitude
    float steerAngle = 0.0f;   // degrees about the suspension axis, > 0 to the right

    // ---- read ----
    float rpm() const;                     // signed, < 0 rolling backwards
    float angularVelocity() const { return omega; }  // rad/s
    bool isGrounded() const { return grounded; }
    bool GetGroundHit(WheelHit& hit) const;  // false (hit untouched) when not grounded
    // Centre at the current compression; rotation = wheel object × steer × accumulated spin.
    void GetWorldPose(glm::vec3& position, glm::quat& rotation) const;
    float compression() const { return compressionValue; }  // m, 0 = fully extended
    float sprungMass() const { return sprung; }
    Rigidbody* attachedRigidbody() const;  // the nearest enabled body at or above the wheel

    void OnEnable() override;
    void OnDisable() override;

    // ---- used by the physics world ----
    void Simulate(float dt);

    ~WheelCollider() override;

private:
    float Scale(const Rigidbody* body) const;

    mutable Ref<Rigidbody> bodyRef;  // checked for still being above the wheel at every use
    float omega = 0.0f;
    float spinAngle = 0.0f;  // degrees
    float extension = 0.0f;  // m of the centre below the mount
    float compressionValue = 0.0f;
    float sprung = 0.0f;
    bool grounded = false;
    bool sideAnchored = false;
    bool forwardAnchored = false;
    glm::vec3 sideAnchor{0.0f};     // world point the crawling contact is held to, sideways
    glm::vec3 forwardAnchor{0.0f};  // and along the wheel, while braked
    WheelHit hitData;
};

}  // namespace zemba
