// Car assembly: one blueprint becomes a template with every part wired once (names, layers, the
// tuning on each component, axles on their wheels, the driver it asks for); a spawned car stands at
// its rest height and stays there; a clone is made its particular car before its first frame, at the
// end of a scene build when it is spawned inside one, and at its first frame when cloned by hand.
#include <gtest/gtest.h>

#include <array>

#include <glm/gtc/quaternion.hpp>

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/car/BodyPaint.h"
#include "game/car/WheelVisual.h"
#include "game/car/TireInfoDatabaseSO.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/PlayerVehicleDriver.h"
#include "game/vehicle/PlayerVehicleHaptics.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleUnit.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "game/voxel/VoxelStructure.h"
#include "support/PhysicsTestWorld.h"

namespace zemba {
namespace {

class CarAssemblyTest : public ::testing::Test {
protected:
    // Numbers chosen to be recognised later: finding 42, 900 or 28 on a component shows that this
    // configuration was applied to it.
    CarConfig Config() const {
        CarConfig s = TestCarConfig(w.tuning);
        s.health = 42.0f;
        s.armor = 0.25f;
        s.speed = 900.0f;
        s.handling = 28.0f;
        return s;
    }
    PhysicsTestWorld w;
};

TEST_F(CarAssemblyTest, TheTemplateWiresEveryPartOnce) {
    const Car car = w.SpawnCar(0, 0, 0, CarDriver::Player);
    const int carLayer = Physics::collisionMatrix().NameToLayer("Car");
    // A negative index would mean the layer name is unknown, and the layer comparisons below would
    // then prove nothing.
    ASSERT_GE(carLayer, 0);
    EXPECT_EQ(car.root->name(), "TestCar");
    EXPECT_EQ(car.root->layer(), carLayer);
    EXPECT_EQ(car.rb->mass(), w.tuning.body.mass);
    const Transform* chassis = car.root->transform().Find("Chassis");
    ASSERT_NE(chassis, nullptr);
    EXPECT_EQ(chassis->gameObject().layer(), carLayer);
    EXPECT_EQ(chassis->gameObject().GetComponent<BoxCollider>()->size(), w.tuning.body.chassisSize);
    // The mounts, the wheel names and the car's wheels share one order, so a single index serves
    // all three.
    const auto mounts = w.tuning.WheelMounts();
    for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(car.wheels[i]) << CarAssembly::WHEEL_NAMES[i];
        EXPECT_EQ(car.wheels[i]->gameObject().layer(), carLayer);
        EXPECT_EQ(car.wheels[i]->transform().localPosition(), mounts[i]);
        EXPECT_EQ(car.wheels[i]->radius, w.tuning.wheels.radius);
    }
    ASSERT_EQ(car.controller->axles.size(), 2u);
    EXPECT_TRUE(car.controller->axles[0].canSteer);
    EXPECT_FALSE(car.controller->axles[1].canSteer);
    // The wheels lie flat in pairs: axle 0 holds wheels 0 and 1, axle 1 holds 2 and 3. Comparing
    // pointers checks that the axle refers to this very car's wheel, not to the template's.
    for (std::size_t a = 0; a < 2; ++a)
        for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(car.controller->axles[a].wheels[i].Get(), car.wheels[2 * a + i].Get());
    // An exact comparison, so a surplus layer fails as well as a lacking one.
    EXPECT_EQ(car.controller->environmentMask, Physics::GetMask({"Default", "Environment"}));
    ASSERT_NE(car.root->GetComponent<PlayerVehicleDriver>(), nullptr);
    EXPECT_EQ(car.root->GetComponent<PlayerVehicleDriver>()->sensitivity, w.tuning.playerDriver.sensitivity);
    EXPECT_NE(car.root->GetComponent<PlayerVehicleHaptics>(), nullptr);
    EXPECT_FALSE(car.body) << "the test car has no voxel body";

