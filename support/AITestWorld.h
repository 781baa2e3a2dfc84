// Computer drivers in the test arena, for tests, benchmarks and headless runs: the physics test world
// plus what the drivers lean on (the battle registry, flee points under one parent, the brains and
// obstacle layers of content/data/ai_configs.json). AI cars are test cars built with a computer driver
// and configured as the arena set-up configures an opponent.
#pragma once

#include <optional>

#include <glm/vec3.hpp>

#include "engine/core/Ref.h"
#include "game/vehicle/AIConfigDatabaseSO.h"
#include "support/PhysicsTestWorld.h"

namespace zemba {

class AIVehicleDriver;
class BattleElementsManager;
class Transform;

struct AITestCar {
    Car car;
    Ref<AIVehicleDriver> driver;
};

class AITestWorld {
public:
    // The level starts at once unless told otherwise (a car then stands, whatever its driver says).
    explicit AITestWorld(bool startLevel = true);

    // A flee point at (x, z) on the ground.
    Transform* AddFleePoint(float x, float z);
    // An AI car standing at (x, z), facing yaw degrees (0: +z, 90: +x), with brain `aiBrainIndex` of
    // the content database, or `brain` instead when given.
    AITestCar SpawnAICar(float x, float z, float yawDegrees, int aiBrainIndex = 0,
                         const std::optional<AIConfigSO>& brain = std::nullopt);
    // A car without a working driver: it stands where it is put. The player's car when `player` (its
    // player driver is switched off, so no touch can move it).
    Car SpawnParkedCar(float x, float z, float yawDegrees, bool player);
    void Step(int frames = 1) { physics.Step(frames); }

    PhysicsTestWorld physics;  // first: everything below lives in its world
    AIConfigDatabaseSO brains;
    Ref<BattleElementsManager> registry;
    Ref<Transform> fleePoints;
};

}  // namespace zemba
