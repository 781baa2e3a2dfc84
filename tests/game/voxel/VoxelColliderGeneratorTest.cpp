// Collision boxes: which voxels each cell owns, the fitted footprint, when boxes switch off and on, and
// that a change arriving before a cell's list is complete still fits the whole cell.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/jobs/Jobs.h"
#include "engine/physics/Collider.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "tests/game/voxel/VoxelTestBodies.h"

namespace zemba {
namespace {

using test::Body;
using test::BodySettings;
using test::MakeBody;
using test::MakeCloud;

BodySettings CollidersAndManipulator() {
    BodySettings s;
    s.withBuilder = false;
    return s;
}

// The footprint a cell's box should have: over the alive voxels centred strictly inside it.
struct Expected {
    bool valid = false;
    BoundsData bounds;
};
Expected Footprint(const VoxelStructure& s, const BoundsData& cell) {
    Expected e;
    for (int v = 0; v < s.VoxelCount(); ++v) {
        const glm::vec4 p = s.n_localPositions[v];
        if (!s.n_States[v] || !(cell.minX < p.x && p.x < cell.maxX && cell.minY < p.z && p.z < cell.maxY)) continue;
        const BoundsData cube{p.x - 0.0695f, p.x + 0.0695f, p.z - 0.0695f, p.z + 0.0695f};
        if (!e.valid) e.bounds = cube;
        else e.bounds.Merge(cube);
        e.valid = true;
    }
    return e;
}

void ExpectBoxesFollow(const Body& body) {
    const auto& cells = body.colliders->calculators();
    for (std::size_t n = 0; n < cells.size(); ++n) {
        const Expected e = Footprint(*body.structure, cells[n]->maxBounds);
        Transform& box = *body.colliders->boundsTransforms()[n];
        EXPECT_EQ(box.gameObject().activeSelf(), e.valid) << "cell " << n;
        if (!e.valid) continue;
        EXPECT_EQ(cells[n]->calculatedBounds, e.bounds) << "cell " << n;
        EXPECT_NEAR(box.localPosition().x, (e.bounds.minX + e.bounds.maxX) * 0.5f, 1e-5f);
        EXPECT_NEAR(box.localPosition().z, (e.bounds.minY + e.bounds.maxY) * 0.5f, 1e-5f);
        EXPECT_NEAR(box.localScale().x, e.bounds.maxX - e.bounds.minX, 1e-5f);
        EXPECT_NEAR(box.localScale().z, e.bounds.maxY - e.bounds.minY, 1e-5f);
    }
}

class VoxelColliderGeneratorTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override { Jobs::SetWorkerCount(GetParam()); }
    World world;
};

TEST_P(VoxelColliderGeneratorTest, SixCellsInRowMajorOrderFromTheRearLeft) {
    Body body = MakeBody({MakeCloud(test::Row(1, 5.0f))}, CollidersAndManipulator());
    const auto& cells = body.colliders->calculators();
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[0]->maxBounds, (BoundsData{-1.0f, 0.0f, -1.5f, -0.5f}));
    EXPECT_EQ(cells[1]->maxBounds, (BoundsData{0.0f, 1.0f, -1.5f, -0.5f}));
    EXPECT_EQ(cells[5]->maxBounds, (BoundsData{0.0f, 1.0f, 0.5f, 1.5f}));
    EXPECT_EQ(cells[3]->calculatedBounds, cells[3]->maxBounds);  // before the first refit
    Transform* holder = body.colliders->boundsTransforms()[0]->parent();
    EXPECT_EQ(holder->gameObject().name(), "Voxel Bounds");
    for (std::size_t n = 0; n < 6; ++n) {
        GameObject& box = body.colliders->boundsTransforms()[n]->gameObject();
        EXPECT_EQ(box.name(), "bounds_" + std::to_string(n));
        EXPECT_EQ(box.layer(), 11);
        EXPECT_TRUE(box.activeSelf());  // all on until the first box update
    }
}

TEST_P(VoxelColliderGeneratorTest, BoxFitsTheAliveFootprintOfItsCell) {
    Body body = MakeBody({MakeCloud({{0.2f, 0.5f, 0.3f, 0.0f}, {0.4f, 0.8f, 0.3f, 0.0f}})}, CollidersAndManipulator());
    world.Frame(0.02);  // first box update: every box off; cell lists complete; first refit starts
    for (Transform* box : body.colliders->boundsTransforms()) EXPECT_FALSE(box->gameObject().activeSelf());
    world.Frame(0.02);  // the refit landed at the end of the last frame: cell 3 is on
    Transform& box = *body.colliders->boundsTransforms()[3];
    EXPECT_TRUE(box.gameObject().activeSelf());
    EXPECT_NEAR(box.localPosition().x, 0.3f, 1e-6f);
    EXPECT_EQ(box.localPosition().y, 0.75f);
    EXPECT_NEAR(box.localPosition().z, 0.3f, 1e-6f);
    EXPECT_NEAR(box.localScale().x, 0.339f, 1e-6f);
    EXPECT_EQ(box.localScale().y, 1.0f);
    EXPECT_NEAR(box.localScale().z, 0.139f, 1e-6f);
    ExpectBoxesFollow(body);
}

