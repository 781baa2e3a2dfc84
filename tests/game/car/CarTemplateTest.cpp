// The game's two car templates as the arena and the garage rely on them: registered by name, the
// tree's parts named and on their layers with their components; a clone made its car from a
// CarConfig, with the config's bad parts replaced by the default ones (one warning) and its numbers
// clamped, also when the config comes from a save file or level data; and a respawn on the real
// template that flies the cubes back in, keeps the car invulnerable for the fly-in and releases the
// pieces once the car is rebuilt.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/PrefabRegistry.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "game/car/CarTemplates.h"
#include "game/car/EngineSoundController.h"
#include "game/car/HealthBarController.h"
#include "game/car/CarVoxelDatabaseSO.h"
#include "game/car/WheelVisual.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/framework/Pooling.h"
#include "game/turret/TurretConfiguration.h"
#include "game/turret/TurretController.h"
#include "game/vehicle/AIVehicleDriver.h"
#include "game/vehicle/CollectableEjector.h"
#include "game/vehicle/CollisionDamageGenerator.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/CollisionForceAdder.h"
#include "game/vehicle/PlayerVehicleDriver.h"
#include "game/vehicle/PlayerVehicleHaptics.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleUnit.h"
#include "game/voxel/CarSkeletonEjector.h"
#include "game/voxel/CollectableVoxelRepairer.h"
#include "game/voxel/CollisionVoxelCarver.h"
#include "game/voxel/StaticVoxelPiecePoolable.h"
#include "game/voxel/VoxelColliderGenerator.h"
#include "game/voxel/VoxelExplosionDamageReceiver.h"
#include "game/voxel/VoxelMeshBuilder.h"
#include "game/voxel/VoxelStateManipulator.h"
#include "game/voxel/VoxelStructure.h"
#include "support/PhysicsTestWorld.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

// Layers are compared by number, looked up from the collision matrix by name, so the tests do not
// depend on how the layers are numbered.
int Layer(const char* name) { return Physics::collisionMatrix().NameToLayer(name); }

// Counts the voxels whose state is not zero: 0 means the body is wholly carved away, and
// VoxelCount() means it is whole.
int Alive(const VoxelStructure& s) {
    int n = 0;
    for (int i = 0; i < s.VoxelCount(); ++i) n += s.n_States[i] ? 1 : 0;
    return n;
}

class CarTemplateTest : public ::testing::Test {
protected:
    // The templates are registered before the pools get their recipes, which refer to registered
    // prefabs by name. The recipes are assigned while the creation batch is still open, as it
    // closes only at the end of this body.
    CarTemplateTest() {
        CarTemplates::Register();
        CreationBatch batch;
        pools = GameObject::Create("Pools")->AddComponent<PoolingManager>();
        pools->poolRecipes = CarTemplates::PoolRecipes();
    }
    Car Spawn(const char* name, const CarConfig& config = {}) {
        const Prefab* carTemplate = PrefabRegistry::Find(name);
        // An expectation rather than an assert, because GoogleTest's fatal asserts work only in
        // functions that return void. A missing template therefore gives back an empty Car, and
        // the caller must check its parts before using them.
        EXPECT_NE(carTemplate, nullptr) << name;
        return carTemplate ? CarAssembly::Spawn(*carTemplate, config, {0, 0, 0}, glm::quat(1, 0, 0, 0)) : Car{};
    }
    // Pieces in use are those ever created less those waiting in the queue. A pool that has
    // created 1000 and has 400 queued has 600 out, so pieces made in advance do not count.
    int Out(const PoolRecipe& recipe) const {
        const Pool* pool = pools->GetPool(recipe);
        return static_cast<int>(pool->CreatedCount() - pool->QueuedCount());
    }

    PhysicsTestWorld w;
    PoolingManager* pools = nullptr;
};

