// Carving and repair: which voxels a hit removes (against an independent nearest-first ranking), what a
// step announces, how carves and repairs of one step net out, blocking, and that replays remove the
// same voxels on any number of workers.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/jobs/Jobs.h"
#include "engine/math/Math.h"
#include "tests/game/voxel/VoxelTestBodies.h"

namespace zemba {
namespace {

using test::Body;
using test::BodySettings;
using test::MakeBody;
using test::MakeCloud;

// n x n x n voxels, 0.139 apart from the origin; w (the carve weight) grows with the index when asked.
std::vector<glm::vec4> Grid(int n, float weightStep = 0.0f) {
    // x runs fastest, then z, then y, so the voxel at (x, y, z) has index y * n * n + z * n + x.
    // The size is read before the append and equals the new voxel's index. With a weight step, w
    // cycles through 0 to 6 steps and starts again at every seventh voxel.
    std::vector<glm::vec4> out;
    for (int y = 0; y < n; ++y)
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x)
                out.emplace_back(0.139f * x, 0.139f * y, 0.139f * z, weightStep * static_cast<float>(out.size() % 7));
    return out;
}

// The first `count` voxels by (squared four-component distance to `local`, voxel index).
std::vector<int> NearestFirst(const std::vector<glm::vec4>& positions, glm::vec3 local, int count) {
    // Ranks all voxels by a full sort, dead ones included, so a test that has carved before must
    // skip the leading entries itself. The count must not exceed the number of voxels, or the
    // resize would pad the result with index 0.
    std::vector<int> order(positions.size());
    std::iota(order.begin(), order.end(), 0);
    auto distance = [&](int v) {
        const glm::vec4 d = positions[static_cast<std::size_t>(v)] - glm::vec4(local, 0.0f);
        // The hit has w = 0, so a voxel's weight acts as distance along a fourth axis and moves it
        // back in the ranking.
        return d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w;
    };
    // The sort is stable and starts from ascending indices, so equal distances leave the lower
    // index first.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return distance(a) < distance(b); });
    order.resize(static_cast<std::size_t>(count));
    return order;
}

// Keeps what a body announces, one entry for each event, so the list sizes also count the events.
// The handlers capture this object's address, so it must stay in place while the body can still
// raise them.
struct Recorder {
    struct Carved {
        std::vector<int> fresh;
        int indexStart;
        glm::vec3 average;
    };
    std::vector<Carved> carved;
    std::vector<std::vector<int>> restored;
    int dataChanged = 0;

    void Attach(const Body& body) {
        // The event passes the whole carve list in carve order and the position where this step's
        // voxels begin. Just that tail is copied, so the record doesn't depend on the list
        // afterwards.
        body.manipulator->VoxelsCarvedEvent.Add([this](NativeSlice<const std::int32_t> list, int start, glm::vec3 average) {
            carved.push_back({std::vector<int>(list.begin() + start, list.end()), start, average});
        });
        body.manipulator->VoxelsRestoredEvent.Add(
            [this](const std::vector<std::int32_t>& voxels) { restored.emplace_back(voxels.begin(), voxels.end()); });
        body.structure->VoxelStructureDataChangedEvent.Add([this](VoxelStructure*) { ++dataChanged; });
    }
};

// The minimum ratio m scales a hit or repair: it covers (1 - m) x ratio x total voxels. With m = 0
// the ratio is simply a share of the total.
BodySettings ManipulatorOnly(float minimumVoxelRatio) {
    BodySettings s;
    s.minimumVoxelRatio = minimumVoxelRatio;
    s.withBuilder = false;
    s.withColliders = false;
    return s;
}

class VoxelStateManipulatorTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override { Jobs::SetWorkerCount(GetParam()); }

    // The positions are copied for the reference ranking before they are moved into the cloud. The
    // body has a single cloud, so an index into the copy is also the voxel's index in the
    // structure.
    Body Make(std::vector<glm::vec4> positions, float minimumVoxelRatio) {
        cloudPositions = positions;
        Body body = MakeBody({MakeCloud(std::move(positions))}, ManipulatorOnly(minimumVoxelRatio));
        recorder.Attach(body);
        return body;
    }

    World world;
    Recorder recorder;
    std::vector<glm::vec4> cloudPositions;
};

