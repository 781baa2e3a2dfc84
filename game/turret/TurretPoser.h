// One turret model: a base that turns about its parent's vertical axis (yaw) and a body under it that
// tilts (pitch), both eased toward the aim point, and the muzzle that shots leave from. The poser says
// when the base has come close enough to its aim for the turret to fire; the body's pitch plays no part
// in that, so a turret fires while it is still tilting.
//
// The model's looks are not the poser's business: base and body are plain transforms that any visual
// (placeholder boxes, voxel meshes) hangs under; TurretRig builds them from data.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/framework/Blendable.h"
#include "game/vehicle/CarParts.h"

namespace zemba {

class TurretPoser : public Component {
public:
    // The base may fire once it is within this many degrees of the yaw it is easing toward.
    static constexpr float FIRE_ANGLE = 10.0f;

    TurretType type = TurretType::MachineGun;
    Ref<Transform> muzzle;       // where shots start, with their initial rotation
    Ref<Transform> turretBase;   // child of the poser's object: turns about the vertical
    Ref<Transform> turretBody;   // descendant of the base: tilts
    BlendableQuaternion baseRotation;  // authored smoothing; local rotation of the base
    BlendableQuaternion bodyRotation;  // authored smoothing; local rotation of the body

    // Sets the yaw and pitch the poser eases toward so that it faces `worldPosition`.
    void LookAt(glm::vec3 worldPosition);
    bool LookingAtTarget() const;
    // Eases back to rest.
    void ResetPose();

    void Update() override;
};

}  // namespace zemba
