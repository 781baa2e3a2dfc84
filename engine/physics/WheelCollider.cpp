/*
 * Turns a ray cast into wheel forces: Simulate finds the body above the wheel, casts down the
 * suspension axis, converts the hit into a spring load, scales the friction curves by that load
 * and queues the summed force on the body. Spin, extension, the ground hit and the two friction
 * anchors persist between steps, and the order within a step matters, since friction needs the
 * load and the final limit needs both friction forces. GetWorldPose, rpm and GetGroundHit draw on
 * what the last step left. The physics world is told of a wheel by OnEnable, and of its end by
 * OnDisable and the destructor.
 */
#include "engine/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace zemba {
namespace {

constexpr float MIN_SLIP_SPEED = 1.0f;  // m/s: floor of the slip denominators
constexpr float CRAWL_SPEED = 1.0f;     // m/s: below it sideways slip fades and static friction holds
constexpr float MAX_SPRING_HZ = 5.0f;   // a fifth of the 25 Hz Nyquist limit of the 50 Hz step
constexpr int MAX_SPIN_SUBSTEPS = 64;
constexpr float HOLD_HZ = 3.0f;         // stiffness of static friction, for the contact's effective mass

// Zero counts as positive, so callers multiply by a magnitude that is itself 0 there.
float SignOf(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// The mass a force at `point` along `dir` sees: the body's mass and its inertia about the centre of mass.
float EffectiveMass(const Rigidbody& rb, glm::vec3 point, glm::vec3 dir) {
    const glm::vec3 arm = glm::cross(point - rb.worldCenterOfMass(), dir);
    // The inertia diagonal is given in the body's local axes, so the arm has to be rotated into
    // them before the division.
    const glm::vec3 local = glm::inverse(rb.rotation()) * arm;
    const glm::vec3 inertia = rb.inertiaTensor();
    const float turn = local.x * local.x / inertia.x + local.y * local.y / inertia.y + local.z * local.z / inertia.z;
    // Inverse masses add up: a 1000 kg body pushed at a 1 m arm about an axis of 1000 kg·m² gives
    // 1 / (0.001 + 0.001) = 500 kg.
    return 1.0f / (1.0f / rb.mass() + turn);
}

// Static friction along `dir`: a critically damped spring pulling the contact back to `anchor`, at most
// `cap`; pushed harder, the anchor is dragged along so the spring pulls with exactly the cap.
float Hold(glm::vec3& anchor, glm::vec3 contact, glm::vec3 dir, float velocity, float mass, float cap) {
    const float w = 2.0f * Math::PI * HOLD_HZ;
    const float k = mass * w * w;
    // Critical damping is 2·sqrt(k·mass), which is 2·mass·w with k = mass·w². For 300 kg, w is
    // about 18.85 rad/s, k about 106600 N/m and c about 11300 N·s/m.
    const float c = 2.0f * mass * w;
    const float offset = glm::dot(contact - anchor, dir);
    const float force = -k * offset - c * velocity;
    if (std::fabs(force) <= cap) return force;
    const float clamped = SignOf(force) * cap;
    // Move the anchor so that the spring alone would give the cap: the tyre slides, then grips again.
    const float wantedOffset = -(clamped + c * velocity) / k;
    // With k = 100, no velocity, a cap of 10 and an offset of 0.5, the spring asks for -50 and
    // gets -10; the wanted offset is 0.1, so the anchor moves 0.4 towards the contact. It moves
    // along dir alone.
    anchor += dir * (offset - wantedOffset);
    return clamped;
}

// Stops a spinning wheel by at most `amount` without turning it the other way.
float Brake(float omega, float amount) {
    if (std::fabs(omega) <= amount) return 0.0f;
    return omega - SignOf(omega) * amount;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] friction curve

float WheelFrictionCurve::Evaluate(float slip) const {
    float s = std::fabs(slip);
    if (std::isnan(s)) return 0.0f;
    // Keeps slip 0 free of force even when extremumSlip is 0 or less, where the branches below
    // would return a value above the curve's start.
    if (s <= 0.0f) return 0.0f;
    float value;
    // The order of the tests protects both divisions: s is above 0 here, so extremumSlip is too,
    // and the next branch is reached only with asymptoteSlip above extremumSlip. With the default
    // curve, slip 0.2 gives t = 0.5 and 0.75; slip 0.6 gives u = 0.5 and also 0.75.
    if (s < extremumSlip) {
        const float t = s / extremumSlip;
        value = extremumValue * t * (2.0f - t);
    } else if (s < asymptoteSlip) {
        const float u = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
        value = extremumValue + (asymptoteValue - extremumValue) * (u * u * (3.0f - 2.0f * u));
    } else {
        value = asymptoteValue;
    }
    return value * stiffness;
}

// Clamped to 0 or more because Simulate uses it as a force cap and, when positive, as a divisor.
float WheelFrictionCurve::Peak() const {
    return std::max({extremumValue, asymptoteValue, 0.0f}) * std::max(stiffness, 0.0f);
}

WheelFrictionCurve WheelFrictionCurve::Sideways() { return WheelFrictionCurve{0.2f, 1.0f, 0.5f, 0.75f, 1.0f}; }

// ---------------------------------------------------------------------------------------------------
// [SECTION] wheel

WheelCollider::~WheelCollider() {
    if (PhysicsWorld* p = PhysicsWorld::TryGet()) p->WheelDisabled(*this);
}

void WheelCollider::OnEnable() { PhysicsWorld::Get().WheelEnabled(*this); }
void WheelCollider::OnDisable() {
    if (PhysicsWorld* p = PhysicsWorld::TryGet()) p->WheelDisabled(*this);
    // Without this, GetGroundHit would go on reporting the last contact of a wheel that is
    // switched off.
    grounded = false;
}

float WheelCollider::rpm() const { return omega * 60.0f / (2.0f * Math::PI); }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!grounded) return false;
    hit = hitData;
    return true;
}