TEST_P(VoxelStateManipulatorTest, HitRemovesTheNearestAliveVoxelsNearestFirst) {
    Body body = Make(Grid(10), 0.2f);
    // Moved and turned, so the hit, given in world space, matches the ranking only if the
    // manipulator takes it into the body's local space.
    body.object->transform().SetPositionAndRotation(glm::vec3(5.0f, 0.0f, 2.0f), Math::AngleAxis(90.0f, Math::WORLD_UP));
    const glm::vec3 hit(5.4f, 0.6f, 1.3f);
    const glm::vec3 local = body.object->transform().InverseTransformPoint(hit);

    body.manipulator->CarveVoxels(hit, 0.1f);  // (1 - 0.2) x 0.1 x 1000 = 80
    world.Frame(0.02);

    ASSERT_EQ(recorder.carved.size(), 1u);
    EXPECT_EQ(recorder.carved[0].indexStart, 0);
    EXPECT_EQ(recorder.carved[0].fresh, NearestFirst(cloudPositions, local, 80));
    EXPECT_EQ(test::AliveCount(*body.structure), 920);
    EXPECT_NEAR(glm::distance(recorder.carved[0].average, hit), 0.0f, 1e-4f);
    EXPECT_EQ(recorder.dataChanged, 1);
    // The cursor stands at the end of the carve list after the step, which is also where the next
    // hit's voxels begin.
    EXPECT_EQ(body.manipulator->lastEjectedCursor(), 80);

    // The next hit skips what is gone and takes the next nearest.
    body.manipulator->CarveVoxels(hit, 0.05f);
    world.Frame(0.02);
    ASSERT_EQ(recorder.carved.size(), 2u);
    EXPECT_EQ(recorder.carved[1].indexStart, 80);
    // The second hit takes 0.8 x 0.05 x 1000 = 40 voxels. From the same point these are ranks 80
    // to 119, so the first 80 of a 120-long ranking are skipped.
    const std::vector<int> next = NearestFirst(cloudPositions, local, 120);
    EXPECT_EQ(recorder.carved[1].fresh, std::vector<int>(next.begin() + 80, next.end()));
}

TEST_P(VoxelStateManipulatorTest, CarveWeightPushesVoxelsBack) {
    Body body = Make(Grid(6, 0.3f), 0.0f);
    body.manipulator->CarveVoxels(glm::vec3(0.3f, 0.3f, 0.3f), 0.1f);
    world.Frame(0.02);
    ASSERT_EQ(recorder.carved.size(), 1u);
    // 0.1 x 216 = 21.6 truncates to 21. Weights run from 0 to 1.8, while no grid point is farther
    // than about 0.68 from the hit, so a voxel of weight 0.9 or more ranks behind all those of
    // weight 0.
    EXPECT_EQ(recorder.carved[0].fresh, NearestFirst(cloudPositions, glm::vec3(0.3f), 21));
}

TEST_P(VoxelStateManipulatorTest, CountThatTruncatesToZeroStillRemovesTheNearestVoxel) {
    Body body = Make(Grid(8), 0.0f);  // 512 voxels
    // Drops the last 12 positions from the ranking, because the same voxels are switched off by
    // hand below.
    cloudPositions.resize(500);
    // Must come before the flags are written directly, so that no job still uses them.
    body.structure->BeginMainThreadWrite();
    for (int v = 500; v < 512; ++v) body.structure->n_States[v] = false;  // 500 alive, but V = 512
    body.manipulator->CarveVoxels(glm::vec3(0.5f, 0.4f, 0.3f), 0.001f);   // 0.512 truncates to 0
    world.Frame(0.02);
    ASSERT_EQ(recorder.carved.size(), 1u);
    EXPECT_EQ(recorder.carved[0].fresh, NearestFirst(cloudPositions, glm::vec3(0.5f, 0.4f, 0.3f), 1));
}

TEST_P(VoxelStateManipulatorTest, HitOnAFullyCarvedCarDoesNothing) {
    Body body = Make(Grid(5), 0.2f);
    body.manipulator->CarveAllVoxels();
    world.Frame(0.02);
    ASSERT_EQ(recorder.carved.size(), 1u);
    EXPECT_EQ(recorder.carved[0].fresh.size(), 125u);
    EXPECT_EQ(test::AliveCount(*body.structure), 0);

    // The minimum of one voxel per hit doesn't apply when none is alive. The step raises neither
    // event, so both counts stay at 1 from the full carve.
    body.manipulator->CarveVoxels(glm::vec3(0.0f), 0.5f);
    world.Frame(0.02);
    EXPECT_EQ(recorder.carved.size(), 1u);
    EXPECT_EQ(recorder.dataChanged, 1);
}

