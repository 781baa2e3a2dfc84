/*
 * Flattens the camera's axes onto the ground and weights them by the stick.
 */
#include "game/framework/CameraManager.h"

#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"

namespace zemba {

glm::vec3 CameraManager::ConvertToCameraRelativeInput(glm::vec2 input) const {
    Camera* cam = mainCam.Get();
    if (!cam) return glm::vec3(0.0f);
    glm::vec3 f = cam->transform().forward();
    glm::vec3 r = cam->transform().right();
    f.y = 0.0f;
    r.y = 0.0f;
    // Normalizing after flattening keeps camera pitch from shortening the result: input (0, 0.5)
    // still gives length 0.5.
    f = Math::NormalizeSafe(f);
    r = Math::NormalizeSafe(r);
    return f * input.y + r * input.x;
}

}  // namespace zemba
