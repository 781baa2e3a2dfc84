// The wreck's skeleton: a part of the car with a rigid body of its own, kinematic while attached. When
// the car is destroyed it is set free at the scene root and thrown up, spinning; when the car respawns
// it is put back under its old parent and eases home to its old local pose over RETURN_DURATION.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zemba {

class Rigidbody;
class Transform;
class VehicleUnit;

class CarSkeletonEjector : public Component {
public:
    static constexpr glm::vec3 EJECT_ACCELERATION{0.0f, 500.0f, 0.0f};  // for one physics step
    static constexpr float EJECT_SPIN = 1500.0f;  // largest angular acceleration, for one physics step
    static constexpr float RETURN_DURATION = 1.0f;

    Rigidbody* rigidbody() const { return rb; }
    VehicleUnit* unit() const { return vehicleUnit.Get(); }
    Transform* originalParent() const { return parentAtCreation.Get(); }

    void Awake() override;
    void OnDestroy() override;

private:
    void OnDestroyed(VehicleUnit* destroyed);
    void OnRespawned(VehicleUnit* respawned);

    Rigidbody* rb = nullptr;
    Ref<VehicleUnit> vehicleUnit;  // an ancestor: the skeleton leaves its tree while the car is a wreck
    Ref<Transform> parentAtCreation;
    glm::vec3 localPos{0.0f};
    glm::quat localRot{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace zemba
