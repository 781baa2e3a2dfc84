// One small fixture for physics tests, benchmarks and headless runs: a world with the authored
// collision matrix, a started level (so car controllers obey their targets), the test arena and the
// test car's tuning. Step it with fixed 0.02 s frames, as a run with --fixed-dt 0.02 does.
#pragma once

#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "game/vehicle/VehicleTuning.h"
#include "support/TestArena.h"
#include "support/TestCar.h"

namespace zemba {

class GameManager;

// What the test arena scene and the fixture both stand on, built in the current world.
struct TestArenaSetUp {
    VehicleTuning tuning;
    TestArena arena;
    Ref<GameManager> game;
};
// The authored collision matrix and test car tuning, a game manager (its level started when asked)
// and the test arena.
TestArenaSetUp SetUpTestArena(bool startLevel);

class PhysicsTestWorld {
public:
    static constexpr double FIXED_DT = 0.02;

    explicit PhysicsTestWorld(bool startLevel = true);

    // A test car standing on the arena's ground at (x, z), facing yaw degrees (0: +z, 90: +x).
    Car SpawnCar(float x, float z, float yawDegrees = 0.0f, CarDriver driver = CarDriver::None);
    void Step(int frames = 1) { world.RunFrames(frames, FIXED_DT); }

    // Paths inside content/.
    static std::string ContentPath(std::string_view relative);
    // A heading that keeps a car on a circle of `radius` around `centre` (clockwise seen from above):
    // along the circle, leaning in or out by how far the car is off it.
    static glm::vec3 CircleHeading(glm::vec3 position, glm::vec3 centre, float radius);

    World world;  // first: everything below lives in it
    VehicleTuning tuning;
    TestArena arena;
    Ref<GameManager> game;
};

}  // namespace zemba