TEST_P(VoxelStateManipulatorTest, TwoHitsBeforeOneStepMakeOneEventInRequestOrder) {
    Body body = Make(Grid(10), 0.0f);
    body.object->transform().SetPosition(glm::vec3(1.0f, 0.0f, -3.0f));
    const glm::vec3 first(1.1f, 0.2f, -2.9f), second(2.2f, 1.1f, -1.8f);
    body.manipulator->CarveVoxels(first, 0.01f);
    body.manipulator->CarveVoxels(second, 0.02f);
    EXPECT_EQ(body.manipulator->PendingCarveCount(), 2);
    world.Frame(0.02);

    ASSERT_EQ(recorder.carved.size(), 1u);
    // The body is moved but not turned, so subtracting its position is enough to get local space.
    // The hits take 0.01 x 1000 = 10 and 0.02 x 1000 = 20 voxels.
    std::vector<int> expected = NearestFirst(cloudPositions, first - glm::vec3(1.0f, 0.0f, -3.0f), 10);
    const std::vector<int> secondPart = NearestFirst(cloudPositions, second - glm::vec3(1.0f, 0.0f, -3.0f), 20);
    expected.insert(expected.end(), secondPart.begin(), secondPart.end());
    // In request order; the two regions are far apart, so neither hit takes the other's voxels.
    ASSERT_EQ(recorder.carved[0].fresh.size(), 30u);
    EXPECT_EQ(recorder.carved[0].fresh, expected);
    // The average is over hit points, not voxels: both count equally although the second removes
    // twice as many.
    EXPECT_NEAR(glm::distance(recorder.carved[0].average, (first + second) * 0.5f), 0.0f, 1e-4f);
    EXPECT_EQ(body.manipulator->PendingCarveCount(), 0);
}

TEST_P(VoxelStateManipulatorTest, RepairRestoresLastCarvedFirst) {
    Body body = Make(Grid(10), 0.2f);
    body.manipulator->CarveVoxels(glm::vec3(0.0f), 0.0375f);  // 0.8 x 0.0375 x 1000 = 30
    world.Frame(0.02);
    ASSERT_EQ(recorder.carved.size(), 1u);
    std::vector<int> carved = recorder.carved[0].fresh;
    ASSERT_EQ(carved.size(), 30u);

    // 0.8 x 0.05 x 1000 = 40 exceeds the 30 carved, so the repair stops at the start of the carve
    // list.
    body.manipulator->RepairVoxels(0.05f);  // n = 40, only 30 to give back
    world.Frame(0.02);
    ASSERT_EQ(recorder.restored.size(), 1u);
    std::reverse(carved.begin(), carved.end());
    EXPECT_EQ(recorder.restored[0], carved);
    EXPECT_EQ(test::AliveCount(*body.structure), 1000);
    EXPECT_EQ(body.manipulator->CarvedCount(), 0);
    EXPECT_EQ(body.manipulator->lastEjectedCursor(), 0);
    EXPECT_EQ(recorder.dataChanged, 2);
}

// Repair pieces fly back in the reverse of the carve: the farthest voxel of the latest hit first.
TEST_P(VoxelStateManipulatorTest, PartialRepairGivesBackTheLatestCarvedInReverseCarveOrder) {
    Body body = Make(Grid(10), 0.0f);
    const glm::vec3 first(0.0f), second(1.25f, 1.1f, 1.25f);
    body.manipulator->CarveVoxels(first, 0.05f);  // 50
    world.Frame(0.02);
    body.manipulator->CarveVoxels(second, 0.03f);  // 30, far from the first
    world.Frame(0.02);
    std::vector<int> carveOrder = NearestFirst(cloudPositions, first, 50);
    const std::vector<int> secondHit = NearestFirst(cloudPositions, second, 30);
    carveOrder.insert(carveOrder.end(), secondHit.begin(), secondHit.end());

    body.manipulator->RepairVoxels(0.04f);  // 40: the second hit and the last 10 of the first
    world.Frame(0.02);
    ASSERT_EQ(recorder.restored.size(), 1u);
    // Reading the carve order backwards gives the second hit's 30 voxels, farthest first, then
    // ranks 49 down to 40 of the first hit. Ranks 0 to 39 stay carved, leaving 1000 - 80 + 40 =
    // 960 alive.
    const std::vector<int> expected(carveOrder.rbegin(), carveOrder.rbegin() + 40);
    EXPECT_EQ(recorder.restored[0], expected);
    for (int i = 0; i < 40; ++i) EXPECT_FALSE(body.structure->n_States[carveOrder[static_cast<std::size_t>(i)]]) << i;
    EXPECT_EQ(test::AliveCount(*body.structure), 960);
}

