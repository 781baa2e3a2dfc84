// Damage and repair reach the voxels: hits carve in proportion to the damage and the killing hit
// carves everything; carved voxels throw debris from the pool (half of them, at most 350 a step);
// repairs and respawns fly repair pieces onto the restored voxels, block carving and damage for the
// fly-in, rebuild, and hand the pieces back 0.1 s later; and a restore that begins while the previous
// one's pieces wait for their release does not leave the car blocked.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/render/MeshRenderer.h"
#include "game/voxel/DynamicVoxelPiecePoolable.h"
#include "game/voxel/StaticVoxelPiecePoolable.h"
#include "tests/game/voxel/CouplingTestCar.h"

namespace zemba {
namespace {

using test::Block;
using test::CarSettings;
using test::CouplingCar;
using test::MakeCloud;
using test::MakeCouplingCar;
using test::PiecePools;
using Repair = CollectableVoxelRepairer::RepairState;

constexpr double DT = 0.02;

// Even voxels painted, odd ones glass: a piece's material tells which voxel it stands for.
std::shared_ptr<const VoxelCloudSO> TwoMaterialCloud(const std::vector<glm::vec4>& positions) {
    test::Group paint{"Paint", {}}, glass{"Glass", {}};
    for (int i = 0; i < static_cast<int>(positions.size()); ++i) (i % 2 ? glass : paint).indices.push_back(i);
    return MakeCloud(positions, {paint, glass});
}

// The voxels nearest `local`, by the carve's distance (ties to the lower index).
std::vector<int> NearestFirst(const std::vector<glm::vec4>& positions, glm::vec3 local, int count) {
    std::vector<int> order(positions.size());
    std::iota(order.begin(), order.end(), 0);
    auto distance = [&](int v) {
        const glm::vec3 d = glm::vec3(positions[static_cast<std::size_t>(v)]) - local;
        return glm::dot(d, d);
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return distance(a) < distance(b); });
    order.resize(static_cast<std::size_t>(count));
    return order;
}

std::set<int> Carved(const VoxelStructure& s) {
    std::set<int> out;
    for (int v = 0; v < s.VoxelCount(); ++v)
        if (!s.n_States[v]) out.insert(v);
    return out;
}

// The pieces of that kind that are out of their pool, wherever they are now.
template <class Piece>
std::vector<Piece*> PiecesOut() {
    std::vector<Piece*> out;
    for (Piece* p : GameObject::FindObjectsOfType<Piece>(/*includeInactive=*/true))
        if (!p->insidePool) out.push_back(p);
    return out;
}

int DrawnIndices(const CouplingCar& car) {
    int indices = 0;
    for (const auto& b : car.body.builder->builders()) indices += b->targetMesh()->indexCount();
    return indices;
}

// ---------------------------------------------------------------------------------------------------

struct HitCase {
    const char* name;
    float hpBefore;
    float damage;
    int carved;  // of 100 voxels on a 100-HP car
};

class HitsCarve : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitsCarve, InProportionToTheDamageAndTheKillingHitCarvesAll) {
    const HitCase& c = GetParam();
    World world;
    PiecePools pools;
    const std::vector<glm::vec4> positions = Block(100, 10);
    CouplingCar car = MakeCouplingCar(pools, {MakeCloud(positions)});
    world.Frame(DT);
    car.unit->currentHP = c.hpBefore;
    const glm::vec3 point(-1.36f, 0.52f, -1.04f);  // off the lattice: no ties
    car.Hit(c.damage, point);
    world.Frame(DT);
    const std::vector<int> nearest = NearestFirst(positions, point, c.carved);
    EXPECT_EQ(Carved(*car.body.structure), std::set<int>(nearest.begin(), nearest.end()));
}