TEST_P(VoxelColliderGeneratorTest, EmptiedCellSwitchesOffAndComesBackWithRepairs) {
    Body body = MakeBody({MakeCloud({{0.5f, 0.5f, 1.0f, 0.0f}, {-0.5f, 0.5f, -1.0f, 0.0f}})}, CollidersAndManipulator());
    world.RunFrames(2, 0.02);
    Transform& box = *body.colliders->boundsTransforms()[5];
    ASSERT_TRUE(box.gameObject().activeSelf());

    body.manipulator->CarveVoxels(glm::vec3(0.5f, 0.5f, 1.0f), 0.0f);  // the one voxel of cell 5
    world.Frame(0.02);  // step, refit completes at the end of this frame
    EXPECT_TRUE(box.gameObject().activeSelf());
    world.Frame(0.02);
    EXPECT_FALSE(box.gameObject().activeSelf());
    EXPECT_TRUE(body.colliders->boundsTransforms()[0]->gameObject().activeSelf());

    body.manipulator->RepairVoxels(0.5f);
    world.RunFrames(2, 0.02);
    EXPECT_TRUE(box.gameObject().activeSelf());
    EXPECT_NEAR(box.localScale().x, 0.139f, 1e-6f);
    EXPECT_NEAR(box.localScale().z, 0.139f, 1e-6f);
}

TEST_P(VoxelColliderGeneratorTest, VoxelOnACellBorderBelongsToNoCell) {
    Body body = MakeBody({MakeCloud({{0.0f, 0.5f, 1.0f, 0.0f}, {0.3f, 0.5f, 1.0f, 0.0f}, {0.5f, 0.5f, -0.5f, 0.0f}})},
                         CollidersAndManipulator());
    world.RunFrames(2, 0.02);
    for (const auto& cell : body.colliders->calculators())
        for (int i = 0; i < cell->boundIndices().Length(); ++i) EXPECT_NE(cell->boundIndices()[i], 0);
    EXPECT_NEAR(body.colliders->calculators()[5]->calculatedBounds.minX, 0.3f - 0.0695f, 1e-6f);
    EXPECT_FALSE(body.colliders->boundsTransforms()[3]->gameObject().activeSelf());  // z = -0.5 is a border too
    EXPECT_FALSE(body.colliders->boundsTransforms()[4]->gameObject().activeSelf());
}

TEST_P(VoxelColliderGeneratorTest, ChangeBeforeTheCellListIsCompleteStillFitsTheWholeCell) {
    auto hauler = VoxelCloudLoader::Load(std::string(ZEMBA_CONTENT_DIR) + "/voxels/chassis_hauler.zvox");
    ASSERT_NE(hauler, nullptr);
    BodySettings settings = CollidersAndManipulator();
    settings.horizontalDivisions = 5;
    settings.verticalDivisions = 9;
    settings.boundsCoverage = {2.4f, 4.0f};
    Body body = MakeBody({hauler}, settings);
    // A hit and its change event in the very frame the car was set up, while the cell lists fill.
    body.manipulator->CarveVoxels(glm::vec3(0.8f, 0.6f, 1.4f), 0.2f);
    body.manipulator->Step();
    world.RunFrames(2, 0.02);
    ExpectBoxesFollow(body);
}

TEST_P(VoxelColliderGeneratorTest, LateHitDuringTheRefitIsFittedOneRefitLater) {
    auto hauler = VoxelCloudLoader::Load(std::string(ZEMBA_CONTENT_DIR) + "/voxels/chassis_hauler.zvox");
    ASSERT_NE(hauler, nullptr);
    Body body = MakeBody({hauler}, CollidersAndManipulator());
    world.RunFrames(2, 0.02);
    body.structure->MarkAsChanged();                                  // refits in flight
    body.manipulator->CarveVoxels(glm::vec3(0.0f, 0.6f, 1.5f), 0.3f);  // writes under them, after them
    world.RunFrames(3, 0.02);
    ExpectBoxesFollow(body);
}

