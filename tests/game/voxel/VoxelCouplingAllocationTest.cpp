// Once the pools are warm, the coupling takes no heap memory: not a hit and its debris burst, not a
// repair with its fly-in and release, not a respawn of the whole car. Counted by
// support/CountingAllocator, so this lives in a binary of its own.
//
// Physics is in: the debris cubes fly on their bodies, the car's collision boxes come and go (both
// keeping their physics records while switched off) and its convex hulls are recomputed in place.
// Bullet's own blocks are not counted here: its contact solver grows its buffers whenever more cubes
// are at rest at once than ever before (switching bodies off and on takes none of Bullet's memory:
// tests/engine/physics/PhysicsAllocationTest.cpp).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "support/CountingAllocator.h"
#include "tests/game/voxel/CouplingTestCar.h"

namespace zemba {
namespace {

constexpr double DT = 0.02;

class CouplingAllocation : public ::testing::Test {
protected:
    World world;
    test::PiecePools pools{2000, 1000, DebrisCubePrefab()};
    test::CouplingCar car;

    void SetUp() override {
        auto chassis = VoxelCloudLoader::Load(std::string(ZEMBA_CONTENT_DIR) + "/voxels/chassis_hauler.zvox");
        auto bumper = VoxelCloudLoader::Load(std::string(ZEMBA_CONTENT_DIR) + "/voxels/bumper_plow.zvox");
        ASSERT_TRUE(chassis && bumper);
        test::CarSettings settings;
        settings.minimumVoxelRatio = 0.2f;
        settings.meshHolderHeightOffset = 0.2f;
        car = test::MakeCouplingCar(pools, {chassis, bumper}, settings);
        world.RunFrames(2, DT);
        for (const auto& group : car.body.builder->builders()) ASSERT_TRUE(group->targetCollider()->isActiveAndEnabled());
    }
    void Seconds(float seconds) { world.RunFrames(static_cast<int>(seconds / DT + 0.5f), DT); }

    // A hit with its burst, and a repair with its whole fly-in and release.
    void HitAndRepair(int round) {
        const float x = static_cast<float>(round % 5) * 0.5f - 1.0f;
        car.Hit(8.0f, glm::vec3(x, 0.8f, 1.0f));
        world.Frame(DT);
        car.unit->RepairVehicle(0.08f);
        Seconds(1.8f);
    }
    void DestroyAndRespawn() {
        car.Hit(1000.0f, glm::vec3(0.0f));
        world.Frame(DT);
        car.unit->Respawn();
        Seconds(1.8f);
    }
};

TEST_F(CouplingAllocation, HitsBurstsRepairsAndRespawnsAllocateNothingOnceThePoolsAreWarm) {
    // Until every piece has been out once and the frame's job records and lists have peaked; the
    // debris of these rounds has gone back by the time the counting starts.
    for (int i = 0; i < 6; ++i) HitAndRepair(i);
    DestroyAndRespawn();
    Seconds(8.0f);
    const std::uint64_t hits = CountingAllocator::During([&] {
        for (int i = 0; i < 6; ++i) HitAndRepair(i);
    });
    const std::uint64_t respawn = CountingAllocator::During([&] { DestroyAndRespawn(); });
    EXPECT_EQ(hits, 0);
    EXPECT_EQ(respawn, 0);
    EXPECT_EQ(test::AliveCount(*car.body.structure), car.body.structure->VoxelCount());
    EXPECT_EQ(pools.manager->GetPool(pools.debris)->CreatedCount(), 2000u);  // no pool ran dry
    EXPECT_EQ(pools.manager->GetPool(pools.repair)->CreatedCount(), 1000u);
}

}  // namespace
}  // namespace zemba