TEST_F(CarTemplateTest, BothTemplatesBuildTheWholeCarByName) {
    // Both templates go through the same checks; only the driver components are expected to
    // differ.
    for (const char* name : {CarTemplates::PLAYER_CAR, CarTemplates::OPPONENT_CAR}) {
        // Adds the template's name to each failure in this pass, since the checks themselves do
        // not tell which car they looked at.
        SCOPED_TRACE(name);
        const Car car = Spawn(name);
        GameObject& root = *car.root;
        EXPECT_EQ(root.name(), name);
        EXPECT_EQ(root.layer(), Layer("Car"));
        // Everything below dereferences these, so the test stops here if one is missing.
        ASSERT_TRUE(car.rb && car.unit && car.receiver && car.generator && car.forceAdder && car.controller && car.initializer);
        EXPECT_TRUE(car.unit->explosionFX) << "the unit plays the car explosion";
        EXPECT_EQ(car.unit->explosionFX.name, CarTemplates::CAR_EXPLOSION);
        EXPECT_NE(root.GetComponent<CollisionVoxelCarver>(), nullptr);
        // Addresses are compared, so the carver must hold the very recipe object that this
        // fixture's pools are looked up with; an equal copy would not pass.
        EXPECT_EQ(root.GetComponent<CollisionVoxelCarver>()->voxelPieceRecipe, &CarTemplates::DebrisRecipe());
        EXPECT_NE(root.GetComponent<CollectableVoxelRepairer>(), nullptr);
        EXPECT_EQ(root.GetComponent<CollectableVoxelRepairer>()->voxelPieceRecipe, &CarTemplates::RepairRecipe());
        EXPECT_NE(root.GetComponent<VoxelExplosionDamageReceiver>(), nullptr);
        const bool player = std::string(name) == CarTemplates::PLAYER_CAR;
        // Comparing the presence with the flag checks both ways at once: the player's car must
        // have the component and the opponent's must not.
        EXPECT_EQ(root.GetComponent<PlayerVehicleDriver>() != nullptr, player);
        EXPECT_EQ(root.GetComponent<PlayerVehicleHaptics>() != nullptr, player);
        EXPECT_EQ(root.GetComponent<AIVehicleDriver>() != nullptr, !player);

        // A collider from the start: the body's centre of mass and the one box aims look for.
        const Transform* chassis = root.transform().Find("Chassis");
        ASSERT_NE(chassis, nullptr);
        EXPECT_EQ(chassis->gameObject().layer(), Layer("Car"));
        EXPECT_NE(chassis->gameObject().GetComponent<BoxCollider>(), nullptr);

        ASSERT_TRUE(car.body);
        GameObject& body = car.body->gameObject();
        EXPECT_EQ(body.name(), "Body");
        EXPECT_NE(body.GetComponent<VoxelMeshBuilder>(), nullptr);
        EXPECT_NE(body.GetComponent<VoxelStateManipulator>(), nullptr);
        const auto* boxes = body.GetComponent<VoxelColliderGenerator>();
        ASSERT_NE(boxes, nullptr);
        ASSERT_FALSE(boxes->boxColliders().empty());
        for (const BoxCollider* box : boxes->boxColliders()) {
            // The boxes have a layer of their own, apart from the Car layer of the root, chassis
            // and wheels, so collision rules can treat them differently.
            EXPECT_EQ(box->gameObject().layer(), Layer("VoxelBox"));
            EXPECT_EQ(box->attachedRigidbody(), car.rb.Get()) << "the boxes join the car's body";
        }

        const Transform* skeleton = root.transform().Find("Skeleton");
        ASSERT_NE(skeleton, nullptr);
        EXPECT_EQ(skeleton->gameObject().layer(), Layer("LooseWheel"));
        ASSERT_NE(skeleton->gameObject().GetComponent<Rigidbody>(), nullptr);
        // While kinematic, the skeleton is not moved by forces or gravity, so it stays with a
        // newly built car instead of dropping out of it.
        EXPECT_TRUE(skeleton->gameObject().GetComponent<Rigidbody>()->isKinematic());
        EXPECT_NE(skeleton->gameObject().GetComponent<CarSkeletonEjector>(), nullptr);

        for (std::size_t i = 0; i < 4; ++i) {
            ASSERT_TRUE(car.wheels[i]) << CarAssembly::WHEEL_NAMES[i];
            EXPECT_EQ(car.wheels[i]->gameObject().layer(), Layer("Car"));
            EXPECT_FLOAT_EQ(car.wheels[i]->radius, 0.425f) << "the radius the tires are built for";
            const auto* visual = car.wheels[i]->gameObject().GetComponent<WheelVisual>();
            ASSERT_NE(visual, nullptr) << CarAssembly::WHEEL_NAMES[i];
            // Each visual must point at the collider on its own object; a visual wired to another
            // wheel would still draw a tire but turn with the wrong one.
            EXPECT_EQ(visual->wheelCollider.Get(), car.wheels[i].Get());
            EXPECT_NE(car.wheels[i]->gameObject().GetComponentInChildren<MeshRenderer>(), nullptr) << "the tire drawn";
        }

        ASSERT_NE(root.GetComponent<EngineSoundController>(), nullptr);
        const Transform* engine = root.transform().Find("Engine Audio");
        ASSERT_NE(engine, nullptr);
        EXPECT_NE(engine->gameObject().GetComponentInChildren<AudioSource>(), nullptr);
        EXPECT_NE(root.GetComponent<CollectableEjector>(), nullptr) << "repair pickups out of a damaged car";
        const auto* turret = root.GetComponentInChildren<TurretController>(true);
        ASSERT_NE(turret, nullptr) << "the turret rig";
        ASSERT_NE(turret->configuration, nullptr) << "armed from the config";
        // No config was passed to Spawn, so the turret must be of the type a default CarConfig
        // names.
        EXPECT_EQ(turret->configuration->type, CarConfig{}.turretType);

        const Transform* bar = root.transform().Find("Health Bar");
        ASSERT_NE(bar, nullptr);
        EXPECT_NE(bar->gameObject().GetComponent<Canvas>(), nullptr);
        EXPECT_NE(bar->gameObject().GetComponent<CanvasVisibilityController>(), nullptr);
        EXPECT_NE(bar->gameObject().GetComponent<HealthBarController>(), nullptr);
        // Both passes spawn at the origin, so each one disposes of its own car instead of leaving
        // it to the next.
        Object::Destroy(car.root.Get());
    }
    EXPECT_NE(PrefabRegistry::Find(CarTemplates::CAR_EXPLOSION), nullptr);
    // A pool finds its prefab through the recipe's name, so each recipe needs a registered
    // template of that name.
    for (const PoolRecipe* recipe : CarTemplates::PoolRecipes()) EXPECT_NE(PrefabRegistry::Find(recipe->name), nullptr) << recipe->name;
}

