// The collision-box grid and rectangles: the cell layout and what a fitted rectangle does to its box.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/voxel/VoxelColliderGenerator.h"

namespace zemba {
namespace {

// The first two arguments are the last column and row index, not counts: 1 and 2 mean two columns
// by three rows. A size of 2 by 3 then gives cells of 1 by 1, centred on the origin. x runs
// fastest, so the cells come row by row.
TEST(VoxelCellLayout, SixCellsOfOneByOne) {
    const auto cells = VoxelColliderGenerator::CalculateLocalBounds(1, 2, {2.0f, 3.0f});
    const glm::vec3 centres[] = {{-0.5f, 1, -1}, {0.5f, 1, -1}, {-0.5f, 1, 0}, {0.5f, 1, 0}, {-0.5f, 1, 1}, {0.5f, 1, 1}};
    ASSERT_EQ(cells.size(), 6u);
    for (std::size_t n = 0; n < 6; ++n) {
        EXPECT_EQ(cells[n].center, centres[n]) << n;
        EXPECT_EQ(cells[n].sizes, glm::vec2(1.0f)) << n;
    }
}

// A last index of -1 or lower leaves no cell on that axis, while index 0 on both axes is one cell.
TEST(VoxelCellLayout, NoCellsWithoutAColumnOrARow) {
    EXPECT_TRUE(VoxelColliderGenerator::CalculateLocalBounds(-1, 2, {2.0f, 3.0f}).empty());
    EXPECT_TRUE(VoxelColliderGenerator::CalculateLocalBounds(3, -4, {2.0f, 3.0f}).empty());
    EXPECT_EQ(VoxelColliderGenerator::CalculateLocalBounds(0, 0, {2.0f, 3.0f}).size(), 1u);
}

// The four values are lower and upper x, then lower and upper z. Lower edges take the smaller
// value and upper edges the larger.
TEST(BoundsData, MergeIsTheUnion) {
    BoundsData a{0.0f, 1.0f, -2.0f, 0.5f};
    a.Merge(BoundsData{-0.5f, 0.5f, 0.0f, 3.0f});
    EXPECT_EQ(a, (BoundsData{-0.5f, 1.0f, -2.0f, 3.0f}));
}

// The middle of 0.1305 and 0.4695 is 0.3 and their distance is 0.339. The box is one unit tall and
// centred at 0.75, so it spans heights from 0.25 to 1.25.
TEST(BoundsData, AppliesAsAUnitTallBoxAboveTheGround) {
    World world;
    Transform& box = GameObject::Create("bounds_0")->transform();
    BoundsData{0.1305f, 0.4695f, 0.2305f, 0.3695f}.ApplyToTransform(box);
    EXPECT_NEAR(box.localPosition().x, 0.3f, 1e-6f);
    EXPECT_EQ(box.localPosition().y, 0.75f);
    EXPECT_NEAR(box.localPosition().z, 0.3f, 1e-6f);
    EXPECT_NEAR(box.localScale().x, 0.339f, 1e-6f);
    EXPECT_EQ(box.localScale().y, 1.0f);
    EXPECT_NEAR(box.localScale().z, 0.139f, 1e-6f);
    BoundsData{1.0f, -1.0f, 0.0f, 0.0f}.ApplyToTransform(box);  // reversed extents still give a size
    EXPECT_EQ(box.localScale().x, 2.0f);
}

// Numbers print in short form, without trailing zeros.
TEST(BoundsData, PrintsItsFourEdges) {
    EXPECT_EQ((BoundsData{-1.0f, 0.0f, -1.5f, -0.5f}.ToString()), "BoundsData(-1, 0, -1.5, -0.5)");
    EXPECT_EQ((BoundsData{0.1305f, 0.4695f, 0.2305f, 0.3695f}.ToString()), "BoundsData(0.1305, 0.4695, 0.2305, 0.3695)");
}

}  // namespace
}  // namespace zemba
