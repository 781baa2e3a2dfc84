// Keeps a wheel's visual (a tyre mesh beside the wheel collider, not under it) on its collider's pose.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zemba {

class WheelCollider;

class WheelVisual : public Component {
public:
    Ref<WheelCollider> wheel;
    void LateUpdate() override;
};

}  // namespace zemba
