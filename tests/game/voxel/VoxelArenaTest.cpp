// A voxel body on the test car in the test arena: its boxes are layer-11 colliders of the car's body,
// its groups get convex hulls, blasts land through the car's damage receiver, and the headless check:
// hit at random points until destroyed, repaired to full, meshes and boxes following at every step.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Log.h"
#include "engine/jobs/Jobs.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/random/Random.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/VehicleUnit.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "game/voxel/VoxelExplosionDamageReceiver.h"
#include "support/PhysicsTestWorld.h"
#include "tests/game/voxel/VoxelTestBodies.h"

namespace zemba {
namespace {

std::shared_ptr<const VoxelCloudSO> Content(const char* name) {
    return VoxelCloudLoader::LoadContent(name);
}

struct VoxelCar {
    Car car;
    test::Body body;
    VoxelExplosionDamageReceiver* blasts = nullptr;
};

// The body as a child of the car's root (its boxes join the car's rigid body), not yet initialised.
test::Body AddVoxelBody(const Car& car) {
    test::Body body;
    body.object = GameObject::Create("Voxel Body", &car.root->transform());
    body.object->transform().SetLocalPosition(glm::vec3(0.0f));
    body.structure = body.object->AddComponent<VoxelStructure>();
    body.builder = body.object->AddComponent<VoxelMeshBuilder>();
    body.manipulator = body.object->AddComponent<VoxelStateManipulator>();
    body.manipulator->minimumVoxelRatio = 0.2f;
    body.colliders = body.object->AddComponent<VoxelColliderGenerator>();
    body.colliders->horizontalDivisions = 5;
    body.colliders->verticalDivisions = 9;
    body.colliders->boundsCoverage = {2.6f, 4.8f};
    return body;
}

void InitializeVoxelBody(const test::Body& body, const char* chassis, const char* bumper) {
    body.structure->Initialize(std::vector{Content(chassis), Content(bumper)});
}


// The test car with a voxel body whose boxes join the car's rigid body and take its blasts, put
// together by car assembly.
VoxelCar SpawnVoxelCar(PhysicsTestWorld& arena, const char* chassis, const char* bumper) {
    CarBlueprint blueprint = TestCarBlueprint(arena.tuning);
    blueprint.body = CarBodyBlueprint{.minimumVoxelRatio = 0.2f,
                                      .collisionBoxes = true,
                                      .horizontalDivisions = 5,
                                      .verticalDivisions = 9,
                                      .boundsCoverage = {2.6f, 4.8f},
                                      .blastReceiver = true};
    blueprint.voxelDatabase = DefaultPartsDatabase(Content(chassis), Content(bumper));
    VoxelCar v;
    v.car = CarAssembly::Spawn(CarAssembly::Template(blueprint), TestCarConfig(arena.tuning), glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    GameObject& object = v.car.body->gameObject();
    v.body.object = &object;
    v.body.structure = v.car.body.Get();
    v.body.builder = object.GetComponent<VoxelMeshBuilder>();
    v.body.manipulator = object.GetComponent<VoxelStateManipulator>();
    v.body.colliders = object.GetComponent<VoxelColliderGenerator>();
    v.blasts = v.car.root->GetComponent<VoxelExplosionDamageReceiver>();
    return v;
}

class VoxelArenaTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        Jobs::SetWorkerCount(GetParam());
        Debug::Clear();
    }
    PhysicsTestWorld arena;
};

TEST_P(VoxelArenaTest, BoxesAreLayerElevenCollidersOfTheCarsBody) {
    VoxelCar v = SpawnVoxelCar(arena, "chassis_brawler", "bumper_plow");
    arena.Step(2);
    const auto& boxes = v.body.colliders->boxColliders();
    ASSERT_EQ(boxes.size(), 60u);
    int active = 0;
    for (BoxCollider* box : boxes) {
        EXPECT_EQ(box->gameObject().layer(), 11);
        if (!box->gameObject().activeSelf()) continue;
        ++active;
        EXPECT_EQ(box->attachedRigidbody(), v.car.rb);
    }
    // A sphere round the car on layer 11 meets exactly the boxes that are on.
    std::array<Collider*, 128> found{};
    const glm::vec3 centre = v.car.root->transform().position();
    const int hits = Physics::OverlapSphereNonAlloc(centre, 6.0f, found, QueryFilter{1u << 11});
    EXPECT_EQ(hits, active);
    EXPECT_GT(active, 20);

    // Empty the front-right cells: their boxes drop out of the world.
    v.body.manipulator->CarveVoxels(v.body.object->transform().TransformPoint({1.2f, 0.7f, 2.5f}), 0.3f);
    arena.Step(2);
    int stillOn = 0;
    for (BoxCollider* box : boxes) stillOn += box->gameObject().activeSelf() ? 1 : 0;
    EXPECT_LT(stillOn, active);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc(centre, 6.0f, found, QueryFilter{1u << 11}), stillOn);
}

