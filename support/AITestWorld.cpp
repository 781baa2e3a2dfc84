#include "support/AITestWorld.h"

#include "engine/core/GameObject.h"
#include "game/battle/BattleElementsManager.h"
#include "game/vehicle/AIVehicleDriver.h"
#include "game/vehicle/PlayerVehicleDriver.h"

namespace zemba {

AITestWorld::AITestWorld(bool startLevel) : physics(startLevel), brains(AIConfigDatabaseSO::LoadContent()) {
    registry = GameObject::Create("Battle")->AddComponent<BattleElementsManager>();
    fleePoints = &GameObject::Create("Flee Points")->transform();
    registry->fleePointsParent = fleePoints;
}

Transform* AITestWorld::AddFleePoint(float x, float z) {
    GameObject* point = GameObject::Create("Flee Point", fleePoints);
    point->transform().SetPosition({x, 0.0f, z});
    return &point->transform();
}

AITestCar AITestWorld::SpawnAICar(float x, float z, float yawDegrees, int aiBrainIndex,
                                  std::shared_ptr<const AIConfigSO> brain) {
    AITestCar out;
    out.car = physics.SpawnCar(x, z, yawDegrees);
    out.car.root->SetName("AI Car");
    out.driver = out.car.root->AddComponent<AIVehicleDriver>();
    brains.ConfigureDriver(*out.driver, aiBrainIndex);
    if (brain) out.driver->aiConfig = std::move(brain);
    return out;
}

TestCar AITestWorld::SpawnParkedCar(float x, float z, float yawDegrees, bool player) {
    TestCar car = physics.SpawnCar(x, z, yawDegrees);
    if (player) {
        car.root->SetName("Player Car");
        car.root->AddComponent<PlayerVehicleDriver>()->SetEnabled(false);
    }
    return car;
}

}  // namespace zemba
