// The sandbox as a player meets it, headless: the cars stand on their wheels with their voxel bodies
// built, the player's car drives off at full throttle, and a tap on a parked car carves it where the
// tap lands (a tap elsewhere carves nothing).
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "app/GameScenes.h"
#include "game/devscenes/SandboxScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/storage/PersistentFolder.h"
#include "game/vehicle/PlayerVehicleDriver.h"
#include "game/vehicle/VehicleController.h"
#include "game/voxel/VoxelStructure.h"

namespace zemba {
namespace {

int Alive(const VoxelStructure& s) {
    int n = 0;
    for (int i = 0; i < s.VoxelCount(); ++i) n += s.n_States[i] ? 1 : 0;
    return n;
}

class SandboxTest : public ::testing::Test {
protected:
    SandboxTest() {
        world.AddSystem(&input);
        GameSetup setup;
        setup.seed = 1;
        setup.dataDir = PersistentFolder::DataDir().string();  // the run's own folder, never the player's
        std::string error;
        const int index = SetUpGame(setup, "sandbox", error);
        EXPECT_GE(index, 0) << error;
        world.LoadFirstScene(index);
        world.RunFrames(10, 1.0 / 60.0);
        for (VehicleController* vc : GameObject::FindObjectsOfType<VehicleController>()) {
            if (vc->GetComponent<PlayerVehicleDriver>()) player = vc;
            else parked.push_back(vc);
        }
    }
    ~SandboxTest() override { ShutDownGame(); }
    World world;
    InputSystem input;
    VehicleController* player = nullptr;
    std::vector<VehicleController*> parked;
};

TEST_F(SandboxTest, ThePlayersCarAndThreeParkedCarsStandWithTheirBodiesBuilt) {
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(parked.size(), 3u);
    for (VehicleController* vc : parked) {
        const VoxelStructure* body = vc->gameObject().GetComponentInChildren<VoxelStructure>();
        ASSERT_NE(body, nullptr);
        EXPECT_GT(body->VoxelCount(), 500);
        EXPECT_EQ(Alive(*body), body->VoxelCount());
    }
    const glm::vec3 start = player->transform().position();
    world.RunFrames(90, 1.0 / 60.0);
    EXPECT_GT(glm::distance(player->transform().position(), start), 2.0f) << "full throttle from the start";
}

TEST_F(SandboxTest, ATapOnAParkedCarCarvesItAndATapOnTheFloorDoesNot) {
    SandboxCarver* carver = GameObject::FindObjectsOfType<SandboxCarver>().front();
    VehicleController* target = parked.front();
    VoxelStructure* body = target->gameObject().GetComponentInChildren<VoxelStructure>();
    const int before = Alive(*body);
    const glm::vec3 at = Camera::main()->WorldToScreenPoint(target->transform().TransformPoint({0, 0.5f, 0}));
    input.FingerDown(1, {at.x, at.y});
    world.Frame(1.0 / 60.0);
    input.FingerUp(1, {at.x, at.y});
    world.RunFrames(3, 1.0 / 60.0);
    EXPECT_EQ(carver->carves, 1);
    EXPECT_LT(Alive(*body), before);
    EXPECT_GT(Alive(*body), before / 2) << "a tenth of the body, not all of it";

    const int after = Alive(*body);
    EXPECT_FALSE(carver->CarveAt({5.0f, 5.0f})) << "the bottom-left corner shows floor";
    world.RunFrames(2, 1.0 / 60.0);
    EXPECT_EQ(Alive(*body), after);
}

}  // namespace
}  // namespace zemba