TEST_P(VoxelArenaTest, GroupsGetConvexHullsFromTheirOuterCorners) {
    VoxelCar v = SpawnVoxelCar(arena, "chassis_scout", "bumper_roller");
    arena.Step(1);
    const VoxelStructure& s = *v.body.structure;
    for (const auto& builder : v.body.builder->builders()) {
        const MeshCollider& hull = *builder->targetCollider();
        EXPECT_EQ(hull.gameObject().layer(), 12);
        const auto& points = hull.vertices();
        ASSERT_FALSE(points.empty());
        // Every point is an outer corner of the group's cubes, and together they span the mesh's bounds.
        std::set<test::Centre> corners;
        for (const std::int32_t voxel : s.subStructures[static_cast<std::size_t>(builder->subStructureIndex())].n_indices)
            for (int k = 0; k < 8; ++k) {
                const glm::vec4 c = s.n_localPositions[voxel];
                corners.insert(test::Key({c.x + ((k & 1) ? 0.0695f : -0.0695f), c.y + ((k & 2) ? 0.0695f : -0.0695f),
                                    c.z + ((k & 4) ? 0.0695f : -0.0695f)}));
            }
        glm::vec3 lo(INFINITY), hi(-INFINITY);
        for (const glm::vec3& p : points) {
            EXPECT_TRUE(corners.count(test::Key(p))) << p.x << " " << p.y << " " << p.z;
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        const MeshBounds& drawn = builder->targetMesh()->bounds();
        EXPECT_NEAR(glm::distance(lo, drawn.min()), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::distance(hi, drawn.max()), 0.0f, 1e-4f);
        EXPECT_LT(points.size(), static_cast<std::size_t>(builder->targetMesh()->vertexCount()) / 4);
    }
}

TEST_P(VoxelArenaTest, BlastLandsOnTheNearestBoxThroughTheArmour) {
    VoxelCar v = SpawnVoxelCar(arena, "chassis_hauler", "bumper_spikes");
    v.car.receiver->Initialize(0.25f);
    arena.Step(2);
    std::vector<CollisionDamage> records;
    v.car.receiver->CollisionEvent.Add([&](CollisionDamage d) { records.push_back(d); });
    const glm::vec3 car = v.car.root->transform().position();
    const float hp = v.car.unit->currentHP;

    v.blasts->TakeDamage(car + glm::vec3(10.0f, 0.0f, 0.0f), 20.0f);
    v.blasts->TakeDamage(car + glm::vec3(10.0f, 0.0f, 0.0f), 20.0f);
    ASSERT_EQ(records.size(), 2u);
    const CollisionDamage& hit = records[0];
    EXPECT_FLOAT_EQ(hit.damage, 15.0f);
    EXPECT_EQ(hit.source.Get(), v.car.root);
    EXPECT_FALSE(hit.applyForce);
    EXPECT_FALSE(hit.showIndicator);
    EXPECT_NEAR(glm::distance(hit.direction, glm::vec3(-1.0f, 0.0f, 0.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(hit.point.y, car.y + 1.0f, 1e-5f);
    EXPECT_NEAR(hit.point.x - car.x, 1.0425f + 0.0695f, 1e-3f);  // the hauler's right flank
    EXPECT_EQ(records[1].point, hit.point);             // the same box again
    EXPECT_FLOAT_EQ(v.car.unit->currentHP, hp - 30.0f);
}

// Cells that empty and refill are hit again once they are back.
TEST_P(VoxelArenaTest, CarWithAllBoxesOffIgnoresBlastsUntilRepaired) {
    VoxelCar v = SpawnVoxelCar(arena, "chassis_brawler", "bumper_roller");
    arena.Step(2);
    int records = 0;
    v.car.receiver->CollisionEvent.Add([&](CollisionDamage) { ++records; });
    const glm::vec3 blast = v.car.root->transform().position() + glm::vec3(0.0f, 0.0f, -8.0f);

    v.body.manipulator->CarveAllVoxels();
    arena.Step(2);
    v.blasts->TakeDamage(blast, 10.0f);
    EXPECT_EQ(records, 0);
    EXPECT_EQ(v.blasts->ColliderCount(), 60);  // still listed

    v.body.manipulator->RepairVoxels(999.0f);
    arena.Step(2);
    v.blasts->TakeDamage(blast, 10.0f);
    EXPECT_EQ(records, 1);
}

// Car assembly builds and initialises the body after the car was created; a blast entry that looked
// for the body's boxes only when it was created left such a car immune.
TEST_P(VoxelArenaTest, BlastsLandOnABodyBuiltAfterTheCar) {
    enum class Order { BodyBuiltAfterTheBlastEntry, BlastEntryAddedToAnInitialisedBody };
    for (const Order order : {Order::BodyBuiltAfterTheBlastEntry, Order::BlastEntryAddedToAnInitialisedBody}) {
        const bool bodyLater = order == Order::BodyBuiltAfterTheBlastEntry;
        SCOPED_TRACE(bodyLater ? "body built after the blast entry" : "blast entry added to an initialised body");
        Car car = arena.SpawnCar(bodyLater ? -20.0f : 20.0f, 0.0f);
        VoxelExplosionDamageReceiver* blasts = nullptr;
        if (bodyLater) {
            blasts = car.root->AddComponent<VoxelExplosionDamageReceiver>();
            arena.Step(1);
            const glm::vec3 carPosition = car.root->transform().position();
            blasts->TakeDamage(carPosition + glm::vec3(5.0f, 0.0f, 0.0f), 10.0f);  // no body yet: nothing to hit
        }
        const test::Body body = AddVoxelBody(car);
        arena.Step(1);
        InitializeVoxelBody(body, "chassis_scout", "bumper_plow");
        arena.Step(2);
        if (!bodyLater) blasts = car.root->AddComponent<VoxelExplosionDamageReceiver>();
        int records = 0;
        car.receiver->CollisionEvent.Add([&](CollisionDamage) { ++records; });
        const float hp = car.unit->currentHP;

        blasts->TakeDamage(car.root->transform().position() + glm::vec3(5.0f, 0.0f, 0.0f), 10.0f);
        EXPECT_EQ(records, 1);
        EXPECT_EQ(blasts->ColliderCount(), 60);
        EXPECT_LT(car.unit->currentHP, hp);
    }
}

TEST_P(VoxelArenaTest, BlastAfterTheBodyIsGoneMissesQuietly) {
    VoxelCar v = SpawnVoxelCar(arena, "chassis_scout", "bumper_plow");
    arena.Step(2);
    int records = 0;
    v.car.receiver->CollisionEvent.Add([&](CollisionDamage) { ++records; });
    Object::Destroy(v.body.object);  // a preview rebuilt on a card press keeps its root
    arena.Step(1);
    v.blasts->TakeDamage(v.car.root->transform().position() + glm::vec3(5.0f, 0.0f, 0.0f), 10.0f);
    EXPECT_EQ(records, 0);
}

// Two frames per step: the hit is carved and rebuilt in the first, the boxes follow in the second.
TEST_P(VoxelArenaTest, HitUntilDestroyedThenRepairedToFull) {
    VoxelCar v = SpawnVoxelCar(arena, "chassis_hauler", "bumper_plow");
    arena.Step(2);
    test::ExpectBodyFollowsItsVoxels(v.body, "after set-up");

    RandomStream random(42);
    float health = 100.0f;
    int step = 0;
    while (health > 0.0f) {
        const float damage = random.Range(4.0f, 14.0f);
        health -= damage;
        const glm::vec3 hit = v.body.object->transform().position() +
                              glm::vec3(random.Range(-1.6f, 1.6f), random.Range(0.0f, 1.8f), random.Range(-2.4f, 3.2f));
        if (health > 0.0f) v.body.manipulator->CarveVoxels(hit, damage / 100.0f);
        else v.body.manipulator->CarveAllVoxels();
        arena.Step(2);
        test::ExpectBodyFollowsItsVoxels(v.body, "hit " + std::to_string(++step));
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(test::AliveCount(*v.body.structure), 0);

    while (test::AliveCount(*v.body.structure) < v.body.structure->VoxelCount()) {
        v.body.manipulator->RepairVoxels(random.Range(0.05f, 0.25f));
        arena.Step(2);
        test::ExpectBodyFollowsItsVoxels(v.body, "repair after step " + std::to_string(++step));
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(v.car.root->transform().position().y, 0.0f);  // still standing in the arena
    EXPECT_EQ(Debug::Count(LogType::Warning) + Debug::Count(LogType::Error), 0u);
}

INSTANTIATE_TEST_SUITE_P(Workers, VoxelArenaTest, testing::Values(1, 4));

}  // namespace
}  // namespace zemba