// ---- what a config makes of a car ----

struct PartsCase {
    const char* name;
    // Both functions are applied to separate copies of the same sound config. Whatever a case
    // leaves alone must therefore come through the build unchanged, and a fallback that reset too
    // much would fail.
    std::function<void(CarConfig&)> breakIt;
    std::function<void(CarConfig&)> expected;  // applied to a sound config
    const char* named;                         // in the warning
};
void PrintTo(const PartsCase& c, std::ostream* os) { *os << c.name; }

// The parameter comes in through WithParamInterface because CarTemplateTest already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class CarConfigParts : public CarTemplateTest, public ::testing::WithParamInterface<PartsCase> {};

// None of the four parts is the one a bad value falls back to (ChassisA, BumperA, TireA,
// MachineGun), so the checks can tell a part that was replaced from one that was kept.
CarConfig Sound() {
    CarConfig c;
    c.chassisType = ChassisType::E_ChassisB;
    c.bumperType = BumperType::BumperC;
    c.tireType = TireType::TireD;
    c.turretType = TurretType::Sniper;
    return c;
}

// The config is corrected when the car is built, and the initializer then holds the corrected one.
// The test checks all three results: the stored config, the single warning and the body actually
// built.
TEST_P(CarConfigParts, PartsTheGameCannotBuildBecomeTheDefaultPartsWithOneWarning) {
    CarConfig config = Sound();
    GetParam().breakIt(config);
    test::LogCapture log;
    const Car car = Spawn(CarTemplates::OPPONENT_CAR, config);
    CarConfig expected = Sound();
    GetParam().expected(expected);
    EXPECT_EQ(car.initializer->config(), expected);
    const auto warnings = log.Lines(LogType::Warning);
    // Exactly one line, also when two parts are bad at once. The assert also guards the reads of
    // the first element below.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(GetParam().named), std::string::npos) << warnings[0];
    // The warning has to say what was built in the end, not only which value was wrong.
    EXPECT_NE(warnings[0].find(expected.PartNames()), std::string::npos) << warnings[0];
    std::shared_ptr<const VoxelCloudSO> chassis, bumper;
    // A corrected config alone does not show that the right body was built, so the voxel count is
    // compared with the clouds of the expected pair.
    CarVoxelDatabaseSO::Shared()->GetVoxelClouds(expected.chassisType, expected.bumperType, chassis, bumper);
    EXPECT_EQ(car.body->VoxelCount(), chassis->VoxelCount() + bumper->VoxelCount()) << "the body of the parts it was built from";
}

