// The test arena as a scene for headless runs: the arena, a started level and a few test cars driven
// round circles by a scripted driver. The app can register it under any build index; tests do. The
// circles (radius 20, centres 50 apart) keep clear of the ramp and the curb and of each other.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "game/car/CarAssembly.h"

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
inline constexpr int TEST_ARENA_LANES = 8;
inline constexpr float TEST_ARENA_CIRCLE_RADIUS = 20.0f;

// The centre of circle `lane` (0..7): two rows of four.
glm::vec3 CircleCentre(int lane);
// A test car on circle `lane`, facing along it, with a TestCircleDriver.
Car SpawnCircleCar(const VehicleTuning& tuning, int lane);

// Registers the scene: `cars` test cars (at most TEST_ARENA_LANES) on their circles.
void RegisterTestArenaScene(int buildIndex, int cars = 4);

}  // namespace zemba
