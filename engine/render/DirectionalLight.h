// The scene's sun: a directional light shining along its transform's +z. The GL back end lights every
// toon material with the first active one (the game has one per scene); with none, a default sun from
// above and behind the camera.
#pragma once

#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace zemba {

class DirectionalLight : public Clonable<DirectionalLight> {
public:
    glm::vec4 color{1.0f, 0.97f, 0.92f, 1.0f};
    float intensity = 1.0f;

    static DirectionalLight* main();  // the first enabled light, or null

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace zemba