Rigidbody* WheelCollider::attachedRigidbody() const {
    Rigidbody* b = bodyRef.Get();
    // The cached body is kept while it is enabled and still above the wheel; otherwise the walk
    // below starts at the wheel's own object and stops at the first enabled body, passing over
    // disabled ones.
    if (b && b->isActiveAndEnabled() && transform().IsChildOf(&b->transform())) return b;
    b = nullptr;
    for (const Transform* t = &transform(); t && !b; t = t->parent()) {
        Rigidbody* candidate = t->gameObject().GetComponent<Rigidbody>();
        if (candidate && candidate->isActiveAndEnabled()) b = candidate;
    }
    bodyRef = b;
    return b;
}

float WheelCollider::Scale(const Rigidbody* b) const {
    float s = 1.0f;
    // Multiplies the local y scales from the wheel up to, but not including, the body, or up to
    // the root without one. Scales of 0.5 and -2 give 1, as a mirrored parent must not make
    // lengths negative.
    for (const Transform* t = &transform(); t && (!b || t != &b->transform()); t = t->parent()) s *= t->localScale().y;
    return std::fabs(s);
}

void WheelCollider::GetWorldPose(glm::vec3& position, glm::quat& rotation) const {
    const Transform& t = transform();
    const glm::quat r = t.rotation();
    const float d = std::max(suspensionDistance * Scale(attachedRigidbody()), 0.0f);
    // A curb can make the extension negative; the clamp keeps the shown wheel from rising above
    // its mount.
    position = t.TransformPoint(center) - (r * Math::WORLD_UP) * std::clamp(extension, 0.0f, d);
    // Read right to left: spin about the axle first, then steer about the suspension axis, then
    // the object's rotation. Another order would make the axle wobble.
    rotation = r * Math::AngleAxis(steerAngle, Math::WORLD_UP) * Math::AngleAxis(spinAngle, Math::WORLD_RIGHT);
}