// A hit or a repair refits only the cells that hold a voxel it changed: every other cell keeps its fit
// without being recomputed, and the touched ones shrink to what is left, then grow back.
TEST_P(VoxelColliderGeneratorTest, HitAndRepairRefitOnlyTheCellsTheyTouch) {
    auto hauler = VoxelCloudLoader::Load(std::string(ZEMBA_CONTENT_DIR) + "/voxels/chassis_hauler.zvox");
    ASSERT_NE(hauler, nullptr);
    BodySettings settings = CollidersAndManipulator();
    settings.horizontalDivisions = 5;
    settings.verticalDivisions = 9;
    settings.boundsCoverage = {2.4f, 4.0f};
    Body body = MakeBody({hauler}, settings);
    world.RunFrames(2, 0.02);
    const auto& cells = body.colliders->calculators();
    const VoxelStructure& s = *body.structure;
    const std::vector<BoundsData> fullFits = [&] {
        std::vector<BoundsData> fits;
        for (const auto& cell : cells) fits.push_back(cell->calculatedBounds);
        return fits;
    }();
    auto area = [](const BoundsData& b) { return (b.maxX - b.minX) * (b.maxY - b.minY); };

    struct Change {
        const char* what;
        void (*apply)(const Body&);
    };
    const Change changes[] = {
        {"hit", [](const Body& b) { b.manipulator->CarveVoxels(glm::vec3(0.8f, 0.6f, 1.4f), 0.1f); }},
        {"repair", [](const Body& b) { b.manipulator->RepairVoxels(1.0f); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const std::vector<bool> flagsBefore(s.n_States.begin(), s.n_States.end());
        std::vector<int> refitsBefore;
        std::vector<BoundsData> fitsBefore;
        for (const auto& cell : cells) {
            refitsBefore.push_back(cell->recalculationCount());
            fitsBefore.push_back(cell->calculatedBounds);
        }
        change.apply(body);
        world.RunFrames(2, 0.02);

        int touched = 0, untouched = 0, resized = 0;
        for (std::size_t n = 0; n < cells.size(); ++n) {
            const auto& cell = *cells[n];
            bool changed = false;
            for (int i = 0; i < cell.boundIndices().Length(); ++i) {
                const std::int32_t v = cell.boundIndices()[i];
                changed = changed || s.n_States[v] != flagsBefore[static_cast<std::size_t>(v)];
            }
            if (!changed) {
                ++untouched;
                EXPECT_EQ(cell.recalculationCount(), refitsBefore[n]) << "cell " << n << " was recomputed";
                EXPECT_EQ(cell.calculatedBounds, fitsBefore[n]) << "cell " << n;
                continue;
            }
            ++touched;
            EXPECT_EQ(cell.recalculationCount(), refitsBefore[n] + 1) << "cell " << n;
            if (!cell.isValid) continue;
            if (area(cell.calculatedBounds) != area(fitsBefore[n])) ++resized;
            if (std::string(change.what) == "hit") EXPECT_LE(area(cell.calculatedBounds), area(fitsBefore[n])) << "cell " << n;
            else EXPECT_EQ(cell.calculatedBounds, fullFits[n]) << "cell " << n;
        }
        EXPECT_GT(touched, 0);
        EXPECT_GT(untouched, 2 * touched);  // a corner hit reaches a few of the 60 cells
        EXPECT_GT(resized, 0);
        ExpectBoxesFollow(body);
    }
}

// The repairer blocks carving around its animation: the restored voxels are announced without a data
// change, and the change that unblocking raises names none, so every cell catches up then.
TEST_P(VoxelColliderGeneratorTest, RepairWhileBlockedIsFittedWhenUnblocked) {
    auto hauler = VoxelCloudLoader::Load(std::string(ZEMBA_CONTENT_DIR) + "/voxels/chassis_hauler.zvox");
    ASSERT_NE(hauler, nullptr);
    Body body = MakeBody({hauler}, CollidersAndManipulator());
    world.RunFrames(2, 0.02);
    body.manipulator->CarveVoxels(glm::vec3(0.0f, 0.6f, 1.5f), 0.3f);
    world.RunFrames(2, 0.02);
    body.manipulator->SetBlockCarving(true);
    body.manipulator->RepairVoxels(0.2f);
    world.RunFrames(2, 0.02);
    body.manipulator->SetBlockCarving(false);
    world.RunFrames(2, 0.02);
    ExpectBoxesFollow(body);
}

// The structure announced again (a body set up once more in place): one set of boxes, still following
// the voxels, however often it is announced.
TEST_P(VoxelColliderGeneratorTest, InitialisedAgainKeepsOneSetOfBoxes) {
    BodySettings settings = CollidersAndManipulator();
    settings.withManipulator = false;  // it takes one set-up only
    Body body = MakeBody({MakeCloud({{0.5f, 0.5f, 1.0f, 0.0f}, {-0.5f, 0.5f, -1.0f, 0.0f}})}, settings);
    world.RunFrames(2, 0.02);
    for (int again = 0; again < 3; ++again) body.structure->VoxelStructureInitializedEvent.Invoke(body.structure);
    world.RunFrames(2, 0.02);
    int holders = 0;
    for (int i = 0; i < body.object->transform().childCount(); ++i)
        if (body.object->transform().GetChild(i)->gameObject().name() == "Voxel Bounds") ++holders;
    EXPECT_EQ(holders, 1);
    std::vector<BoxCollider*> boxes;
    body.object->GetComponentsInChildren(boxes, true);
    EXPECT_EQ(boxes.size(), body.colliders->calculators().size());
    body.structure->n_States[0] = false;
    body.structure->MarkAsChanged();
    world.RunFrames(2, 0.02);
    ExpectBoxesFollow(body);
}

INSTANTIATE_TEST_SUITE_P(Workers, VoxelColliderGeneratorTest, testing::Values(1, 4));

}  // namespace
}  // namespace zemba