INSTANTIATE_TEST_SUITE_P(Table, HitsCarve,
                         ::testing::Values(HitCase{"AQuarterOfTheHitPointsCarvesAQuarter", 100, 25, 25},
                                           HitCase{"ATenthCarvesATenth", 100, 10, 10},
                                           HitCase{"TheKillingHitCarvesEverything", 30, 30, 100},
                                           HitCase{"AnOverkillCarvesEverythingOnce", 30, 80, 100}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------------

struct DebrisCase {
    const char* name;
    int carved;
    int pieces;
};

class Debris : public ::testing::TestWithParam<DebrisCase> {};

TEST_P(Debris, FliesForTheNearerHalfOfAStepsVoxelsAtMost350) {
    const DebrisCase& c = GetParam();
    World world;
    PiecePools pools;
    const std::vector<glm::vec4> positions = Block(2000, 40);
    CouplingCar car = MakeCouplingCar(pools, {TwoMaterialCloud(positions)});
    const glm::quat yaw = Math::AngleAxis(90.0f, Math::WORLD_UP);
    car.root->transform().SetPositionAndRotation(glm::vec3(5.0f, 0.0f, 3.0f), yaw);
    world.Frame(DT);

    const glm::vec3 local(-1.36f, 0.52f, -1.04f);
    car.body.manipulator->CarveVoxels(car.root->transform().TransformPoint(local), (static_cast<float>(c.carved) + 0.5f) / 2000.0f);
    world.Frame(DT);
    ASSERT_EQ(static_cast<int>(Carved(*car.body.structure).size()), c.carved);
    EXPECT_EQ(pools.Out(pools.debris), c.pieces);

    // Each piece stands on one of the nearer half of the carved voxels, turned like the car, in its
    // voxel's material.
    std::vector<int> nearer = NearestFirst(positions, local, c.carved / 2);
    std::set<int> unclaimed(nearer.begin(), nearer.end());
    for (DynamicVoxelPiecePoolable* piece : PiecesOut<DynamicVoxelPiecePoolable>()) {
        const glm::vec3 at = piece->transform().position();
        auto it = std::find_if(unclaimed.begin(), unclaimed.end(), [&](int v) {
            return glm::length(car.root->transform().TransformPoint(glm::vec3(positions[static_cast<std::size_t>(v)])) - at) < 1e-4f;
        });
        ASSERT_NE(it, unclaimed.end()) << "a piece at no nearer-half voxel";
        EXPECT_EQ(piece->GetComponent<MeshRenderer>()->sharedMaterial, *it % 2 ? "Glass" : "Paint");
        EXPECT_LT(Math::Angle(piece->transform().rotation(), yaw), 0.01f);
        unclaimed.erase(it);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Debris,
                         ::testing::Values(DebrisCase{"OneVoxelThrowsNone", 1, 0}, DebrisCase{"NineThrowFour", 9, 4},
                                           DebrisCase{"SevenHundredThrow350", 700, 350},
                                           DebrisCase{"AThousandThrow350", 1000, 350}),
                         [](const auto& p) { return std::string(p.param.name); });

// The killing hit carves nothing at its point: everything goes at once, so the debris is the half of
// the car nearest its underside (where a whole-car carve is centred), not the voxels at the hit.
TEST(DebrisOfAWreck, FliesFromTheWholeCarNotFromTheKillingHit) {
    World world;
    PiecePools pools;
    const std::vector<glm::vec4> positions = Block(100, 10);
    CouplingCar car = MakeCouplingCar(pools, {MakeCloud(positions)});
    world.Frame(DT);
    car.unit->currentHP = 30.0f;
    car.Hit(30.0f, glm::vec3(-1.36f, 0.52f, -1.04f));
    world.Frame(DT);
    ASSERT_EQ(test::AliveCount(*car.body.structure), 0);
    const std::vector<int> nearer = NearestFirst(positions, glm::vec3(0.0f, -1.0f, 0.0f), 50);
    std::set<int> expected(nearer.begin(), nearer.end()), flew;
    for (DynamicVoxelPiecePoolable* piece : PiecesOut<DynamicVoxelPiecePoolable>())
        for (int v = 0; v < 100; ++v)
            if (glm::length(glm::vec3(positions[static_cast<std::size_t>(v)]) - piece->transform().position()) < 1e-4f) flew.insert(v);
    EXPECT_EQ(flew, expected);
}

// ---------------------------------------------------------------------------------------------------

class Repairs : public ::testing::Test {
protected:
    World world;
    PiecePools pools;

    // Frames until `done` holds (at most `limit` seconds); the game time it first held.
    template <class F>
    float RunUntil(F done, float limit = 5.0f) {
        const float end = Time::time() + limit;
        while (!done() && Time::time() < end) world.Frame(DT);
        EXPECT_TRUE(done()) << "not reached within " << limit << " s";
        return Time::time();
    }
};

TEST_F(Repairs, ARespawnFliesAThousandPiecesInBlocksFor1515msAndReleasesThem100msAfterTheRebuild) {
    CouplingCar car = MakeCouplingCar(pools, {MakeCloud(Block(1200, 30))});
    world.Frame(DT);
    car.Hit(100.0f, glm::vec3(0.0f));  // destroyed: every voxel carved
    world.Frame(DT);
    ASSERT_EQ(test::AliveCount(*car.body.structure), 0);
    world.Frame(DT);  // the empty mesh is drawn
    ASSERT_EQ(DrawnIndices(car), 0);

    car.unit->Respawn();
    world.Frame(DT);
    const float restored = Time::time();
    EXPECT_EQ(test::AliveCount(*car.body.structure), 1200);
    EXPECT_EQ(car.repairer->staticPieceCursor(), 1000);  // capped
    EXPECT_EQ(pools.Out(pools.repair), 1000);
    EXPECT_TRUE(car.unit->blockDamage);
    EXPECT_TRUE(car.body.manipulator->blockCarving());
    EXPECT_FLOAT_EQ(car.repairer->finishRepairTimestamp() - restored, 1.515f);

    // Invulnerable and uncarvable for the fly-in; the restored voxels stay undrawn.
    car.Hit(50.0f, glm::vec3(0.0f));
    car.body.manipulator->CarveVoxels(glm::vec3(0.0f), 0.5f);
    const float unblocked = RunUntil([&] { return !car.unit->blockDamage; });
    EXPECT_GE(unblocked - restored, 1.515f - 1e-4f);
    EXPECT_LT(unblocked - restored, 1.515f + DT);
    EXPECT_EQ(car.unit->currentHP, 100.0f);
    EXPECT_EQ(test::AliveCount(*car.body.structure), 1200);
    EXPECT_FALSE(car.body.manipulator->blockCarving());
    EXPECT_EQ(DrawnIndices(car), 36 * 1200);  // rebuilt at the end of the unblocking frame
    EXPECT_EQ(pools.Out(pools.repair), 1000);  // still resting on the rebuilt cubes

    const float released = RunUntil([&] { return pools.Out(pools.repair) == 0; });
    EXPECT_GE(released - unblocked, 0.1f - 1e-4f);
    EXPECT_LT(released - unblocked, 0.1f + DT);
    EXPECT_EQ(car.repairer->state(), Repair::Idle);
}

TEST_F(Repairs, PiecesLandExactlyOnTheRestoredVoxelsInTheirMaterial) {
    const std::vector<glm::vec4> positions = Block(200, 20);
    CarSettings settings;
    settings.meshHolderHeightOffset = 0.3f;
    CouplingCar car = MakeCouplingCar(pools, {TwoMaterialCloud(positions)}, settings);
    car.root->transform().SetPositionAndRotation(glm::vec3(-4.0f, 1.0f, 2.0f), Math::AngleAxis(30.0f, Math::WORLD_UP));
    world.Frame(DT);
    car.Hit(20.0f, car.root->transform().TransformPoint(glm::vec3(-1.3f, 0.5f, -1.0f)));
    world.Frame(DT);
    const std::set<int> carved = Carved(*car.body.structure);
    ASSERT_EQ(carved.size(), 40u);

    car.unit->RepairVehicle(0.2f);
    world.Frame(DT);
    ASSERT_EQ(car.repairer->staticPieceCursor(), 40);
    RunUntil([&] { return car.repairer->state() == Repair::Releasing; });
    std::set<int> unclaimed = carved;
    for (StaticVoxelPiecePoolable* piece : PiecesOut<StaticVoxelPiecePoolable>()) {
        ASSERT_EQ(piece->transform().parent(), &car.root->transform());
        const glm::vec3 at = piece->transform().localPosition();
        auto it = std::find_if(unclaimed.begin(), unclaimed.end(), [&](int v) {
            return glm::length(glm::vec3(positions[static_cast<std::size_t>(v)]) + glm::vec3(0, 0.3f, 0) - at) < 1e-5f;
        });
        ASSERT_NE(it, unclaimed.end()) << "a piece on no restored voxel";
        EXPECT_EQ(piece->GetComponent<MeshRenderer>()->sharedMaterial, *it % 2 ? "Glass" : "Paint");
        EXPECT_EQ(piece->transform().localRotation(), glm::quat(1, 0, 0, 0));
        EXPECT_EQ(piece->transform().localScale(), glm::vec3(StaticVoxelPiecePoolable::originalScale));
        unclaimed.erase(it);
    }
    EXPECT_TRUE(unclaimed.empty());
}

TEST_F(Repairs, ARepairWithNothingCarvedChangesNothingAndBlocksNothing) {
    CouplingCar car = MakeCouplingCar(pools, {MakeCloud(Block(100, 10))});
    world.Frame(DT);
    car.unit->currentHP = 50.0f;
    car.unit->RepairVehicle(0.5f);
    world.RunFrames(3, DT);
    EXPECT_EQ(car.repairer->state(), Repair::Idle);
    EXPECT_FALSE(car.unit->blockDamage);
    EXPECT_FALSE(car.body.manipulator->blockCarving());
    EXPECT_EQ(pools.Out(pools.repair), 0);
}

// The fault this guards against: a restore in the 0.1 s between one animation's end and its pieces'
// release used to have that release hand back the new pieces too and reset the count, after which
// nothing lifted the block: no carving, no damage and undrawn voxels for the rest of the battle.
TEST_F(Repairs, ARestoreWhileAReleaseIsPendingKeepsItsPiecesAndEndsItsOwnBlock) {
    CouplingCar car = MakeCouplingCar(pools, {MakeCloud(Block(200, 20))});
    world.Frame(DT);
    car.Hit(25.0f, glm::vec3(-1.3f, 0.5f, -1.0f));  // 50 voxels carved
    world.Frame(DT);
    car.unit->RepairVehicle(0.1f);  // 20 come back
    world.Frame(DT);
    ASSERT_EQ(car.repairer->staticPieceCursor(), 20);
    const float firstUnblocked = RunUntil([&] { return car.repairer->state() == Repair::Releasing; });

    car.unit->RepairVehicle(0.1f);  // 20 more, inside the first release's 0.1 s
    world.Frame(DT);
    const float secondRestored = Time::time();
    ASSERT_LT(secondRestored - firstUnblocked, CollectableVoxelRepairer::RELEASE_DELAY);
    EXPECT_EQ(car.repairer->state(), Repair::Animating);
    EXPECT_EQ(car.repairer->staticPieceCursor(), 20);  // only the second restore's pieces
    EXPECT_EQ(pools.Out(pools.repair), 20);            // the first restore's are back
    EXPECT_TRUE(car.unit->blockDamage);

    // Past the moment the first release was due: the second animation is untouched.
    world.RunFrames(10, DT);
    EXPECT_EQ(car.repairer->staticPieceCursor(), 20);
    EXPECT_EQ(pools.Out(pools.repair), 20);
    EXPECT_TRUE(car.unit->blockDamage);
    EXPECT_TRUE(car.body.manipulator->blockCarving());

    const float secondUnblocked = RunUntil([&] { return !car.unit->blockDamage; });
    EXPECT_GE(secondUnblocked - secondRestored, 1.515f - 1e-4f);
    EXPECT_FALSE(car.body.manipulator->blockCarving());
    RunUntil([&] { return car.repairer->state() == Repair::Idle; });
    EXPECT_EQ(pools.Out(pools.repair), 0);
    world.Frame(DT);
    EXPECT_EQ(DrawnIndices(car), 36 * test::AliveCount(*car.body.structure));

    // The car takes hits and loses voxels again.
    const int alive = test::AliveCount(*car.body.structure);
    car.Hit(10.0f, glm::vec3(0.0f, 0.5f, 0.0f));
    world.Frame(DT);
    EXPECT_EQ(car.unit->currentHP, 85.0f);  // 100 - 25 + 10 + 10 - 10
    EXPECT_EQ(test::AliveCount(*car.body.structure), alive - 20);
}

TEST_F(Repairs, ARestoreDuringAnAnimationJoinsItAndTheBlockLastsFromTheLatest) {
    CouplingCar car = MakeCouplingCar(pools, {MakeCloud(Block(200, 20))});
    world.Frame(DT);
    car.Hit(25.0f, glm::vec3(-1.3f, 0.5f, -1.0f));
    world.Frame(DT);
    car.unit->RepairVehicle(0.1f);
    world.Frame(DT);
    world.RunFrames(25, DT);
    car.unit->RepairVehicle(0.1f);
    world.Frame(DT);
    const float latest = Time::time();
    EXPECT_EQ(car.repairer->staticPieceCursor(), 40);
    const float unblocked = RunUntil([&] { return !car.unit->blockDamage; });
    EXPECT_GE(unblocked - latest, 1.515f - 1e-4f);
    EXPECT_EQ(pools.Out(pools.repair), 40);
    RunUntil([&] { return pools.Out(pools.repair) == 0; });
}

TEST_F(Repairs, ACarWithoutRepairPiecesIsStillUnblockedWhenTheFlyInIsOver) {
    CouplingCar car = MakeCouplingCar(pools, {MakeCloud(Block(100, 10))});
    car.repairer->voxelPieceRecipe = nullptr;
    world.Frame(DT);
    car.Hit(30.0f, glm::vec3(0.0f));
    world.Frame(DT);
    car.unit->RepairVehicle(0.3f);
    world.Frame(DT);
    const float restored = Time::time();
    EXPECT_TRUE(car.unit->blockDamage);
    const float unblocked = RunUntil([&] { return !car.unit->blockDamage; });
    EXPECT_GE(unblocked - restored, 1.515f - 1e-4f);
    EXPECT_FALSE(car.body.manipulator->blockCarving());
}

}  // namespace
}  // namespace zemba
