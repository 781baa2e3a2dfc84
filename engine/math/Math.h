// Math helpers every system shares: the axis and Euler-angle conventions, the one approximate float
// equality, safe normalisation, angles between vectors and rotations, look and shortest-arc rotations,
// and the scalar easing helpers gameplay code leans on. Everything is stateless and allocation-free.
//
// Axes: x right, y up, z forward. Rotations use the usual matrix formulas, so a positive angle about
//   +y (yaw) turns +z toward +x, i.e. to the car's right;
//   +x (pitch) turns +z toward -y, i.e. nose down;
//   +z (roll) turns +x toward +y, i.e. the right side up.
// All angles at this interface are degrees.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace zemba {

class Math final {
public:
    Math() = delete;

    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float DEG2RAD = PI / 180.0f;
    static constexpr float RAD2DEG = 180.0f / PI;
    static constexpr float SMALLEST_FLOAT = 1.401298e-45f;  // the smallest positive (denormal) float

    static constexpr glm::vec3 WORLD_RIGHT{1.0f, 0.0f, 0.0f};
    static constexpr glm::vec3 WORLD_UP{0.0f, 1.0f, 0.0f};
    static constexpr glm::vec3 WORLD_FORWARD{0.0f, 0.0f, 1.0f};

    // ---- scalars ---------------------------------------------------------------------------------
    // |b - a| < max(1e-6 * max(|a|, |b|), 8 * SMALLEST_FLOAT). Every "approximately equal" test of the
    // game goes through here so that snaps (Decay, tweens) agree on when a value has arrived.
    static bool Approximately(float a, float b);

    // value < min gives min, otherwise value > max gives max, otherwise value.
    static float Clamp(float value, float min, float max);
    static int Clamp(int value, int min, int max);
    static float Clamp01(float value);
    static float Lerp(float a, float b, float t);  // t clamped to [0, 1]
    static float LerpUnclamped(float a, float b, float t);
    // Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
    static float InverseLerp(float a, float b, float value);
    // Steps toward target by at most maxDelta and never past it; a negative maxDelta moves away.
    static float MoveTowards(float current, float target, float maxDelta);
    // t wrapped into [0, length]; 0 when length is not positive.
    static float Repeat(float t, float length);
    // t bounced between 0 and length; 0 when length is not positive.
    static float PingPong(float t, float length);
    // Shortest signed difference target - current in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target);
    // MoveTowards on angles, taking the short way round; the result may leave [0, 360).
    static float MoveTowardsAngle(float current, float target, float maxDelta);
    // Interpolates from -> to with the ease 3t^2 - 2t^3, t clamped to [0, 1] (an interpolation, not the
    // edge-threshold smoothstep of shading languages).
    static float SmoothStep(float from, float to, float t);
    // 1 for zero and positive values, -1 for negative ones: "zero counts as turning right".
    static float Sign(float value);

    // ---- vectors ---------------------------------------------------------------------------------
    // v / |v|, or zero when |v| is not above 1e-5.
    static glm::vec3 NormalizeSafe(const glm::vec3& v);
    static glm::vec2 NormalizeSafe(const glm::vec2& v);
    // Unsigned angle in degrees, [0, 180]; 0 when |from| * |to| < 1e-15.
    static float Angle(const glm::vec3& from, const glm::vec3& to);
    // Angle(from, to) signed by which way it turns about axis: positive when (from x to) . axis >= 0,
    // so from +z to +x about +y is +90.
    static float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis);

    // ---- rotations -------------------------------------------------------------------------------
    // Rotation of `degrees` about axis (normalised here; a zero axis gives identity).
    static glm::quat AngleAxis(float degrees, const glm::vec3& axis);
    // Euler angles (a, b, c) in degrees: applied about z by c, then about x by a, then about y by b,
    // i.e. q = Ry(b) * Rx(a) * Rz(c).
    static glm::quat EulerToQuat(const glm::vec3& degrees);
    // The inverse: a in [-90, 90], b and c in [-180, 180]. EulerToQuat(QuatToEuler(q)) is q's rotation
    // always; QuatToEuler(EulerToQuat(e)) == e (mod 360) whenever |a| < 90. At the gimbal poles
    // (a = +-90) only b - c (a = 90) or b + c (a = -90) is defined: c is reported as 0 and b carries it.
    static glm::vec3 QuatToEuler(const glm::quat& q);
    // Spherical interpolation along the shorter arc, t clamped to [0, 1]; the result is normalised.
    static glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
    static glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t);
    // The rotation that turns +z onto forward and +y as close to upHint as possible.
    // Degenerate input: a forward not longer than 1e-5 gives identity; an up hint that is zero or
    // parallel to forward gives FromToRotation(WORLD_FORWARD, forward).
    static glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& upHint = WORLD_UP);
    // The shortest rotation turning direction from onto direction to. Identity when either is not
    // longer than 1e-5. Opposite directions: a half turn about the axis perpendicular to `from` nearest
    // world up (so forward -> back is a yaw), or nearest world right when `from` is vertical.
    static glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to);
    // 2 * acos(min(|a . b|, 1)) in degrees, [0, 180], for the normalised inputs; computed in a form
    // that stays exact near 0, so Angle(q, q) is 0 rather than float noise.
    static float Angle(const glm::quat& a, const glm::quat& b);
    // Turns from toward to by at most maxDegreesDelta, never past it; a negative delta turns away.
    static glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegreesDelta);
};

}  // namespace zemba
