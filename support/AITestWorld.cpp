/*
 * Builds the battle registry and the flee point parent on top of the physics world, then spawns
 * cars through that world and adjusts their drivers afterwards.
 */
#include "support/AITestWorld.h"

#include "engine/core/GameObject.h"
#include "game/vehicle/AIVehicleDriver.h"
#include "game/vehicle/BattleElementsManager.h"
#include "game/vehicle/PlayerVehicleDriver.h"

namespace zemba {

AITestWorld::AITestWorld(bool startLevel) : physics(startLevel), brains(AIConfigDatabaseSO::Load()) {
    registry = GameObject::Create("Battle")->AddComponent<BattleElementsManager>();
    fleePoints = &GameObject::Create("Flee Points")->transform();
    registry->fleePointsParent = fleePoints;
}

Transform* AITestWorld::AddFleePoint(float x, float z) {
    GameObject* point = GameObject::Create("Flee Point", fleePoints.Get());
    point->transform().SetPosition({x, 0.0f, z});
    return &point->transform();
}

AITestCar AITestWorld::SpawnAICar(float x, float z, float yawDegrees, int aiBrainIndex,
                                  const std::optional<AIConfigSO>& brain) {
    AITestCar out;
    out.car = physics.SpawnCar(x, z, yawDegrees, CarDriver::Computer);
    out.driver = out.car.root->GetComponent<AIVehicleDriver>();
    brains.ConfigureDriver(*out.driver, aiBrainIndex);
    // Comes after ConfigureDriver so that the given brain wins; it replaces aiConfig alone, and
    // anything else set from the index stays.
    if (brain) out.driver->aiConfig = *brain;
    return out;
}

Car AITestWorld::SpawnParkedCar(float x, float z, float yawDegrees, bool player) {
    Car car = physics.SpawnCar(x, z, yawDegrees, player ? CarDriver::Player : CarDriver::None);
    // Built with the player's driver and then disabled, rather than built without one, so the car
    // still carries that component.
    if (player) car.root->GetComponent<PlayerVehicleDriver>()->SetEnabled(false);
    return car;
}

}  // namespace zemba
