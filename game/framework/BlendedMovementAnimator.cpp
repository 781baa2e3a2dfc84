#include "game/framework/BlendedMovementAnimator.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/Animator.h"

namespace zemba {

glm::vec3 BlendedMovementAnimator::CurrentPosition() const {
    return useLocalPosition ? transform().localPosition() : transform().position();
}

void BlendedMovementAnimator::Awake() {
    animator = GetComponentInChildren<Animator>(true);
    motion.currentValue = 0.0f;
    motion.targetValue = 0.0f;
    lastPos = CurrentPosition();
    previousParent = transform().parent();
}

void BlendedMovementAnimator::LateUpdate() {
    glm::vec3 p = CurrentPosition();
    Transform* parent = transform().parent();
    if (useLocalPosition && previousParent.Id() != Ref<Transform>(parent).Id()) {
        // Carry the last position into the new parent's space, so a re-parent is not read as motion.
        // When the old parent is gone, so is the space lastPos was measured in: start afresh.
        Transform* old = previousParent.Get();
        if (old || !previousParent.Id()) {
            glm::vec3 world = old ? old->TransformPoint(lastPos) : lastPos;
            lastPos = parent ? parent->InverseTransformPoint(world) : world;
        } else {
            lastPos = p;
        }
        previousParent = parent;
    }
    glm::vec3 d = lastPos - p;
    if (discardVerticalMovement) d.y = 0.0f;
    float speed = glm::length(d) / std::max(Time::deltaTime(), 0.001f);
    motion.targetValue = std::clamp(speed / std::max(maxSpeed, 0.1f), 0.0f, 1.0f);
    motion.Blend(1.0f);
    if (Animator* a = animator.Get()) a->SetFloat(motionKey, motion.currentValue);
    lastPos = p;
}

}  // namespace zemba