TEST_P(VoxelStateManipulatorTest, RepairBelowOneVoxelIsConsumedAndDropped) {
    Body body = Make(Grid(10), 0.0f);
    body.manipulator->CarveVoxels(glm::vec3(0.0f), 0.01f);
    world.Frame(0.02);
    // A repair has no minimum of one voxel, unlike a carve. The ratio is cleared even though
    // nothing came back, so small repairs in separate steps don't add up.
    body.manipulator->RepairVoxels(0.0005f);  // 0.5 voxels
    world.Frame(0.02);
    EXPECT_TRUE(recorder.restored.empty());
    EXPECT_EQ(body.manipulator->cachedRepairRatio(), 0.0f);
    EXPECT_EQ(test::AliveCount(*body.structure), 990);
    world.Frame(0.02);
    EXPECT_EQ(test::AliveCount(*body.structure), 990);
}

TEST_P(VoxelStateManipulatorTest, RepairWithNothingCarvedIsDropped) {
    Body body = Make(Grid(4), 0.0f);
    body.manipulator->RepairVoxels(0.5f);
    world.Frame(0.02);
    // Carves 0.25 x 64 = 16 voxels. Had the earlier repair been kept, its 32 would have brought
    // them all back and left 64 alive.
    body.manipulator->CarveVoxels(glm::vec3(0.0f), 0.25f);
    world.Frame(0.02);
    EXPECT_TRUE(recorder.restored.empty());
    EXPECT_EQ(test::AliveCount(*body.structure), 48);  // the earlier repair did not wait for this hit
}

TEST_P(VoxelStateManipulatorTest, CarveAndRepairInOneStepNetOut) {
    Body body = Make(Grid(10), 0.0f);
    // Leaves 50 older carved voxels, which makes the order visible: if the repair below ran before
    // the carve, it would give back 10 of these and the flags would differ.
    body.manipulator->CarveVoxels(glm::vec3(0.5f), 0.05f);
    world.Frame(0.02);
    const int changedBefore = recorder.dataChanged;
    std::vector<bool> before(body.structure->n_States.begin(), body.structure->n_States.end());

    body.manipulator->CarveVoxels(glm::vec3(1.0f, 0.2f, 0.1f), 0.01f);  // 10 voxels
    body.manipulator->RepairVoxels(0.01f);                                // 10 voxels
    world.Frame(0.02);
    // The carve adds 10 to the end of the list and the repair takes the same 10 off again. With no
    // net change, the step raises no event, and the one recorded carve is the earlier one.
    EXPECT_EQ(std::vector<bool>(body.structure->n_States.begin(), body.structure->n_States.end()), before);
    EXPECT_EQ(recorder.carved.size(), 1u);
    EXPECT_TRUE(recorder.restored.empty());
    EXPECT_EQ(recorder.dataChanged, changedBefore);
}

TEST_P(VoxelStateManipulatorTest, NetGainAnnouncesOnlyTheSurplusCarve) {
    Body body = Make(Grid(10), 0.0f);
    body.manipulator->CarveVoxels(glm::vec3(0.5f), 0.03f);  // 30
    body.manipulator->RepairVoxels(0.01f);                  // 10 of them come straight back
    world.Frame(0.02);
    ASSERT_EQ(recorder.carved.size(), 1u);
    // The repair undid the farthest 10 of the hit's 30: the nearest 20 stay carved.
    EXPECT_EQ(recorder.carved[0].fresh, NearestFirst(cloudPositions, glm::vec3(0.5f), 20));
    EXPECT_TRUE(recorder.restored.empty());
}

