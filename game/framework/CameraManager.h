// Gives everyone the main camera (every world-to-screen conversion goes through it) and turns stick
// input into ground directions relative to the camera.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Ref.h"
#include "game/framework/MonoSingleton.h"

namespace zemba {

class Camera;

class CameraManager : public MonoSingleton<CameraManager> {
public:
    Ref<Camera> mainCam;        // authored
    Ref<Component> gameCam;     // authored: the rig's virtual camera; the game's code does not read it

    // Up moves along the ground away from the camera, right to the camera's right. A camera looking
    // straight down has no horizontal forward, so the vertical axis then maps to zero.
    glm::vec3 ConvertToCameraRelativeInput(glm::vec2 input) const;
};

}  // namespace zemba
