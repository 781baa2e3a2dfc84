/*
 * Turns touch events into a wanted heading and hands it to the car's controller each frame with
 * full throttle. The touch callbacks write heading and Update only reads it, so the last value
 * holds between events.
 */
#include "game/vehicle/PlayerVehicleDriver.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "game/vehicle/VehicleController.h"

namespace zemba {

void PlayerVehicleDriver::Awake() { vehicle = GetComponent<VehicleController>(); }

void PlayerVehicleDriver::Start() {
    InputManager* input = InputManager::instance();
    // With no input manager nothing is subscribed, and the empty subscribedTo tells OnDestroy
    // there is nothing to remove.
    if (!input) return;
    subscribedTo = input;
    continueListener = input->TouchContinueEvent.Add(this, &PlayerVehicleDriver::OnTouchContinue);
    endListener = input->TouchEndEvent.Add(this, &PlayerVehicleDriver::OnTouchEnd);
}

void PlayerVehicleDriver::OnDestroy() {
    if (InputManager* input = subscribedTo.Get()) {
        input->TouchContinueEvent.Remove(continueListener);
        input->TouchEndEvent.Remove(endListener);
    }
}

void PlayerVehicleDriver::Update() {
    if (!vehicle) return;
    vehicle->SetTargetThrottle(1.0f);
    vehicle->SetTargetHeading(heading);
}

void PlayerVehicleDriver::OnTouchContinue(InputManager::TouchData data) {
    glm::vec3 f = transform().forward();
    f.y = 0.0f;
    heading = Math::NormalizeSafe(f);
    if (std::fabs(data.absoluteDelta.x) < DEAD_ZONE) return;
    const float limit = vehicle ? vehicle->maxSteeringAngle : 0.0f;
    // At sensitivity 200, a drag of 0.1 asks for 20 degrees; 0.3 asks for 60 and is cut to the
    // car's limit.
    const float angle = Math::Clamp(data.absoluteDelta.x * sensitivity, -limit, limit);
    // The turn starts from the car's present forward, not the previous heading, so angles do not
    // pile up from one event to the next.
    heading = Math::AngleAxis(angle, Math::WORLD_UP) * heading;
}

void PlayerVehicleDriver::OnTouchEnd(InputManager::TouchData) { heading = transform().forward(); }

}  // namespace zemba
