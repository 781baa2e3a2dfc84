// Once a car body is set up, hitting and repairing it takes no heap memory: not the carve jobs, not the
// steps, not the mesh and box rebuilds, not the uploads, not the groups' convex hulls. Counted by
// support/CountingAllocator, so this lives in a binary of its own.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/jobs/Jobs.h"
#include "engine/physics/Collider.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "support/CountingAllocator.h"
#include "tests/game/voxel/VoxelTestBodies.h"

namespace zemba {
namespace {

TEST(VoxelAllocation, HitsRepairsAndTheirRebuildsAllocateNothingAfterSetUp) {
    World world;
    auto chassis = VoxelCloudLoader::Load(std::string(ZEMBA_CONTENT_DIR) + "/voxels/chassis_hauler.zvox");
    auto bumper = VoxelCloudLoader::Load(std::string(ZEMBA_CONTENT_DIR) + "/voxels/bumper_plow.zvox");
    ASSERT_TRUE(chassis && bumper);
    test::BodySettings settings;
    settings.minimumVoxelRatio = 0.2f;
    settings.horizontalDivisions = 5;
    settings.verticalDivisions = 9;
    settings.boundsCoverage = {2.6f, 4.8f};
    test::Body body = test::MakeBody({chassis, bumper}, settings);
    world.RunFrames(2, 0.02);
    for (const auto& group : body.builder->builders()) ASSERT_TRUE(group->targetCollider()->isActiveAndEnabled());

    int round = 0;
    auto cycle = [&] {
        const float x = static_cast<float>(round % 5) * 0.5f - 1.0f;
        body.manipulator->CarveVoxels(glm::vec3(x, 0.8f, 1.0f), 0.08f);
        body.manipulator->CarveVoxels(glm::vec3(-x, 0.5f, -1.5f), 0.05f);
        world.Frame(0.02);  // step: carves completed, rebuilds and refits scheduled and finished
        body.manipulator->RepairVoxels(0.2f);
        world.Frame(0.02);  // step: repair, rebuilds again
        ++round;
    };
    // Until the job records, the routine slots and the meshes' storage have reached their peak.
    for (int i = 0; i < 200; ++i) cycle();
    const std::uint64_t allocations = CountingAllocator::During([&] {
        for (int i = 0; i < 100; ++i) cycle();
    });
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(test::AliveCount(*body.structure), body.structure->VoxelCount());
}

}  // namespace
}  // namespace zemba
