// The camera every HUD piece converts world positions to the screen with: the scene's
// CameraManager's main camera, or the engine's main camera in a scene without a CameraManager.
#pragma once

#include "engine/render/Camera.h"
#include "game/framework/CameraManager.h"

namespace zemba {

inline Camera* HudCamera() {
    if (CameraManager* manager = CameraManager::instance())
        if (Camera* cam = manager->mainCam.Get()) return cam;
    return Camera::main();
}

}  // namespace zemba
