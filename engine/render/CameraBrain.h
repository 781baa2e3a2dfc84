// The camera brain: sits beside the main Camera and, every LateUpdate, puts that camera where the live
// virtual camera is (position, rotation, field of view). When the live camera changes it blends from
// wherever the real camera is at that moment, so a switch in the middle of a blend turns smoothly
// instead of jumping back to a shot it never reached. The first live camera a brain sees is cut to.
// While no virtual camera is live the camera stays where it was left.
//
// The brain reads the virtual cameras' poses in its own LateUpdate: a component that moves a virtual
// camera in LateUpdate should be created before the brain, or the view trails it by one frame.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"

namespace zemba {

class Camera;
class VirtualCamera;

struct CameraBlendDefinition {
    enum class Style { Cut, Linear, EaseInOut };
    Style style = Style::EaseInOut;
    float time = 1.0f;  // seconds; 0 or less cuts
};

class CameraBrain : public Component {
public:
    // ---- authored ----
    CameraBlendDefinition defaultBlend;
    bool ignoreTimeScale = false;  // blend on real time (keeps going while the game is frozen)

    VirtualCamera* activeVirtualCamera() const { return live.Get(); }
    bool isBlending() const { return blending; }

    void Awake() override;
    void LateUpdate() override;

private:
    struct Pose {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        float fieldOfView = 60.0f;
    };
    Pose CurrentPose() const;
    void Apply(const Pose& pose);

    Camera* camera = nullptr;  // on this object
    Ref<VirtualCamera> live;
    bool hadLive = false;
    bool blending = false;
    Pose from;
    float elapsed = 0.0f;
};

}  // namespace zemba
