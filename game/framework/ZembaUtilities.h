// The one smoothing rule everything on screen shares: frame-rate independent exponential decay toward a
// target, with a snap once the value is approximately there. Plus the arc used for thrown objects.
#pragma once

#include <glm/vec3.hpp>

namespace zemba {

class ZembaUtilities {
public:
    // from + (to - from) * (1 - e^(-lambda * dt)), or exactly `to` once approximately equal.
    static float Decay(float from, float to, float lambda, float dt);
    static glm::vec3 Decay(glm::vec3 from, glm::vec3 to, float lambda, float dt);  // per component

    // A straight line from start to end (t clamped) lifted by 2 * height * t * (1 - t), unclamped t:
    // the lift peaks at height / 2 halfway.
    static glm::vec3 ParabolicLerp(glm::vec3 start, glm::vec3 end, float height, float t);
};

}  // namespace zemba
