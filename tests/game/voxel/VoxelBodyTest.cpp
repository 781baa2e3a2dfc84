// A whole car body from content hit late in a frame, and destroyed with every kind of job still in
// flight. Run under the sanitizer lanes, these are where a race or a job outliving its buffers would
// show. (The hit-until-destroyed check runs on the test car in the arena: VoxelArenaTest.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/World.h"
#include "engine/jobs/Jobs.h"
#include "engine/random/Random.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "tests/engine/jobs/AssertCounter.h"
#include "tests/game/voxel/VoxelTestBodies.h"

namespace zemba {
namespace {

using test::Body;
using test::BodySettings;
using test::MakeBody;

std::shared_ptr<const VoxelCloudSO> Content(const char* name) {
    return VoxelCloudLoader::LoadContent(name);
}

BodySettings CarSettings() {
    BodySettings s;
    s.minimumVoxelRatio = 0.2f;
    s.horizontalDivisions = 5;
    s.verticalDivisions = 9;
    s.boundsCoverage = {2.6f, 4.8f};
    return s;
}

class VoxelBodyTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override { Jobs::SetWorkerCount(GetParam()); }
    World world;
};

TEST_P(VoxelBodyTest, LateHitWhileTheFrameReadsTheFlagsIsDrawnOneRebuildLater) {
    Body body = MakeBody({Content("chassis_brawler"), Content("bumper_spikes")}, CarSettings());
    world.RunFrames(2, 0.02);
    // As a routine late in the frame would: meshes and boxes are being rebuilt, then a hit lands.
    body.structure->MarkAsChanged();
    body.manipulator->CarveVoxels(glm::vec3(0.5f, 0.8f, 1.6f), 0.3f);
    body.manipulator->RepairVoxels(0.1f);
    world.RunFrames(3, 0.02);
    test::ExpectBodyFollowsItsVoxels(body, "after the late hit");
}

// Stands for whatever runs after the car's own end-of-frame work (a preview rebuilt on a card press):
// it hits the car and asks for rebuilds just before the frame's destructions.
class LateSaboteur : public Component {
public:
    Body body;
    Routine HitAtEndOfFrame() {
        for (;;) {
            co_await WaitForEndOfFrame{};
            if (!body.object) continue;
            body.manipulator->CarveVoxels(glm::vec3(0.3f, 0.6f, 0.5f), 0.2f);
            body.structure->MarkAsChanged();
            body.manipulator->RepairVoxels(0.1f);
        }
    }
};

TEST_P(VoxelBodyTest, DestroyedWithJobsInFlightReleasesEverythingSafely) {
    test::AssertCounter asserts;
    auto* saboteur = GameObject::Create("Saboteur")->AddComponent<LateSaboteur>();
    for (int round = 0; round < 4; ++round) {
        saboteur->body = MakeBody({Content("chassis_scout"), Content("bumper_roller")}, CarSettings(), "Preview");
        if (round == 0) saboteur->StartRoutine(saboteur->HitAtEndOfFrame());
        // Round 0 goes at once, with its cell lists still filling; the others after a few frames.
        world.RunFrames(round, 0.02);
        Object::Destroy(saboteur->body.object);
        world.Frame(0.02);
        saboteur->body = {};
    }
    // And a whole world torn down (a scene load) with carves, rebuilds and refits in flight.
    Body last = MakeBody({Content("chassis_hauler"), Content("bumper_plow")}, CarSettings());
    world.RunFrames(2, 0.02);
    last.manipulator->CarveVoxels(glm::vec3(0.0f, 0.5f, 1.0f), 0.5f);
    last.structure->MarkAsChanged();
    EXPECT_EQ(asserts.Count(), 0) << asserts.LastMessage();
}

INSTANTIATE_TEST_SUITE_P(Workers, VoxelBodyTest, testing::Values(1, 4));

}  // namespace
}  // namespace zemba
