#include "game/turret/TurretPoser.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace zemba {

namespace {

// `worldPosition` in the space of `part`'s parent, relative to the part's own origin there.
glm::vec3 FromPart(const Transform& part, glm::vec3 worldPosition) {
    const Transform* parent = part.parent();
    const glm::vec3 local = parent ? parent->InverseTransformPoint(worldPosition) : worldPosition;
    return local - part.localPosition();
}

constexpr float DEGENERATE = 1e-5f;

}  // namespace

void TurretPoser::LookAt(glm::vec3 worldPosition) {
    // A point straight above or below (no horizontal offset) keeps the aim the part already had.
    if (const Transform* base = turretBase.Get()) {
        const glm::vec3 p = FromPart(*base, worldPosition);
        const glm::vec3 flat{p.x, 0.0f, p.z};
        if (glm::length(flat) > DEGENERATE) baseRotation.targetValue = Math::LookRotation(flat, Math::WORLD_UP);
    }
    if (const Transform* body = turretBody.Get()) {
        // Pure pitch in the base's frame: the horizontal distance, not the base-relative z, so a body
        // whose base is still swinging round never turns over backwards toward a target behind it.
        const glm::vec3 q = FromPart(*body, worldPosition);
        const glm::vec3 pitch{0.0f, q.y, std::sqrt(q.x * q.x + q.z * q.z)};
        if (glm::length(pitch) > DEGENERATE) bodyRotation.targetValue = Math::LookRotation(pitch, Math::WORLD_UP);
    }
}

bool TurretPoser::LookingAtTarget() const {
    const float d = std::min(std::abs(glm::dot(baseRotation.currentValue, baseRotation.targetValue)), 1.0f);
    if (d > 0.999999f) return true;
    return 2.0f * std::acos(d) * Math::RAD2DEG < FIRE_ANGLE;
}

void TurretPoser::ResetPose() {
    baseRotation.targetValue = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    bodyRotation.targetValue = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

void TurretPoser::Update() {
    baseRotation.Blend();
    bodyRotation.Blend();
    if (Transform* base = turretBase.Get()) base->SetLocalRotation(baseRotation.currentValue);
    if (Transform* body = turretBody.Get()) body->SetLocalRotation(bodyRotation.currentValue);
}

}  // namespace zemba
