/*
 * Moves values toward a target by exponential decay, and points along a lifted line.
 */
#include "game/framework/ZembaUtilities.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Math.h"

namespace zemba {

// With from 0, to 10 and lambda * dt = 0.5, k is about 0.39 and the result about 3.9. The clamp
// keeps a negative dt from moving away from the target.
float ZembaUtilities::Decay(float from, float to, float lambda, float dt) {
    if (Math::Approximately(from, to)) return to;
    float k = std::clamp(1.0f - std::exp(-lambda * dt), 0.0f, 1.0f);
    return from + (to - from) * k;
}

glm::vec3 ZembaUtilities::Decay(glm::vec3 from, glm::vec3 to, float lambda, float dt) {
    return {Decay(from.x, to.x, lambda, dt), Decay(from.y, to.y, lambda, dt), Decay(from.z, to.z, lambda, dt)};
}

glm::vec3 ZembaUtilities::ParabolicLerp(glm::vec3 start, glm::vec3 end, float height, float t) {
    float a = std::clamp(t, 0.0f, 1.0f);
    glm::vec3 p = start + (end - start) * a;
    p.y += 2.0f * height * t * (1.0f - t);
    return p;
}

}  // namespace zemba
