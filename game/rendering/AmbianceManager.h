// The scene's lighting mood as global shader values that every toon material, the sky and the floor
// read: shadow and shade tones, horizon and sky colours, and linear and height fog. Published on
// creation and again by whoever changes a value (the meteor shower darkens shadeColor). The values are
// process-wide, so a scene without an AmbianceManager keeps the previous scene's.
#pragma once

#include <glm/vec4.hpp>

#include "game/framework/MonoSingleton.h"

namespace zemba {

class AmbianceManager : public MonoSingleton<AmbianceManager> {
public:
    // ---- authored (colours in sRGB) ----
    glm::vec4 shadowColor{0.45f, 0.42f, 0.62f, 1.0f};
    glm::vec4 shadeColor{0.66f, 0.66f, 0.82f, 1.0f};
    glm::vec4 horizonColor{0.93f, 0.86f, 0.80f, 1.0f};
    glm::vec4 skyColor{0.45f, 0.66f, 0.92f, 1.0f};
    float horizonLength = 0.5f;
    float horizonShift = 0.0f;
    glm::vec4 fogColor{0.86f, 0.84f, 0.86f, 1.0f};
    float linearFogStart = 100.0f;
    float linearFogDepth = 100.0f;
    float linearFogBlend = 1.0f;
    float verticalFogStart = -1.0f;
    float verticalFogDepth = 10.0f;
    float verticalFogBlend = 1.0f;

    void Awake() override;
    // Publishes all thirteen values; horizon, sky and fog colours go out in linear space, the horizon
    // shift negated, and the shade colour last.
    void ApplyParams();
};

}  // namespace zemba
