// Math helpers: see Math.h for the conventions.
#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

namespace zemba {

namespace {

constexpr float NORMALIZE_MIN_LENGTH = 1e-5f;
constexpr float ANGLE_MIN_LENGTH_PRODUCT = 1e-15f;
// Below this cos(pitch) the yaw and roll axes coincide and only their sum or difference is defined.
constexpr double GIMBAL_COS_PITCH = 1e-5;
// Above this |dot| the arc is too short for the sine formula; a normalised lerp is exact enough.
constexpr float SLERP_LINEAR_DOT = 0.9995f;
// Below this sine two opposite directions give no trustworthy rotation axis of their own.
constexpr float OPPOSITE_SINE = 1e-6f;

float Degrees(double radians) { return static_cast<float>(radians * (180.0 / 3.14159265358979323846)); }

}  // namespace

// ---- scalars ---------------------------------------------------------------------------------------

bool Math::Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8.0f * SMALLEST_FLOAT);
}

float Math::Clamp(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

int Math::Clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

float Math::Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

float Math::Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

float Math::LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

float Math::InverseLerp(float a, float b, float value) {
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float Math::MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float Math::Repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Math::PingPong(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    float wrapped = Repeat(t, length * 2.0f);
    return length - std::fabs(wrapped - length);
}

float Math::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float Math::MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

float Math::SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

float Math::Sign(float value) { return value >= 0.0f ? 1.0f : -1.0f; }

// ---- vectors ---------------------------------------------------------------------------------------

glm::vec3 Math::NormalizeSafe(const glm::vec3& v) {
    float length = glm::length(v);
    return length > NORMALIZE_MIN_LENGTH ? v / length : glm::vec3(0.0f);
}

glm::vec2 Math::NormalizeSafe(const glm::vec2& v) {
    float length = glm::length(v);
    return length > NORMALIZE_MIN_LENGTH ? v / length : glm::vec2(0.0f);
}

float Math::Angle(const glm::vec3& from, const glm::vec3& to) {
    float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denominator < ANGLE_MIN_LENGTH_PRODUCT) return 0.0f;
    float cosine = Clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * RAD2DEG;
}

float Math::SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
    return Angle(from, to) * Sign(glm::dot(axis, glm::cross(from, to)));
}

// ---- rotations -------------------------------------------------------------------------------------

glm::quat Math::AngleAxis(float degrees, const glm::vec3& axis) {
    glm::vec3 unit = NormalizeSafe(axis);
    if (unit == glm::vec3(0.0f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::angleAxis(degrees * DEG2RAD, unit);
}

glm::quat Math::EulerToQuat(const glm::vec3& degrees) {
    return glm::angleAxis(degrees.y * DEG2RAD, WORLD_UP) * glm::angleAxis(degrees.x * DEG2RAD, WORLD_RIGHT) *
           glm::angleAxis(degrees.z * DEG2RAD, WORLD_FORWARD);
}

glm::vec3 Math::QuatToEuler(const glm::quat& q) {
    // Work on the matrix of Ry(b) Rx(a) Rz(c), in double so the poles lose as little as possible:
    //   m12 = -sin a, (m10, m11) = cos a (sin c, cos c), (m02, m22) = cos a (sin b, cos b).
    glm::quat n = glm::normalize(q);
    double w = n.w, x = n.x, y = n.y, z = n.z;
    double m00 = 1.0 - 2.0 * (y * y + z * z);
    double m02 = 2.0 * (x * z + w * y);
    double m10 = 2.0 * (x * y + w * z);
    double m11 = 1.0 - 2.0 * (x * x + z * z);
    double m12 = 2.0 * (y * z - w * x);
    double m20 = 2.0 * (x * z - w * y);
    double m22 = 1.0 - 2.0 * (x * x + y * y);

    double cosPitch = std::sqrt(m10 * m10 + m11 * m11);
    double pitch = std::atan2(-m12, cosPitch);
    if (cosPitch < GIMBAL_COS_PITCH) {
        // At a = +-90 (m00, -m20) = (cos, sin) of b - c or b + c; put all of it in b.
        return {Degrees(pitch), Degrees(std::atan2(-m20, m00)), 0.0f};
    }
    return {Degrees(pitch), Degrees(std::atan2(m02, m22)), Degrees(std::atan2(m10, m11))};
}

glm::quat Math::Slerp(const glm::quat& a, const glm::quat& b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

glm::quat Math::SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t) {
    glm::quat end = b;
    float cosine = glm::dot(a, b);
    if (cosine < 0.0f) {  // q and -q are the same rotation; go the short way
        end = -b;
        cosine = -cosine;
    }
    if (cosine > SLERP_LINEAR_DOT) {
        return glm::normalize(glm::quat(a.w + (end.w - a.w) * t, a.x + (end.x - a.x) * t, a.y + (end.y - a.y) * t,
                                        a.z + (end.z - a.z) * t));
    }
    float arc = std::acos(cosine);
    float sinArc = std::sin(arc);
    float weightA = std::sin((1.0f - t) * arc) / sinArc;
    float weightB = std::sin(t * arc) / sinArc;
    return glm::normalize(a * weightA + end * weightB);
}

glm::quat Math::LookRotation(const glm::vec3& forward, const glm::vec3& upHint) {
    glm::vec3 f = NormalizeSafe(forward);
    if (f == glm::vec3(0.0f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 right = NormalizeSafe(glm::cross(upHint, f));
    if (right == glm::vec3(0.0f)) return FromToRotation(WORLD_FORWARD, f);
    glm::vec3 up = glm::cross(f, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, up, f)));
}

glm::quat Math::FromToRotation(const glm::vec3& from, const glm::vec3& to) {
    glm::vec3 a = NormalizeSafe(from);
    glm::vec3 b = NormalizeSafe(to);
    if (a == glm::vec3(0.0f) || b == glm::vec3(0.0f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    float cosine = glm::dot(a, b);
    glm::vec3 c = glm::cross(a, b);
    float sine = glm::length(c);
    if (cosine < 0.0f && sine < OPPOSITE_SINE) {
        // Half turn: any axis perpendicular to a works; prefer the one nearest world up.
        glm::vec3 axis = WORLD_UP - a * glm::dot(a, WORLD_UP);
        if (glm::length(axis) < 1e-3f) axis = WORLD_RIGHT - a * glm::dot(a, WORLD_RIGHT);
        axis = glm::normalize(axis);
        return glm::quat(0.0f, axis.x, axis.y, axis.z);
    }
    if (sine == 0.0f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // atan2 keeps the angle accurate near 0 and 180 degrees, where acos of the dot product would not.
    return glm::angleAxis(std::atan2(sine, cosine), c / sine);
}

float Math::Angle(const glm::quat& a, const glm::quat& b) {
    // 2 acos(|a . b|) for unit quaternions, evaluated through the chord |a - b| = 2 sin(angle / 4):
    // acos near 1 turns float rounding into a 0.04 degree floor, so equal rotations would not read 0.
    glm::quat p = glm::normalize(a);
    glm::quat q = glm::normalize(b);
    if (glm::dot(p, q) < 0.0f) q = -q;
    glm::quat d(p.w - q.w, p.x - q.x, p.y - q.y, p.z - q.z);
    float halfChord = std::min(0.5f * glm::length(d), 1.0f);
    return 4.0f * std::asin(halfChord) * RAD2DEG;
}

glm::quat Math::RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

}  // namespace zemba
