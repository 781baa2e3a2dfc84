#include "game/car/WheelVisual.h"

#include "engine/core/GameObject.h"
#include "engine/physics/WheelCollider.h"

namespace zemba {

void WheelVisual::LateUpdate() {
    if (WheelCollider* w = wheel.Get()) {
        glm::vec3 p;
        glm::quat q;
        w->GetWorldPose(p, q);
        transform().SetPositionAndRotation(p, q);
    }
}

}  // namespace zemba
