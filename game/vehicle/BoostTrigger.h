// A boost pad: every car that drives onto its trigger volume gets one forward kick
// (VehicleController::Boost), and only one until it has been farther than forgetDistance from the
// pad's centre, measured on the ground (x and z). A car touching the pad with several colliders is
// kicked once.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collision.h"

namespace zemba {

class AudioSource;
class VehicleController;

class BoostTrigger : public Component, public ITriggerHandler {
public:
    // Cars remembered at once without the list growing (more still work; the list then grows once).
    static constexpr std::size_t EXPECTED_VEHICLES = 16;

    // ---- authored ----
    float boost = 600.0f;          // passed to VehicleController::Boost
    float forgetDistance = 4.0f;   // world units, horizontal
    AudioSource* boostSound = nullptr;  // on the pad or a child; played at every kick, optional

    // Boosted and not yet far enough away.
    const std::vector<Ref<VehicleController>>& boostedVehicles() const { return boosted; }

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

private:
    std::vector<Ref<VehicleController>> boosted;
};

}  // namespace zemba
