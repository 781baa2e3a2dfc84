// The follow camera: it hangs behind and above its target at a fixed angle and distance measured from
// the target's heading. The followed point (one unit above the target) eases with `smoothness`; the
// heading eases more slowly (rate 3 per second), so a car's quick turns swing the view gently.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Ref.h"
#include "game/framework/MonoSingleton.h"

namespace zemba {

class OrbitCamTarget;

class OrbitCamController : public MonoSingleton<OrbitCamController> {
public:
    static constexpr float HEADING_RATE = 3.0f;  // per second

    // ---- authored ----
    float horizontal = 180.0f;  // degrees of yaw from the target's heading (180 = behind)
    float vertical = 25.0f;     // degrees above the horizontal plane
    float zoom = 10.0f;         // distance from the followed point
    float smoothness = 5.0f;    // per second

    glm::vec3 delayedTargetPos{0.0f};
    glm::vec3 lastForward{0.0f, 0.0f, 1.0f};

    // Follows that object from now on; the followed point snaps to it at once.
    void SetTarget(OrbitCamTarget* camTarget);
    Transform* target() const { return targetRef.Get(); }

    void LateUpdate() override;

private:
    Ref<Transform> targetRef;
};

}  // namespace zemba
