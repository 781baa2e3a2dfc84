// The turret's range drawn as a circle on the ground under the car. The circle is taken off the car when
// it is created, so it neither turns nor tilts with it; it follows the car across the ground, scaled to
// the turret's sensor radius, and shows only while this component's object does (a wreck's turret is
// hidden, and its circle with it). It goes when this component goes.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zemba {

class TurretController;

class TurretArea : public Component {
public:
    static constexpr float PROBE_HEIGHT = 1.0f;    // the ground ray starts this far above the object
    static constexpr float PROBE_LENGTH = 10.0f;
    static constexpr float GROUND_LIFT = 0.05f;    // the circle floats this far above the ground

    std::uint32_t alignMask = 0;   // the ground
    Ref<Transform> circle;         // a unit circle graphic; detached from its parent at creation
    Ref<TurretController> turret;  // among the ancestors

    void Awake() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ShowCircle(bool shown);
};

}  // namespace zemba
