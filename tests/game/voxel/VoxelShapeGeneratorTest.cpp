// The shape generator: lattice placement, each shape kind, mirroring, cut and paint order, material
// groups, and descriptions it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/voxel/VoxelShapeGenerator.h"

namespace zemba {
namespace {

std::shared_ptr<VoxelCloudSO> Generate(const std::string& shapes) {
    std::string problem;
    auto cloud = VoxelShapeGenerator::Generate(R"({"spacing": 0.139, "shapes": [)" + shapes + "]}", problem);
    EXPECT_TRUE(problem.empty()) << problem;
    return cloud;
}

int CountWhere(const VoxelCloudSO& cloud, bool (*test)(const glm::vec4&)) {
    return static_cast<int>(std::count_if(cloud.localPositions.begin(), cloud.localPositions.end(), test));
}

TEST(VoxelShapeGenerator, BoxFillsTheLatticePointsInsideIt) {
    // Centres at (i + 0.5) x 0.139: x 0.0695 .. 0.6255 (5), y 0.0695, 0.2085 (2), z 0.0695 .. 0.3475 (3).
    const auto cloud = Generate(R"({"type": "box", "min": [0, 0, 0], "max": [0.7, 0.3, 0.4], "material": "M"})");
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->VoxelCount(), 30);
    EXPECT_EQ(cloud->localPositions.front(), glm::vec4(0.0695f, 0.0695f, 0.0695f, 0.0f));
    ASSERT_EQ(cloud->subClouds.size(), 1u);
    EXPECT_EQ(cloud->subClouds[0].indices.size(), 30u);
    EXPECT_TRUE(cloud->FindProblem().empty());
    // Neighbours are one spacing apart: cubes of edge 0.139 touch.
    EXPECT_NEAR(cloud->localPositions[1].x - cloud->localPositions[0].x, 0.139f, 1e-6f);
}

TEST(VoxelShapeGenerator, MirroredHalfIsSymmetricAboutTheCentreLine) {
    const auto cloud = Generate(R"({"type": "box", "min": [0, 0, 0], "max": [0.4, 0.14, 0.14], "mirrorX": true, "material": "M"})");
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->VoxelCount(), 6);
    EXPECT_EQ(CountWhere(*cloud, [](const glm::vec4& p) { return p.x < 0.0f; }), 3);
    EXPECT_EQ(CountWhere(*cloud, [](const glm::vec4& p) { return p.x == 0.0f; }), 0);
}

TEST(VoxelShapeGenerator, EachShapeKindKeepsItsOutline) {
    // One slice (z = 0.0695) of a disc of radius 0.5 = 3.6 cells: per quadrant 4 + 3 + 3 + 1 columns.
    const auto cylinder = Generate(R"({"type": "cylinder", "axis": "z", "center": [0, 0, 0.0695], "radius": 0.5, "length": 0.1, "material": "M"})");
    ASSERT_NE(cylinder, nullptr);
    for (const glm::vec4& p : cylinder->localPositions) EXPECT_LE(std::hypot(p.x, p.y), 0.5001f);
    EXPECT_EQ(cylinder->VoxelCount(), 44);

    const auto wedge = Generate(R"({"type": "wedge", "min": [0, 0, 0], "max": [0.14, 1.0, 1.0], "topAtMinZ": 1.0, "topAtMaxZ": 0.0, "material": "M"})");
    ASSERT_NE(wedge, nullptr);
    for (const glm::vec4& p : wedge->localPositions) EXPECT_LE(p.y, 1.0f - p.z + 1e-4f);
    EXPECT_EQ(wedge->VoxelCount(), 28);  // 7 columns of 7, 6, ... 1

    // A 6 x 6 x 6 cube with edges rounded by 0.3 loses the voxels along its 12 edges (56 of them).
    const auto rounded = Generate(R"({"type": "roundedBox", "min": [0, 0, 0], "max": [0.834, 0.834, 0.834], "radius": 0.3, "material": "M"})");
    const auto square = Generate(R"({"type": "box", "min": [0, 0, 0], "max": [0.834, 0.834, 0.834], "material": "M"})");
    ASSERT_TRUE(rounded && square);
    EXPECT_EQ(square->VoxelCount(), 216);
    EXPECT_EQ(rounded->VoxelCount(), 160);
}

TEST(VoxelShapeGenerator, ShapesApplyInOrderAndGroupByMaterial) {
    const auto cloud = Generate(R"(
        {"type": "box", "min": [0, 0, 0], "max": [0.7, 0.14, 0.14], "material": "Paint", "w": 0.2},
        {"type": "box", "min": [0.3, 0, 0], "max": [0.45, 0.14, 0.14], "op": "subtract"},
        {"type": "box", "min": [0, 0, 0], "max": [0.25, 1, 1], "op": "paint", "material": "Glass"},
        {"type": "box", "min": [0, 0.5, 0.5], "max": [0.1, 0.6, 0.6], "op": "paint", "material": "Unused"})");
    ASSERT_NE(cloud, nullptr);
    ASSERT_EQ(cloud->VoxelCount(), 4);  // 0.0695, 0.2085, 0.4865, 0.6255: 0.3475 was cut
    ASSERT_EQ(cloud->subClouds.size(), 2u);  // painting empty space adds nothing
    EXPECT_EQ(cloud->subClouds[0].material, "Paint");
    EXPECT_EQ(cloud->subClouds[0].indices, (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(cloud->subClouds[1].material, "Glass");
    EXPECT_EQ(cloud->subClouds[1].indices, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(cloud->localPositions[0].w, 0.2f);  // paint without "w" keeps the weight
}

TEST(VoxelShapeGenerator, RefusesMalformedDescriptions) {
    const struct {
        const char* json;
        const char* expected;
    } cases[] = {
        {"[]", "not a JSON object"},
        {R"({"shapes": []})", "non-empty array"},
        {R"({"spacing": 0, "shapes": [{}]})", "positive number"},
        {R"({"shapes": [{"type": "sphere"}]})", "unknown type"},
        {R"({"shapes": [{"type": "box", "min": [0, 0], "max": [1, 1, 1], "material": "M"}]})", "\"min\" must be an array"},
        {R"({"shapes": [{"type": "box", "min": [1, 1, 1], "max": [0, 0, 0], "material": "M"}]})", "below \"min\""},
        {R"({"shapes": [{"type": "box", "min": [0, 0, 0], "max": [1, 1, 1]}]})", "\"material\" is missing"},
        {R"({"shapes": [{"type": "cylinder", "center": [0, 0, 0], "radius": 1, "length": 1, "axis": "w", "material": "M"}]})", "\"axis\""},
        {R"({"shapes": [{"type": "box", "min": [0, 0, 0], "max": [1, 1, 1], "op": "subtract"}]})", "no shape adds voxels"},
    };
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_EQ(VoxelShapeGenerator::Generate(c.json, problem), nullptr) << c.json;
        EXPECT_NE(problem.find(c.expected), std::string::npos) << c.json << " -> " << problem;
    }
}

}  // namespace
}  // namespace zemba
