// The test arena as a scene for headless runs: the arena, a started level and a few test cars driven
// round circles by a scripted driver. The app can register it under any build index; tests do.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace zemba {

class VehicleController;

// Drives the car it sits on round a circle at a cruising speed, as a driver would: it only sets the
// controller's targets, once a frame.
class TestCircleDriver : public Component {
public:
    glm::vec3 centre{0.0f};
    float radius = 20.0f;
    float cruiseSpeed = 12.0f;

    void Awake() override;
    void Update() override;

private:
    VehicleController* controller = nullptr;
};

inline constexpr const char* TEST_ARENA_SCENE = "PhysicsTestArena";

// Registers the scene: `cars` test cars (at most 8) on circles clear of the ramp and the curb.
void RegisterTestArenaScene(int buildIndex, int cars = 4);

}  // namespace zemba
