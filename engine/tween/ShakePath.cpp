/*
 * Builds a zig-zag of offsets around zero from a seeded random state and interpolates along it.
 * Build does the random work once, filling the list of turning points; Sample then only reads that
 * list, so it can be called for any fraction in any order. Sampling before a Build gives zero.
 */
#include "engine/tween/ShakePath.h"

#include "engine/random/Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace zemba {
namespace {

// Keeps the top 24 bits, as many as a float's significand holds, and divides by 2^24. The largest
// result is 16777215/16777216, still below 1.
float Unit(std::uint64_t& state) {  // [0, 1)
    return static_cast<float>(SplitMix64(state) >> 40) * (1.0f / 16777216.0f);
}

float Range(std::uint64_t& state, float lo, float hi) { return lo + (hi - lo) * Unit(state); }

constexpr float DEG_TO_RAD = std::numbers::pi_v<float> / 180.0f;

// Expects a unit vector. The helper axis is switched when v lies close to x, since the cross
// product of parallel vectors is zero and cannot be normalized.
glm::vec3 AnyPerpendicular(glm::vec3 v) {
    const glm::vec3 helper = std::fabs(v.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    return glm::normalize(glm::cross(v, helper));
}

}  // namespace

void ShakePath::Build(int dimensions, glm::vec3 strength, const ShakeParams& params, std::uint64_t& randomState) {
    // Vibrato 10 over 0.5 s gives 5 legs. A non-finite product is caught before the cast to int
    // and gives 2.
    const double wanted = std::round(static_cast<double>(params.vibrato) * static_cast<double>(params.duration));
    // A cap keeps an absurd authored vibrato from eating memory; far beyond what reads as a shake.
    const int legs = std::isfinite(wanted) ? static_cast<int>(std::clamp(wanted, 2.0, 10000.0)) : 2;
    const float degrees = std::isfinite(params.randomness) ? std::clamp(params.randomness, 0.0f, 180.0f) : 0.0f;
    const float turn = degrees * DEG_TO_RAD;

    // The loops below fill points 1 to legs - 1, so the first and last keep this zero.
    points.assign(static_cast<std::size_t>(legs) + 1, glm::vec3(0.0f));
    if (dimensions == 2) {
        float angle = Range(randomState, 0.0f, 360.0f) * DEG_TO_RAD;
        for (int k = 1; k < legs; ++k) {
            // With 10 legs the factor falls from 0.9 at k = 1 to 0.1 at k = 9.
            const float fade = params.fadeOut ? static_cast<float>(legs - k) / static_cast<float>(legs) : 1.0f;
            points[static_cast<std::size_t>(k)] =
                glm::vec3(std::cos(angle) * strength.x, std::sin(angle) * strength.y, 0.0f) * fade;
            angle += std::numbers::pi_v<float> + Range(randomState, -turn, turn);
        }
        return;
    }
    // Uniform direction on the sphere to begin with, then each leg heads roughly back the way it came,
    // tilted by up to `randomness` about a random axis across it.
    const float z = Range(randomState, -1.0f, 1.0f);
    const float phi = Range(randomState, 0.0f, 2.0f * std::numbers::pi_v<float>);
    // Radius of the unit sphere's circle at height z; an even z and an even angle spread
    // directions evenly over the sphere.
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    glm::vec3 dir(r * std::cos(phi), r * std::sin(phi), z);
    for (int k = 1; k < legs; ++k) {
        const float fade = params.fadeOut ? static_cast<float>(legs - k) / static_cast<float>(legs) : 1.0f;
        points[static_cast<std::size_t>(k)] = dir * strength * fade;
        const glm::vec3 back = -dir;
        const glm::quat roll = glm::angleAxis(Range(randomState, 0.0f, 2.0f * std::numbers::pi_v<float>), back);
        const glm::vec3 axis = roll * AnyPerpendicular(back);
        // Renormalized so rounding errors do not build up over thousands of legs.
        dir = glm::normalize(glm::angleAxis(Range(randomState, -turn, turn), axis) * back);
    }
}

glm::vec3 ShakePath::Sample(float f) const {
    if (points.size() < 2) return glm::vec3(0.0f);
    const auto legs = static_cast<int>(points.size()) - 1;
    const float x = std::clamp(f, 0.0f, 1.0f) * static_cast<float>(legs);
    // At f = 1, x equals legs; the min keeps k + 1 inside the list and local becomes 1, the last
    // point. With 10 legs, f = 0.25 gives k = 2 and local = 0.5.
    const int k = std::min(static_cast<int>(x), legs - 1);
    const float local = x - static_cast<float>(k);
    const glm::vec3& a = points[static_cast<std::size_t>(k)];
    const glm::vec3& b = points[static_cast<std::size_t>(k) + 1];
    return a * (1.0f - local) + b * local;
}

}  // namespace zemba