TEST_P(VoxelStateManipulatorTest, BlockingDropsCarvesAndUnblockingAnnouncesOnce) {
    Body body = Make(Grid(5), 0.0f);
    body.manipulator->CarveVoxels(glm::vec3(0.0f), 0.2f);
    world.Frame(0.02);
    const int changed = recorder.dataChanged;

    // Blocking twice must act like blocking once: the single unblock further down is enough to end
    // it.
    body.manipulator->SetBlockCarving(true);
    body.manipulator->SetBlockCarving(true);
    body.manipulator->CarveVoxels(glm::vec3(0.0f), 0.2f);  // dropped, not queued
    body.manipulator->RepairVoxels(0.08f);                 // repairs still run while blocked
    world.Frame(0.02);
    EXPECT_EQ(recorder.carved.size(), 1u);
    ASSERT_EQ(recorder.restored.size(), 1u);
    EXPECT_EQ(recorder.restored[0].size(), 10u);
    EXPECT_EQ(recorder.dataChanged, changed);  // restored but not yet drawn

    // Unblocking announces the held-back change at once, inside the call and not in the next step.
    // The frame after it must not announce it again.
    body.manipulator->SetBlockCarving(false);
    EXPECT_EQ(recorder.dataChanged, changed + 1);
    world.Frame(0.02);
    EXPECT_EQ(recorder.dataChanged, changed + 1);
    EXPECT_EQ(test::AliveCount(*body.structure), 125 - 25 + 10);
}

TEST_P(VoxelStateManipulatorTest, CarveAllVoxelsRemovesEverythingWhateverTheMinimumRatio) {
    // With this minimum, an ordinary hit of ratio 1 would take just (1 - 0.9) x 1000 = 100 voxels.
    Body body = Make(Grid(10), 0.9f);
    body.manipulator->CarveAllVoxels();
    world.Frame(0.02);
    EXPECT_EQ(test::AliveCount(*body.structure), 0);
    // The ratio may be far above 1, because the count is limited to what has been carved.
    body.manipulator->RepairVoxels(999.0f);  // a respawn brings everything back
    world.Frame(0.02);
    EXPECT_EQ(test::AliveCount(*body.structure), 1000);
}

TEST_P(VoxelStateManipulatorTest, NonFiniteHitsAreRefusedWithAWarning) {
    Body body = Make(Grid(4), 0.0f);
    // The warnings are expected, so they are kept off stderr until the three calls are done. They
    // are still counted, and the count is compared with the one taken before.
    Debug::SetEchoToStderr(false);
    const std::size_t warnings = Debug::Count(LogType::Warning);
    body.manipulator->CarveVoxels(glm::vec3(NAN, 0.0f, 0.0f), 0.5f);
    body.manipulator->CarveVoxels(glm::vec3(0.0f), INFINITY);
    body.manipulator->RepairVoxels(NAN);
    Debug::SetEchoToStderr(true);
    world.Frame(0.02);
    EXPECT_EQ(Debug::Count(LogType::Warning), warnings + 3);
    EXPECT_TRUE(recorder.carved.empty());
    EXPECT_EQ(test::AliveCount(*body.structure), 64);
}

// Ties at equal distance go the same way on every run and every worker count, independent of what
// earlier hits did to the order.
TEST_P(VoxelStateManipulatorTest, EqualDistancesFallToTheLowerIndex) {
    // Six voxels exactly 1 from the origin, then two farther out along x and z.
    Body body = Make({{1, 0, 0, 0}, {0, 0, 1, 0}, {-1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, -1, 0, 0}, {2, 0, 0, 0}, {0, 0, 2, 0}},
                     0.0f);
    // A ratio of 0 still takes one voxel. Both hits run in the same step, so the second ranks the
    // voxels after the first has removed index 6; its 0.25 x 8 = 2 voxels must be the two lowest
    // of the tied indices, 0 and 1.
    body.manipulator->CarveVoxels(glm::vec3(3.0f, 0.0f, 0.0f), 0.0f);  // the nearest one: (2, 0, 0)
    body.manipulator->CarveVoxels(glm::vec3(0.0f), 0.25f);              // two of the six ties
    world.Frame(0.02);
    ASSERT_EQ(recorder.carved.size(), 1u);
    EXPECT_EQ(recorder.carved[0].fresh, (std::vector<int>{6, 0, 1}));
}

// Runs each test above with 1 worker and with 4. The expected lists don't depend on the worker
// count, so both runs must remove the same voxels in the same order.
INSTANTIATE_TEST_SUITE_P(Workers, VoxelStateManipulatorTest, testing::Values(1, 4));

}  // namespace
}  // namespace zemba
