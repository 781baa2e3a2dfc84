// The car lab as a player meets it, headless: the player's car (the game's template, from the
// layout's config or the command line's parts) and the parked cars stand on their wheels with their
// voxel bodies built, the player's car drives off at full throttle; a tap on a parked car hits it
// through its hit points (cubes fly off, a tap elsewhere hits nothing), a long press wrecks it and two
// seconds later it is back, whole once its cubes have flown in.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "app/GameScenes.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/storage/PersistentFolder.h"
#include "game/car/CarInitializer.h"
#include "game/car/CarTemplates.h"
#include "game/devscenes/SandboxScene.h"
#include "game/framework/Pooling.h"
#include "game/vehicle/PlayerVehicleDriver.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleUnit.h"
#include "game/voxel/CarSkeletonEjector.h"
#include "game/voxel/VoxelStructure.h"

namespace zemba {
namespace {

// Drives the sandbox scene one frame at a time through a single fixture. Open sets the game up and
// sorts the scene's cars into the player's and the parked ones, Press turns a point on a car into
// a finger touch, and the tests read back hit points, live voxels and pooled debris. Open has to
// run first, because the car pointers and the hitter are empty until then. Time passes only inside
// RunFrames, so a wait is written as a number of frames of 1/60 s.
constexpr double DT = 1.0 / 60.0;

int Alive(const VoxelStructure& s) {
    int n = 0;
    for (int i = 0; i < s.VoxelCount(); ++i) n += s.n_States[i] ? 1 : 0;
    return n;
}

class SandboxTest : public ::testing::Test {
protected:
    void Open(std::optional<SandboxCarParts> parts = std::nullopt) {
        world.AddSystem(&input);
        GameSetup setup;
        setup.seed = 1;
        setup.dataDir = PersistentFolder::DataDir().string();  // the run's own folder, never the player's
        setup.car = parts;
        std::string error;
        const int index = SetUpGame(setup, "sandbox", error);
        // A failed assertion here leaves only Open, not the test that called it, and player is
        // then still null.
        ASSERT_GE(index, 0) << error;
        world.LoadFirstScene(index);
        // Ten frames, about 0.17 s, pass before the cars are looked up, so a test's first readings
        // come from a scene that is already running.
        world.RunFrames(10, DT);
        for (VehicleController* vc : GameObject::FindObjectsOfType<VehicleController>()) {
            // Only the driver component tells the player's car from the others; both kinds carry a
            // VehicleController.
            if (vc->GetComponent<PlayerVehicleDriver>()) player = vc;
            else parked.push_back(vc);
        }
        hitter = GameObject::FindObjectsOfType<SandboxHitter>().front();
    }
    // The destructor body runs before the members are destroyed, so the game shuts down while
    // world and input still exist.
    ~SandboxTest() override { ShutDownGame(); }

    // A touch on the car's middle, held for `frames` frames.
    void Press(const VehicleController& car, int frames) {
        // The point is half a unit up in the car's own space and is projected once. The finger
        // then stays on that pixel for the whole press, even if the car moves.
        const glm::vec3 at = Camera::main()->WorldToScreenPoint(car.transform().TransformPoint({0, 0.5f, 0}));
        input.FingerDown(1, {at.x, at.y});
        world.RunFrames(frames, DT);
        input.FingerUp(1, {at.x, at.y});
        // Three more frames after the finger lifts let the release and what follows from it happen
        // before a test looks.
        world.RunFrames(3, DT);
    }
    static VoxelStructure& Body(const VehicleController& car) { return *car.gameObject().GetComponentInChildren<VoxelStructure>(); }
    static int DebrisOut() {
        const Pool* pool = PoolingManager::instance()->GetPool(CarTemplates::DebrisRecipe());
        // What the pool has created minus what waits in its queue is what is out in the scene: 50
        // created and 48 queued means 2 cubes flying.
        return static_cast<int>(pool->CreatedCount() - pool->QueuedCount());
    }

