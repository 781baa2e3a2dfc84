/*
 * Drives the real camera from the live virtual one, directly or through a timed blend. A change of
 * live camera stores the current pose as the start, and each blend frame mixes from it towards a
 * freshly read target, so a moving shot is still followed.
 */
#include "engine/render/CameraBrain.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"

namespace zemba {

void CameraBrain::Awake() { camera = GetComponent<Camera>(); }

CameraBrain::Pose CameraBrain::CurrentPose() const {
    return {transform().position(), transform().rotation(), camera ? camera->fieldOfView : 60.0f};
}

void CameraBrain::Apply(const Pose& pose) {
    transform().SetPositionAndRotation(pose.position, pose.rotation);
    if (camera) camera->fieldOfView = pose.fieldOfView;
}

void CameraBrain::LateUpdate() {
    VirtualCamera* next = VirtualCamera::Live();
    if (!next) {
        // hadLive stays set, so a camera that goes live after a gap is blended to, not cut to.
        live.Reset();
        blending = false;
        return;
    }
    if (next != live.Get()) {
        // The negated comparison makes a NaN time cut as well.
        const bool cut = !hadLive || defaultBlend.style == CameraBlendDefinition::Style::Cut || !(defaultBlend.time > 0.0f);
        blending = !cut;
        from = CurrentPose();
        elapsed = 0.0f;
        live = next;
        hadLive = true;
    }
    const Pose target{next->transform().position(), next->transform().rotation(), next->fieldOfView};
    if (!blending) {
        Apply(target);
        return;
    }
    elapsed += ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    // With a time of 2 s, 0.5 s elapsed gives t = 0.25; the switching frame already adds its own
    // delta.
    const float t = elapsed / defaultBlend.time;
    if (t >= 1.0f) {
        blending = false;
        Apply(target);
        return;
    }
    const float k = defaultBlend.style == CameraBlendDefinition::Style::Linear ? t : Evaluate(Ease::InOutCubic, t);
    Apply({glm::mix(from.position, target.position, k), Math::Slerp(from.rotation, target.rotation, k),
           from.fieldOfView + (target.fieldOfView - from.fieldOfView) * k});
}

}  // namespace zemba
