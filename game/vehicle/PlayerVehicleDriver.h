// The player's driver: full throttle always; the finger's sideways drag from where it went down turns
// the wanted heading away from the car's current forward by a proportional angle, up to the car's
// steering limit, for as long as the finger is held there. Lifting the finger straightens up. The
// battle registry knows the player's car by this component.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/input/InputManager.h"

namespace zemba {

class VehicleController;

class PlayerVehicleDriver : public Component {
public:
    static constexpr float DEAD_ZONE = 0.01f;  // screen widths of drag that still drive straight

    // ---- authored ----
    float sensitivity = 200.0f;  // degrees of steering per screen width of drag

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    glm::vec3 currentHeading() const { return heading; }
    void OnTouchContinue(InputManager::TouchData data);
    void OnTouchEnd(InputManager::TouchData data);

private:
    glm::vec3 heading{0.0f};  // zero until the first touch: the controller keeps the wheels straight
    VehicleController* vehicle = nullptr;
    Ref<InputManager> subscribedTo;
    ListenerId continueListener = 0, endListener = 0;
};

}  // namespace zemba