    World world;
    InputSystem input;
    VehicleController* player = nullptr;
    std::vector<VehicleController*> parked;
    SandboxHitter* hitter = nullptr;
};

TEST_F(SandboxTest, ThePlayersCarAndTheParkedCarsStandWithTheirBodiesBuilt) {
    Open();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetComponent<CarInitializer>()->config().chassisType, ChassisType::ChassisB) << "the layout's config";
    ASSERT_EQ(parked.size(), 5u);
    bool opponentChassis = false;
    for (VehicleController* vc : parked) {
        const VoxelStructure& body = Body(*vc);
        EXPECT_GT(body.VoxelCount(), 1000);
        EXPECT_EQ(Alive(body), body.VoxelCount());
        opponentChassis = opponentChassis || !IsPlayerChassis(vc->GetComponent<CarInitializer>()->config().chassisType);
    }
    EXPECT_TRUE(opponentChassis);
    const glm::vec3 start = player->transform().position();
    // 90 frames are 1.5 s of driving, measured from where the car stood after Open's ten frames.
    world.RunFrames(90, DT);
    EXPECT_GT(glm::distance(player->transform().position(), start), 2.0f) << "full throttle from the start";
}

TEST_F(SandboxTest, TheCommandLinesPartsMakeThePlayersCar) {
    Open(SandboxCarParts{ChassisType::E_ChassisD, BumperType::BumperE, TireType::TireC});
    ASSERT_NE(player, nullptr);
    const CarConfig& config = player->GetComponent<CarInitializer>()->config();
    EXPECT_EQ(config.chassisType, ChassisType::E_ChassisD);
    EXPECT_EQ(config.bumperType, BumperType::BumperE);
    EXPECT_EQ(config.tireType, TireType::TireC);
    EXPECT_EQ(config.health, 100.0f) << "the rest is the layout's";
}

TEST_F(SandboxTest, ATapHitsAParkedCarThroughItsHitPointsAndATapOnTheFloorDoesNot) {
    Open();
    VehicleController* target = parked.front();
    VehicleUnit* unit = target->GetComponent<VehicleUnit>();
    // Hit points and the voxel count are read before the press, since the hit changes both.
    const float hp = unit->currentHP;
    const int before = Alive(Body(*target));
    Press(*target, 1);
    EXPECT_EQ(hitter->hits, 1);
    EXPECT_FLOAT_EQ(unit->currentHP, hp - hitter->tapDamage);
    EXPECT_LT(Alive(Body(*target)), before);
    // A tap takes a bite, not the car: of 1200 voxels, between 601 and 1199 must be left.
    EXPECT_GT(Alive(Body(*target)), before / 2);
    EXPECT_GT(DebrisOut(), 0) << "cubes fly off";

    const int after = Alive(Body(*target));
    EXPECT_FALSE(hitter->HitAt({5.0f, 5.0f}, false)) << "the bottom-left corner shows floor";
    world.RunFrames(2, DT);
    EXPECT_EQ(Alive(Body(*target)), after);
}

TEST_F(SandboxTest, ALongPressWrecksAParkedCarThatComesBackWholeTwoSecondsLater) {
    Open();
    VehicleController* target = parked.front();
    VehicleUnit* unit = target->GetComponent<VehicleUnit>();
    CarSkeletonEjector* skeleton = target->gameObject().GetComponentInChildren<CarSkeletonEjector>();
    ASSERT_NE(skeleton, nullptr);
    // 40 frames hold the finger down for about 0.67 s, against one frame for a tap.
    Press(*target, 40);
    EXPECT_FALSE(unit->IsValid());
    EXPECT_EQ(Alive(Body(*target)), 0);
    EXPECT_EQ(skeleton->transform().parent(), nullptr) << "thrown free";
    world.RunFrames(20, DT);
    EXPECT_GT(skeleton->transform().position().y, target->transform().position().y + 0.5f) << "in the air";

    // The 20 frames already run are taken off the delay: 2 s are 120 frames, so 100 remain. The
    // frames Press ran after the wreck come on top and carry the run past the respawn.
    world.RunFrames(static_cast<int>(SandboxRespawner::RESPAWN_DELAY / DT) - 20, DT);
    EXPECT_TRUE(unit->IsValid());
    EXPECT_EQ(unit->currentHP, unit->maxHP);
    EXPECT_TRUE(unit->blockDamage) << "flying its cubes in";
    world.RunFrames(120, DT);
    EXPECT_FALSE(unit->blockDamage);
    EXPECT_EQ(Alive(Body(*target)), Body(*target).VoxelCount());
    EXPECT_NE(skeleton->transform().parent(), nullptr) << "home again";
}

}  // namespace
}  // namespace zemba
