// Feeds an animation's "Motion" parameter from how fast the object moves, smoothed, 0 (still) to 1
// (at `maxSpeed` or faster).
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/framework/Blendable.h"

namespace zemba {

class Animator;
class Transform;

class BlendedMovementAnimator : public Component {
public:
    static constexpr const char* motionKey = "Motion";

    float maxSpeed = 1.0f;  // authored, units per second; kept at 0.1 or more
    bool useLocalPosition = false;
    bool discardVerticalMovement = false;
    BlendableFloat motion;

    BlendedMovementAnimator() { motion.smoothing = 10.0f; }

    void Awake() override;
    void LateUpdate() override;

private:
    glm::vec3 CurrentPosition() const;
    Ref<Animator> animator;
    Ref<Transform> previousParent;  // a pooled object outlives the parents it is lent to
    glm::vec3 lastPos{0.0f};
};

}  // namespace zemba