// The numbers lie outside their enums on both sides: 13 is the first value past the last chassis,
// and -1 lies below the first bumper. The last column is the field name and raw number that the
// warning must contain.
INSTANTIATE_TEST_SUITE_P(
    Table, CarConfigParts,
    ::testing::Values(
        PartsCase{"ChassisPastTheEnd", [](CarConfig& c) { c.chassisType = static_cast<ChassisType>(13); },
                  [](CarConfig& c) { c.chassisType = ChassisType::ChassisA; }, "chassisType 13"},
        PartsCase{"NegativeBumper", [](CarConfig& c) { c.bumperType = static_cast<BumperType>(-1); },
                  [](CarConfig& c) { c.bumperType = BumperType::BumperA; }, "bumperType -1"},
        PartsCase{"TireOutside", [](CarConfig& c) { c.tireType = static_cast<TireType>(9); },
                  [](CarConfig& c) { c.tireType = TireType::TireA; }, "tireType 9"},
        PartsCase{"TurretOutside", [](CarConfig& c) { c.turretType = static_cast<TurretType>(42); },
                  [](CarConfig& c) { c.turretType = TurretType::MachineGun; }, "turretType 42"},
        PartsCase{"TwoAtOnce",
                  [](CarConfig& c) {
                      // Two bad parts in one config, still with one warning. Only the tire is
                      // looked for in the text, which shows that the line does not stop at the
                      // chassis; bumper and turret must stay as they were.
                      c.chassisType = static_cast<ChassisType>(99);
                      c.tireType = static_cast<TireType>(5);
                  },
                  [](CarConfig& c) {
                      c.chassisType = ChassisType::ChassisA;
                      c.tireType = TireType::TireA;
                  },
                  "tireType 5"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(CarTemplateTest, APairWithoutCloudsIsBuiltFromTheDefaultChassisAndBumper) {
    // A database that lacks the pair (the shipped one has them all).
    const auto& full = *CarVoxelDatabaseSO::Shared();
    // A copy of the shared database, so the erase below leaves the one used by the other tests
    // whole.
    auto partial = std::make_shared<CarVoxelDatabaseSO>(full);
    // The index rests on the manifest's order. If the entries are rearranged, another chassis is
    // removed and the expected warning does not come.
    partial->chassisPairs.erase(partial->chassisPairs.begin() + 7);  // E_ChassisC
    CarBlueprint blueprint = CarTemplates::Blueprint("Partial", CarDriver::None);
    blueprint.voxelDatabase = partial;
    CarConfig config = Sound();
    // The chassis type is a valid member, so the range check lets it pass; only the lookup of its
    // clouds fails. This takes another route to the defaults than the out-of-range cases above.
    config.chassisType = ChassisType::E_ChassisC;
    test::LogCapture log;
    const Car car = CarAssembly::Spawn(CarAssembly::Template(blueprint), config, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(car.initializer->config().chassisType, ChassisType::ChassisA);
    // BumperC is valid too, but clouds are looked up as a pair, so chassis and bumper are replaced
    // together: E_ChassisC with BumperC becomes ChassisA with BumperA.
    EXPECT_EQ(car.initializer->config().bumperType, BumperType::BumperA);
    EXPECT_EQ(car.initializer->config().tireType, TireType::TireD) << "the rest stays";
    // An assert, because the next line reads the first warning.
    ASSERT_EQ(log.Count(LogType::Warning), 1u);
    EXPECT_NE(log.Lines(LogType::Warning)[0].find("E_ChassisC with BumperC has no voxel clouds"), std::string::npos);
    ASSERT_TRUE(car.body->IsInitialized());
}

// A config as a save file or the level data hands it over: numbers out of their ranges, a part that
// is no member. The car is built sound.
TEST_F(CarTemplateTest, AConfigFromASaveFileIsCheckedAndClamped) {
    // The parser lets these values through, although several are out of range; the checking is
    // left to the building of the car. That is why the parse must succeed here.
    const auto parsed = JsonRecord::FromText<CarConfig>(
        R"({"chassisType": 40, "bumperType": 2, "tireType": 1, "turretType": 3, "turretDamage": -7,
            "health": -50, "armor": 1.5, "speed": 6000, "handling": 10})");
    ASSERT_TRUE(parsed);
    test::LogCapture log;
    const Car car = Spawn(CarTemplates::PLAYER_CAR, *parsed);
    const CarConfig& c = car.initializer->config();
    EXPECT_EQ(c.chassisType, ChassisType::ChassisA);
    // Number 2 is a real bumper, so it stays although the chassis beside it was replaced: bad
    // numbers are handled part by part.
    EXPECT_EQ(c.bumperType, BumperType::BumperC);
    // Values are moved to the nearer end of their range: health -50 goes up to the minimum, while
    // armor 1.5 and speed 6000 come down to their maximum.
    EXPECT_EQ(c.health, CarConfig::MIN_HEALTH);
    EXPECT_EQ(c.armor, CarConfig::MAX_ARMOR);
    EXPECT_EQ(c.speed, CarConfig::MAX_SPEED);
    EXPECT_EQ(c.handling, CarConfig::MIN_HANDLING);
    EXPECT_EQ(c.turretDamage, -7.0f) << "passed on unclamped";
    const auto* turret = car.root->GetComponentInChildren<TurretController>(true);
    ASSERT_TRUE(turret && turret->configuration);
    // The turret is armed from the config as well: type 3 is a real member and becomes the
    // Bazooka.
    EXPECT_EQ(turret->configuration->type, TurretType::Bazooka);
    EXPECT_EQ(turret->damage, -7.0f);
    // From here on the clamped numbers are followed into the components that use them: the lowest
    // health gives 1 hit point, the highest speed a torque of 5000 and the lowest handling a
    // steering angle of 20.
    EXPECT_EQ(car.unit->maxHP, 1.0f);
    EXPECT_EQ(car.controller->maxMotorTorque, 5000.0f);
    EXPECT_EQ(car.controller->maxSteeringAngle, 20.0f);
    // At the highest armor nothing of a hit of 10 is left.
    EXPECT_FLOAT_EQ(car.receiver->ReduceByArmor(10.0f), 0.0f);
    // One warning for the bad chassis. The clamped numbers add none of their own.
    EXPECT_EQ(log.Count(LogType::Warning), 1u);
}

// ---- respawn ----

TEST_F(CarTemplateTest, ARespawnFliesUpToAThousandPiecesInAndKeepsTheCarInvulnerableForTheFlyIn) {
    const Car car = Spawn(CarTemplates::OPPONENT_CAR);
    w.Step(2);
    const int voxels = car.body->VoxelCount();
    // The body has to have more voxels than the limit, or the checks below would count all the
    // voxels and not show the limit at work.
    ASSERT_GT(voxels, CollectableVoxelRepairer::MAX_PIECES_PER_RESTORE);
    CollisionDamage kill;
    kill.damage = 1e6f;
    car.receiver->TakeDamage(kill);
    w.Step(2);
    ASSERT_FALSE(car.unit->IsValid());
    // The killing hit must clear every voxel, so that the respawn has the whole body to restore.
    ASSERT_EQ(Alive(*car.body), 0);
    w.Step(100);  // the debris lands

    car.unit->Respawn();
    // A frame of zero length lets the restore be announced without moving the clock, so the start
    // time read next is the moment of the restore itself.
    w.world.Frame(0.0);  // the manipulator's step announces the restore
    const float start = Time::time();
    auto* repairer = car.root->GetComponent<CollectableVoxelRepairer>();
    ASSERT_NE(repairer, nullptr);
    // The cursor and the pool are two views of one thing: the repairer has placed as many pieces
    // as it may, and as many are out of the pool.
    EXPECT_EQ(repairer->staticPieceCursor(), CollectableVoxelRepairer::MAX_PIECES_PER_RESTORE);
    EXPECT_EQ(Out(CarTemplates::RepairRecipe()), CollectableVoxelRepairer::MAX_PIECES_PER_RESTORE);
    // The fly-in is timed as a whole from the restore, and the later waits all build on this 1.515
    // s.
    EXPECT_FLOAT_EQ(repairer->finishRepairTimestamp() - start, 1.515f);
    // Hit points are back at once, while the body is still flying in, which is why damage has to
    // be blocked until it is whole.
    EXPECT_EQ(car.unit->currentHP, car.unit->maxHP);

    // Invulnerable and uncarvable until 1.515 s, and still undrawn: the pieces stand for the cubes.
    CollisionDamage hit;
    hit.damage = 10.0f;
    // A hit lands before each step, so even a short gap in the protection would show. The loop
    // ends on the first step at or past 1.5 s.
    while (Time::time() - start < 1.5f) {
        car.receiver->TakeDamage(hit);
        ASSERT_EQ(car.unit->currentHP, car.unit->maxHP) << "at " << Time::time() - start;
        w.Step();
    }
    // The block must still stand at that step, just short of the finish.
    EXPECT_TRUE(car.unit->blockDamage);
    while (Time::time() - start < 1.515f + 0.02f) w.Step();
    // At most one more short wait past 1.515 s is allowed for the block to be lifted.
    EXPECT_FALSE(car.unit->blockDamage);
    // Every voxel is alive again, including those beyond the limit that had no flying piece of
    // their own.
    EXPECT_EQ(Alive(*car.body), voxels);
    EXPECT_EQ(Out(CarTemplates::RepairRecipe()), CollectableVoxelRepairer::MAX_PIECES_PER_RESTORE) << "until the rebuild shows";
    while (Time::time() - start < 1.515f + CollectableVoxelRepairer::RELEASE_DELAY + 0.04f) w.Step();
    // The pieces outlive the finish by RELEASE_DELAY, and the extra 0.04 s leaves room for the
    // steps on which the rebuild and the release fall. By then all of them must be back in the
    // pool.
    EXPECT_EQ(Out(CarTemplates::RepairRecipe()), 0);
    // The cursor returns to 0 with the release, so the next restore places its pieces from the
    // start again.
    EXPECT_EQ(repairer->staticPieceCursor(), 0);
    car.receiver->TakeDamage(hit);
    // The same hit that did nothing during the fly-in now takes its full 10 points, so the
    // protection is gone for good and not just paused.
    EXPECT_EQ(car.unit->currentHP, car.unit->maxHP - 10.0f);
}

}  // namespace
}  // namespace zemba
