/*
 * Turns the target's motion into a camera pose: SetTarget stores the target and the point to
 * follow, and LateUpdate eases that point and the remembered heading before placing the camera.
 * Without a live target the camera stays where it last was.
 */
#include "game/battle/OrbitCamController.h"

#include <glm/geometric.hpp>

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "game/battle/OrbitCamTarget.h"
#include "game/framework/ZembaUtilities.h"

namespace zemba {

void OrbitCamTarget::Start() {
    if (OrbitCamController* cam = OrbitCamController::instance()) cam->SetTarget(this);
}

void OrbitCamController::SetTarget(OrbitCamTarget* camTarget) {
    if (!camTarget) {
        targetRef.Reset();
        return;
    }
    targetRef = &camTarget->transform();
    delayedTargetPos = camTarget->transform().position() + Math::WORLD_UP;
}

void OrbitCamController::LateUpdate() {
    Transform* t = targetRef.Get();
    if (!t || IsStray()) return;
    const float dt = Time::deltaTime();
    delayedTargetPos = ZembaUtilities::Decay(delayedTargetPos, t->position() + Math::WORLD_UP, smoothness, dt);

    glm::vec3 f = t->forward();
    // Dropping the height keeps a car's pitch on a slope from tilting the orbit.
    f.y = 0.0f;
    f = Math::NormalizeSafe(f);
    const glm::vec3 h = Math::NormalizeSafe(ZembaUtilities::Decay(lastForward, f, HEADING_RATE, dt));
    lastForward = h;

    const glm::vec3 p = Math::AngleAxis(horizontal, Math::WORLD_UP) * h;
    // With a heading of +Z and the default 180, 25 and 10, p is -Z and the offset about (0, 4.2,
    // -9.1).
    const glm::vec3 offset = Math::AngleAxis(vertical, glm::cross(p, Math::WORLD_UP)) * p * zoom;
    transform().SetPosition(delayedTargetPos + offset);
    // At zero zoom the camera sits on the followed point, which leaves no direction to look in.
    if (glm::length(offset) > 1e-5f) transform().LookAt(delayedTargetPos);
}

}  // namespace zemba
