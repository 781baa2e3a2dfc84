// sRGB and linear colour: authored colours are sRGB; lighting and fog mix in linear space.
#pragma once

#include <cmath>

#include <glm/vec4.hpp>

namespace zemba {

class ColorSpace {
public:
    // The standard sRGB transfer function, per channel.
    static float GammaToLinear(float c) {
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    }
    static float LinearToGamma(float c) {
        return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    }
    // r, g and b converted; alpha unchanged.
    static glm::vec4 ToLinear(glm::vec4 c) { return {GammaToLinear(c.r), GammaToLinear(c.g), GammaToLinear(c.b), c.a}; }
    static glm::vec4 ToGamma(glm::vec4 c) { return {LinearToGamma(c.r), LinearToGamma(c.g), LinearToGamma(c.b), c.a}; }
};

}  // namespace zemba