void WheelCollider::Simulate(float dt) {
    Rigidbody* rb = attachedRigidbody();
    const Transform& t = transform();
    const float s = Scale(rb);
    const float r = std::max(radius * s, 1e-3f);
    const float d = std::max(suspensionDistance * s, 0.0f);
    // Solid disc: 20 kg at 0.35 m gives 0.5·20·0.1225 = 1.225 kg·m². The floors on r and inertia
    // keep the later divisions away from zero.
    const float inertia = std::max(0.5f * mass * r * r, 1e-4f);
    // The spin is carried from step to step, so one non-finite torque let through would spoil it
    // for good.
    const float motor = std::isfinite(motorTorque) ? motorTorque : 0.0f;
    const float brake = std::isfinite(brakeTorque) ? std::fabs(brakeTorque) : 0.0f;
    const float steer = std::isfinite(steerAngle) ? steerAngle : 0.0f;
    grounded = false;

    // Used when there is no body or no ground: the suspension hangs fully extended and only motor
    // and brake act on the spin.
    auto spinFree = [&] {
        omega = Brake(omega + motor / inertia * dt, brake / inertia * dt);
        extension = d;
        compressionValue = 0.0f;
        spinAngle = std::fmod(spinAngle + omega * dt * Math::RAD2DEG, 360.0f);
    };
    if (!rb) {
        sprung = 0.0f;
        spinFree();
        return;
    }
    PhysicsWorld& physics = PhysicsWorld::Get();
    sprung = rb->mass() / static_cast<float>(std::max(1, physics.WheelCountOf(*rb)));

    const glm::quat rot = t.rotation();
    const glm::vec3 up = rot * Math::WORLD_UP;
    const glm::vec3 mount = t.TransformPoint(center);
    QueryFilter filter;
    filter.layerMask = physics.collisionMatrix().Row(gameObject().layer());
    filter.ignoreBody = rb;
    RaycastHit hit;
    // The ray ends at mount - up·(r + d), the lowest point of the tyre at full extension, so a
    // miss means the wheel is in the air.
    if (!physics.Raycast(mount + up * r, -up, 2.0f * r + d, filter, &hit)) {
        // Drops the anchors so that a landing wheel is not pulled back to where it last stood.
        sideAnchored = forwardAnchored = false;
        spinFree();
        return;
    }

    // ---- suspension ----
    extension = hit.distance - 2.0f * r;
    // With r = 0.35 and d = 0.3, a hit at 0.85 gives extension 0.15 and compression 0.15, half of
    // the travel.
    compressionValue = d - extension;
    Rigidbody* ground = hit.rigidbody();
    const glm::vec3 contactVelocity =
        rb->GetPointVelocity(hit.point) - (ground ? ground->GetPointVelocity(hit.point) : glm::vec3(0.0f));
    const float gAxis = std::max(0.0f, glm::dot(-physics.gravity(), up));
    const float omegaMax = 2.0f * Math::PI * MAX_SPRING_HZ;
    const float k = std::min(std::max(suspensionSpring.spring, 0.0f), sprung * omegaMax * omegaMax);
    // Above sprung / dt the damper would more than cancel the closing speed in one step and
    // reverse it. 300 kg at 0.02 s allows 15000 N·s/m.
    const float c = std::min(std::max(suspensionSpring.damper, 0.0f), sprung / dt);
    const float target = std::clamp(suspensionSpring.targetPosition, 0.0f, 1.0f) * d;
    const float closing = -glm::dot(contactVelocity, up);
    // The ground can push but not pull, hence the floor. For 300 kg under 9.81 m/s² the load at
    // the target is 2943 N, and 2 cm more compression at 35000 N/m adds 700 N.
    const float load = std::max(0.0f, sprung * gAxis + k * (compressionValue - target) + c * closing);

    // ---- tyre frame ----
    const glm::vec3 n = hit.normal;
    const glm::vec3 wheelForward = Math::AngleAxis(steer, up) * (rot * Math::WORLD_FORWARD);
    glm::vec3 f = wheelForward - n * glm::dot(wheelForward, n);
    // The projection vanishes when the wheel points straight along the normal, as against a wall,
    // and normalizing it would fail. Right × normal is still in the ground plane there.
    if (glm::dot(f, f) < 1e-8f) f = glm::cross(rot * Math::WORLD_RIGHT, n);
    f = glm::normalize(f);
    const glm::vec3 side = glm::cross(n, f);
    const float vf = glm::dot(contactVelocity, f);
    const float vs = glm::dot(contactVelocity, side);
    const float ref = std::max(std::fabs(vf), MIN_SLIP_SPEED);
    const float planeSpeed = std::sqrt(vf * vf + vs * vs);
    const float moving = std::clamp(planeSpeed / CRAWL_SPEED, 0.0f, 1.0f);

    // ---- sideways ----
    const int wheelCount = std::max(1, physics.WheelCountOf(*rb));
    const float sideMass = EffectiveMass(*rb, hit.point, side) / static_cast<float>(wheelCount);
    const float sideSlip = vs / ref;
    const float peakSide = sidewaysFriction.Peak() * load;
    float slipSide = -SignOf(sideSlip) * sidewaysFriction.Evaluate(sideSlip) * load;
    // At most the force that cancels vs within the step: 250 kg sliding at 0.1 m/s for 0.02 s
    // allows 1250 N.
    slipSide = std::clamp(slipSide, -sideMass * std::fabs(vs) / dt, sideMass * std::fabs(vs) / dt);
    float fs = slipSide;
    if (moving < 1.0f) {
        if (!sideAnchored) {
            sideAnchor = hit.point;
            sideAnchored = true;
        }
        const float hold = Hold(sideAnchor, hit.point, side, vs, sideMass, peakSide);
        // At 0.25 m/s a quarter comes from the slip force and three quarters from the anchor, so
        // nothing jumps at the crawl limit.
        fs = moving * slipSide + (1.0f - moving) * hold;
    } else {
        sideAnchored = false;
    }

    // ---- spin and forward force ----
    const float ext = forwardFriction.extremumSlip > 1e-4f ? forwardFriction.extremumSlip : 1e-4f;
    // The curve's steepest rise, at slip 0, is 2·extremumValue / extremumSlip: 5 for the default
    // forward curve.
    const float slope = 2.0f * std::max(forwardFriction.extremumValue, 0.0f) * std::max(forwardFriction.stiffness, 0.0f) / ext;
    const float stiffness = r * r * load * slope / ref;  // N·m per rad/s of spin error
    // Holds h·stiffness / inertia to 0.5 until the cap is reached. With r = 0.35, a load of 2943
    // N, slope 5 and inertia 1.225, a crawling wheel needs 59 sub-steps, and one at 20 m/s needs
    // 3.
    const int substeps = std::clamp(static_cast<int>(std::ceil(dt * stiffness / (0.5f * inertia))), 1, MAX_SPIN_SUBSTEPS);
    const float h = dt / static_cast<float>(substeps);
    float sum = 0.0f;
    for (int i = 0; i < substeps; ++i) {
        const float slip = (omega * r - vf) / ref;
        const float force = SignOf(slip) * forwardFriction.Evaluate(slip) * load;
        omega = Brake(omega + (motor - force * r) / inertia * h, brake / inertia * h);
        sum += force;
    }
    float ff = sum / static_cast<float>(substeps);
    const float forwardMass = EffectiveMass(*rb, hit.point, f) / static_cast<float>(wheelCount);
    // Limits only a force that opposes the rolling, which could otherwise reverse it; a driving
    // force passes unclamped, so a standing car can pull away.
    if (ff * vf < 0.0f) ff = std::clamp(ff, -forwardMass * std::fabs(vf) / dt, forwardMass * std::fabs(vf) / dt);
    const float peakForward = forwardFriction.Peak() * load;
    if (brake > 0.0f && moving < 1.0f) {
        if (!forwardAnchored) {
            forwardAnchor = hit.point;
            forwardAnchored = true;
        }
        const float hold = Hold(forwardAnchor, hit.point, f, vf, forwardMass, std::min(peakForward, brake / r));
        ff = moving * ff + (1.0f - moving) * hold;
    } else {
        forwardAnchored = false;
    }
    if (peakForward > 0.0f && peakSide > 0.0f) {
        // Both forces at their peaks give e = 2, and each is scaled by 0.707.
        const float e = (ff / peakForward) * (ff / peakForward) + (fs / peakSide) * (fs / peakSide);
        if (e > 1.0f) {
            const float scale = 1.0f / std::sqrt(e);
            ff *= scale;
            fs *= scale;
        }
    }
    spinAngle = std::fmod(spinAngle + omega * dt * Math::RAD2DEG, 360.0f);

    grounded = true;
    hitData.point = hit.point;
    hitData.normal = n;
    hitData.forwardDir = f;
    hitData.sidewaysDir = side;
    hitData.force = load;
    hitData.forwardSlip = (omega * r - vf) / ref;
    hitData.sidewaysSlip = sideSlip * moving;
    hitData.collider = hit.collider;

    // Returns only after the spin and hit data are written, so a kinematic body's wheels still
    // report and turn.
    if (rb->isKinematic()) return;
    const glm::vec3 total = up * load + f * ff + side * fs;
    rb->AddForceAtPosition(total, hit.point + up * (forceAppPointDistance * s), ForceMode::Force);
    if (ground && ground != rb && !ground->isKinematic()) ground->AddForceAtPosition(-total, hit.point, ForceMode::Force);
}

}  // namespace zemba