    // A car spawned without asking for a driver must get neither the driver nor the haptics, even
    // after a player's car was made from the same tuning.
    const Car plain = w.SpawnCar(10, 0);
    EXPECT_EQ(plain.root->GetComponent<PlayerVehicleDriver>(), nullptr);
    EXPECT_EQ(plain.root->GetComponent<PlayerVehicleHaptics>(), nullptr);
}

// With the body's weight on them the springs sit at their target compression: the root then stands at
// the tuning's rest height above the ground, where the car was put down.
TEST_F(CarAssemblyTest, ASpawnedCarStandsAtItsRestHeightAndStaysThere) {
    // A place away from the origin and a turn of 30 degrees, so that an offset or rotation dropped
    // on spawning would show.
    const Car car = SpawnTestCar(w.tuning, {10, 0, 20}, Math::AngleAxis(30.0f, Math::WORLD_UP));
    const float rest = w.tuning.RestHeight();
    // Read before the first step, while the car still hangs above its rest height by the spawn
    // clearance. The 100 steps below let it drop and settle.
    EXPECT_FLOAT_EQ(car.root->transform().position().y, rest + CarAssembly::SPAWN_CLEARANCE);
    w.Step(100);
    EXPECT_NEAR(car.root->transform().position().y, rest, 0.005f);
    EXPECT_NEAR(car.root->transform().position().x, 10.0f, 0.01f);
    // The up vector's y is the cosine of the tilt, so 0.9999 allows about 0.8 degrees.
    EXPECT_GT(car.root->transform().up().y, 0.9999f);
}

TEST_F(CarAssemblyTest, SpawnedInsideASceneBuildItIsAssembledAtTheEndOfTheBuildBodyAndAll) {
    CarBlueprint blueprint = TestCarBlueprint(w.tuning);
    // The body is optional, and giving it a value is what makes this car carry voxels. The paint
    // must be set after that, since it lives inside the body.
    blueprint.body = CarBodyBlueprint{};
    blueprint.body->paint = {0.1f, 0.2f, 0.3f, 1.0f};
    blueprint.tires = TireInfoDatabaseSO::Shared();
    const std::array clouds{VoxelCloudLoader::LoadContent("chassis_scout"), VoxelCloudLoader::LoadContent("bumper_roller")};
    // Both clouds are dereferenced later for their voxel counts, so a failed load has to end the
    // test here.
    ASSERT_TRUE(clouds[0] && clouds[1]);
    blueprint.voxelDatabase = DefaultPartsDatabase(clouds[0], clouds[1]);
    // Declared outside the block so that the car can be examined after the batch has ended.
    Car car;
    {
        // The build lasts as long as this object; its end at the closing brace lets the waiting
        // car be assembled, without a world step.
        CreationBatch scene;
        // The turn of 90 degrees about up takes forward from +z to +x, which the heading is
        // checked against below.
        car = CarAssembly::Spawn(CarAssembly::Template(blueprint), Config(), {0, 0, 0}, Math::AngleAxis(90.0f, Math::WORLD_UP));
        ASSERT_TRUE(car.body);
        EXPECT_FALSE(car.initializer->IsInitialized()) << "not before every part of the tree has run its creation step";
    }
    EXPECT_TRUE(car.initializer->IsInitialized());
    EXPECT_TRUE(car.body->IsInitialized());
    // The sum of both clouds: no voxel lost where the parts meet, none added twice.
    EXPECT_EQ(car.body->VoxelCount(),
              static_cast<int>(clouds[0]->localPositions.size() + clouds[1]->localPositions.size()));
    EXPECT_EQ(car.unit->maxHP, 42.0f);
    EXPECT_EQ(car.unit->currentHP, 42.0f);
    // An armour of 0.25 takes off a quarter: 100 becomes 75.
    EXPECT_FLOAT_EQ(car.receiver->ReduceByArmor(100.0f), 75.0f);
    EXPECT_EQ(car.controller->maxMotorTorque, 900.0f);
    EXPECT_EQ(car.controller->maxSteeringAngle, 28.0f);
    EXPECT_NEAR(glm::distance(car.controller->heading.currentValue, glm::vec3(1, 0, 0)), 0.0f, 1e-6f) << "facing +x";
    const std::string painted = BodyPaint::MaterialFor(blueprint.body->paint);
    int paintGroups = 0;
    // No group may keep the general paint material once the car has its own. The count matters
    // because a body without painted groups would pass the loop unnoticed.
    for (const auto& group : car.body->subStructures) {
        EXPECT_NE(group.material, BodyPaint::PAINT_MATERIAL) << "every painted group in the car's paint";
        paintGroups += group.material == painted ? 1 : 0;
    }
    EXPECT_GT(paintGroups, 0);

    // The wheel visuals need a frame to move their meshes to the wheels' poses.
    w.Step();
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string name = CarAssembly::WHEEL_NAMES[i];
        const auto* visual = car.wheels[i]->gameObject().GetComponent<WheelVisual>();
        ASSERT_NE(visual, nullptr) << name;
        EXPECT_EQ(visual->wheelCollider.Get(), car.wheels[i].Get());
        const Transform* tyre = visual->meshTransform.Get();
        ASSERT_NE(tyre, nullptr) << name;
        glm::vec3 p;
        glm::quat q;
        // Fills p and q, which hold no value until then; only the position is compared.
        car.wheels[i]->GetWorldPose(p, q);
        EXPECT_NEAR(glm::distance(tyre->position(), p), 0.0f, 1e-5f) << name;
    }
}

TEST_F(CarAssemblyTest, ACloneMadeByHandIsAssembledAtItsFirstFrame) {
    // Bypasses CarAssembly::Spawn, so the clone has no configuration until the test hands one
    // over. Car::Of gathers the parts from the root.
    GameObject* root = Instantiate(CarAssembly::Template(TestCarBlueprint(w.tuning)), glm::vec3(0, 0.5f, 0), glm::quat(1, 0, 0, 0));
    const Car car = Car::Of(root);
    car.initializer->SetForInitialization(Config());
    // SetForInitialization just stores the configuration. This also shows that the template does
    // not happen to hold 42 already, so the check after the step means something.
    EXPECT_NE(car.unit->maxHP, 42.0f);
    w.Step();
    EXPECT_EQ(car.unit->maxHP, 42.0f);
    EXPECT_EQ(car.controller->maxMotorTorque, 900.0f);
    // Handed over after the car is made, a second configuration must change nothing, even when
    // another frame runs.
    car.initializer->SetForInitialization(TestCarConfig(w.tuning));
    w.Step();
    EXPECT_EQ(car.unit->maxHP, 42.0f) << "once only";
}

}  // namespace
}  // namespace zemba
