// Virtual cameras: poses and lenses that the main camera can take over. A virtual camera is only data
// (its transform is where the view would be, fieldOfView its lens); the CameraBrain on the main camera
// moves the real camera to the live one, which is the highest-priority virtual camera among the
// active and enabled ones. Equal priorities go to the one enabled last, so a newly shown shot wins a
// tie against one that has been there all along. Game code switches shots by changing priorities.
#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace zemba {

class VirtualCamera : public Clonable<VirtualCamera> {
public:
    // ---- authored ----
    int priority = 10;
    float fieldOfView = 60.0f;  // vertical, degrees

    // The camera the brains follow now, or null when no virtual camera is active and enabled.
    static VirtualCamera* Live();
    // Every enabled virtual camera, in the order they were enabled.
    static const std::vector<VirtualCamera*>& enabledCameras();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace zemba
