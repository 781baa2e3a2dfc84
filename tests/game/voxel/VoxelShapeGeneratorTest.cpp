// The shape generator: lattice placement, each shape kind, mirroring, cut and paint order, material
// groups, and descriptions it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/voxel/VoxelShapeGenerator.h"

namespace zemba {
namespace {

// Wraps a comma-separated list of shapes in a description with spacing 0.139. A reported problem
// fails the test with EXPECT, which doesn't stop it, so the caller still needs ASSERT_NE before it
// dereferences the result.
std::shared_ptr<VoxelCloudSO> Generate(const std::string& shapes) {
    std::string problem;
    auto cloud = VoxelShapeGenerator::Generate(R"({"spacing": 0.139, "shapes": [)" + shapes + "]}", problem);
    EXPECT_TRUE(problem.empty()) << problem;
    return cloud;
}

// The test is a plain function pointer, so a lambda passed here must not capture anything.
int CountWhere(const VoxelCloudSO& cloud, bool (*test)(const glm::vec4&)) {
    return static_cast<int>(std::count_if(cloud.localPositions.begin(), cloud.localPositions.end(), test));
}

TEST(VoxelShapeGenerator, BoxFillsTheLatticePointsInsideIt) {
    // Centres at (i + 0.5) x 0.139: x 0.0695 .. 0.6255 (5), y 0.0695, 0.2085 (2), z 0.0695 .. 0.3475 (3).
    const auto cloud = Generate(R"({"type": "box", "min": [0, 0, 0], "max": [0.7, 0.3, 0.4], "material": "M"})");
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->VoxelCount(), 30);
    // The lowest corner comes first and x advances next, as the difference between voxels 1 and 0
    // below shows. A shape without "w" leaves the fourth component at 0.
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
    // x centres 0.0695, 0.2085 and 0.3475 lie below 0.4, with one row in y and one in z. That
    // makes 3 voxels, and 6 with their mirror images.
    EXPECT_EQ(cloud->VoxelCount(), 6);
    EXPECT_EQ(CountWhere(*cloud, [](const glm::vec4& p) { return p.x < 0.0f; }), 3);
    // Centres sit half a spacing off the centre line, so no voxel is its own mirror image and the
    // doubling is exact.
    EXPECT_EQ(CountWhere(*cloud, [](const glm::vec4& p) { return p.x == 0.0f; }), 0);
}

TEST(VoxelShapeGenerator, EachShapeKindKeepsItsOutline) {
    // One slice (z = 0.0695) of a disc of radius 0.5 = 3.6 cells: per quadrant 4 + 3 + 3 + 1 columns.
    const auto cylinder = Generate(R"({"type": "cylinder", "axis": "z", "center": [0, 0, 0.0695], "radius": 0.5, "length": 0.1, "material": "M"})");
    ASSERT_NE(cylinder, nullptr);
    for (const glm::vec4& p : cylinder->localPositions) EXPECT_LE(std::hypot(p.x, p.y), 0.5001f);
    EXPECT_EQ(cylinder->VoxelCount(), 44);

    // The top falls linearly from 1.0 at z = 0 to 0.0 at z = 1, so its height at z is 1 - z. At z
    // = 0.0695 it is 0.9305, or 6.69 cells, which covers the centres at 0.5 to 6.5 cells: 7
    // voxels. The x range holds a single centre.
    const auto wedge = Generate(R"({"type": "wedge", "min": [0, 0, 0], "max": [0.14, 1.0, 1.0], "topAtMinZ": 1.0, "topAtMaxZ": 0.0, "material": "M"})");
    ASSERT_NE(wedge, nullptr);
    for (const glm::vec4& p : wedge->localPositions) EXPECT_LE(p.y, 1.0f - p.z + 1e-4f);
    EXPECT_EQ(wedge->VoxelCount(), 28);  // 7 columns of 7, 6, ... 1

    // A 6 x 6 x 6 cube with edges rounded by 0.3 loses the voxels along its 12 edges (56 of them).
    const auto rounded = Generate(R"({"type": "roundedBox", "min": [0, 0, 0], "max": [0.834, 0.834, 0.834], "radius": 0.3, "material": "M"})");
    // The same bounds without rounding give 6 x 6 x 6 = 216. The 56 lost voxels are 4 along each
    // of the 12 edges plus the 8 corners. An edge voxel's centre lies 1.66 cells outside the inner
    // box on two axes, so 2.34 cells away, beyond the radius of 2.16.
    const auto square = Generate(R"({"type": "box", "min": [0, 0, 0], "max": [0.834, 0.834, 0.834], "material": "M"})");
    ASSERT_TRUE(rounded && square);
    EXPECT_EQ(square->VoxelCount(), 216);
    EXPECT_EQ(rounded->VoxelCount(), 160);
}

TEST(VoxelShapeGenerator, ShapesApplyInOrderAndGroupByMaterial) {
    // The first box makes five voxels along x. The cut holds just the centre at 0.3475, and the
    // Glass paint reaches 0.0695 and 0.2085. A subtract needs no material, and a paint may extend
    // past the voxels that exist.
    const auto cloud = Generate(R"(
        {"type": "box", "min": [0, 0, 0], "max": [0.7, 0.14, 0.14], "material": "Paint", "w": 0.2},
        {"type": "box", "min": [0.3, 0, 0], "max": [0.45, 0.14, 0.14], "op": "subtract"},
        {"type": "box", "min": [0, 0, 0], "max": [0.25, 1, 1], "op": "paint", "material": "Glass"},
        {"type": "box", "min": [0, 0.5, 0.5], "max": [0.1, 0.6, 0.6], "op": "paint", "material": "Unused"})");
    ASSERT_NE(cloud, nullptr);
    ASSERT_EQ(cloud->VoxelCount(), 4);  // 0.0695, 0.2085, 0.4865, 0.6255: 0.3475 was cut
    ASSERT_EQ(cloud->subClouds.size(), 2u);  // painting empty space adds nothing
    EXPECT_EQ(cloud->subClouds[0].material, "Paint");
    // Indices count the voxels left after the cut, so 0.4865 is 2, not 3. Paint remains the first
    // group although its lowest index is 2: groups are not ordered by their voxels.
    EXPECT_EQ(cloud->subClouds[0].indices, (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(cloud->subClouds[1].material, "Glass");
    EXPECT_EQ(cloud->subClouds[1].indices, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(cloud->localPositions[0].w, 0.2f);  // paint without "w" keeps the weight
}

TEST(VoxelShapeGenerator, RefusesMalformedDescriptions) {
    // The expected text is a fragment of the message. Some entries have several faults, and the
    // fragment fixes which one is reported: a zero spacing comes before the empty shape, and an
    // unknown type before its absent bounds.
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
        // Declared inside the loop so that a message from an earlier case can't satisfy the search
        // below.
        std::string problem;
        EXPECT_EQ(VoxelShapeGenerator::Generate(c.json, problem), nullptr) << c.json;
        EXPECT_NE(problem.find(c.expected), std::string::npos) << c.json << " -> " << problem;
    }
}

TEST(VoxelShapeGenerator, NumbersMayBeExpressionsOverTheCallersAndTheDescriptionsNames) {
    VoxelShapeGenerator::Context context;
    context.variables = {{"front", 0.278}, {"halfWidth", 0.3}};
    std::string problem;
    // The raw string needs its own delimiter because the expression "max(0.1, 0.14)" contains a
    // parenthesis followed by a quote, which would end a plain raw literal. "w" uses "zpad" before
    // it is listed, so names must resolve whatever their order. With no "spacing" given, the
    // counts below rely on a default of 0.139.
    const auto parts = VoxelShapeGenerator::GenerateParts(R"json({"let": {"w": "halfWidth + zpad", "zpad": 0.117},
        "shapes": [{"type": "box", "min": [0, 0, "front"], "max": ["w", "max(0.1, 0.14)", "front + 2 * (0.139 / 2)"],
                    "mirrorX": true, "material": "M"}]})json",
                                                          context, problem);
    ASSERT_EQ(parts.size(), 1u) << problem;
    // w = 0.417: three columns a side; one row; z from 0.278 to 0.417: one layer at 0.3475.
    EXPECT_EQ(parts[0].cloud->VoxelCount(), 6);
    for (const glm::vec4& p : parts[0].cloud->localPositions) EXPECT_NEAR(p.z, 0.3475f, 1e-5f);

    // These cover operator precedence, parentheses, unary minus, and functions with one or several
    // arguments. With halfWidth 0.3, 0.3 / 0.139 is 2.158, which floor takes to 2.
    const struct {
        const char* expression;
        double value;
    } good[] = {{"1 + 2 * 3", 7}, {"(1 + 2) * 3", 9}, {"-front + 1", 0.722}, {"floor(halfWidth / 0.139)", 2}, {"min(3, front, 5)", 0.278}};
    for (const auto& g : good) {
        double v = 0.0;
        EXPECT_TRUE(VoxelShapeGenerator::Evaluate(g.expression, context.variables, v, problem)) << g.expression << ": " << problem;
        EXPECT_NEAR(v, g.value, 1e-9) << g.expression;
    }
    // In order: an unknown name, a missing operand, an unclosed parenthesis, a stray character, an
    // unknown function and a division by zero, which is refused rather than turned into infinity.
    for (const char* bad : {"width", "1 +", "(1", "2 $ 3", "sqrt(4)", "1 / 0"}) {
        double v = 0.0;
        EXPECT_FALSE(VoxelShapeGenerator::Evaluate(bad, context.variables, v, problem)) << bad;
        EXPECT_NE(problem.find(bad), std::string::npos) << "names the expression: " << problem;
    }
    // Names that refer to each other can never be resolved. The description must be refused with
    // an empty list instead of looping.
    EXPECT_TRUE(VoxelShapeGenerator::GenerateParts(R"({"let": {"a": "b", "b": "a"}, "shapes": [{"type": "box", "min": [0, 0, 0],
        "max": [1, 1, 1], "material": "M"}]})", {}, problem).empty());
    EXPECT_NE(problem.find("\"let."), std::string::npos) << problem;
}

TEST(VoxelShapeGenerator, RepeatsPlaceCopiesInARowOrAGrid) {
    const auto row = Generate(R"({"type": "box", "min": [0, 0, 0], "max": [0.139, 0.139, 0.139], "material": "M",
                                 "repeat": {"count": 3, "offset": [0.278, 0, 0]}})");
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->VoxelCount(), 3);
    // Copy k moves by k offsets, starting with k = 0 for the shape itself: the third sits at
    // 0.0695 + 2 x 0.278 = 0.6255. An offset of two cells keeps the copies from sharing a cell.
    EXPECT_NEAR(row->localPositions[2].x, 0.0695f + 0.556f, 1e-5f);
    const auto grid = Generate(R"({"type": "box", "min": [0, 0, 0], "max": [0.139, 0.139, 0.139], "material": "M",
                                  "repeat": {"count": 2, "offset": [0.278, 0, 0], "rows": 3, "rowOffset": [0, 0.278, 0]}})");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->VoxelCount(), 6);
    std::string problem;
    // An excessive count refuses the whole description rather than being cut down to a limit.
    EXPECT_EQ(VoxelShapeGenerator::Generate(R"({"shapes": [{"type": "box", "min": [0, 0, 0], "max": [1, 1, 1], "material": "M",
        "repeat": {"count": 1000, "offset": [1, 0, 0]}}]})", problem), nullptr);
    EXPECT_NE(problem.find("\"repeat.count\""), std::string::npos) << problem;
}

TEST(VoxelShapeGenerator, PartsSplitTheOutputAndMergeBackInOrder) {
    // The first box makes four voxels in "left". The second shape names a part but no material, so
    // it moves 0.3475 and 0.4865 to "right" and leaves them Wood. The third names a material but
    // no part, so 0.4865 turns Metal and stays in "right". "top" adds one voxel above.
    const std::string description = R"({"shapes": [
        {"type": "box", "min": [0, 0, 0], "max": [0.556, 0.139, 0.139], "part": "left", "material": "Wood"},
        {"type": "box", "min": [0.278, 0, 0], "max": [0.556, 0.139, 0.139], "part": "right", "op": "paint"},
        {"type": "box", "min": [0.417, 0, 0], "max": [0.556, 0.139, 0.139], "op": "paint", "material": "Metal"},
        {"type": "box", "min": [0, 0.139, 0], "max": [0.139, 0.278, 0.139], "part": "top", "material": "Metal"}]})";
    std::string problem;
    const auto parts = VoxelShapeGenerator::GenerateParts(description, {}, problem);
    ASSERT_EQ(parts.size(), 3u) << problem;
    EXPECT_EQ(parts[0].name, "left");
    EXPECT_EQ(parts[0].cloud->VoxelCount(), 2);
    EXPECT_EQ(parts[1].name, "right");
    ASSERT_EQ(parts[1].cloud->subClouds.size(), 2u) << "a painted point moves its material, not its part";
    EXPECT_EQ(parts[2].name, "top");
    for (const auto& part : parts) EXPECT_TRUE(part.cloud->FindProblem().empty()) << part.name;
    // The same description through Generate gives one cloud with the voxels of all three parts: 2
    // + 2 + 1 = 5.
    const auto merged = VoxelShapeGenerator::Generate(description, problem);
    ASSERT_NE(merged, nullptr) << problem;
    EXPECT_EQ(merged->VoxelCount(), 5);
    EXPECT_TRUE(merged->FindProblem().empty());

    EXPECT_TRUE(VoxelShapeGenerator::GenerateParts(R"({"shapes": [
        {"type": "box", "min": [0, 0, 0], "max": [1, 1, 1], "part": "a", "material": "M"},
        {"type": "box", "min": [0, 0, 2], "max": [1, 1, 3], "material": "M"}]})", {}, problem).empty());
    EXPECT_NE(problem.find("every added shape names its \"part\""), std::string::npos) << problem;
    // The subtract empties "a" while "b" keeps its voxels. An emptied part is an error, not an
    // empty or absent entry in the result. The subtract itself may go without a "part".
    EXPECT_TRUE(VoxelShapeGenerator::GenerateParts(R"({"shapes": [
        {"type": "box", "min": [0, 0, 0], "max": [1, 1, 1], "part": "a", "material": "M"},
        {"type": "box", "min": [0, 0, 0], "max": [1, 1, 1], "op": "subtract"},
        {"type": "box", "min": [0, 0, 2], "max": [1, 1, 3], "part": "b", "material": "M"}]})", {}, problem).empty());
    EXPECT_NE(problem.find("part \"a\" has no voxels left"), std::string::npos) << problem;
}

TEST(VoxelShapeGenerator, TheCallerKeepsCellsEmptyWhateverTheShapesSay) {
    VoxelShapeGenerator::Context context;
    // Returns true for a cell that must stay empty, given its centre and half its edge. The cells
    // start at 0, 0.139, 0.278, 0.417 and 0.556, so the first two are dropped. Testing the centre
    // alone would keep the second, whose centre is at 0.2085.
    context.keepEmpty = [](const glm::dvec3& c, double half) { return c.x - half < 0.2; };
    std::string problem;
    const auto parts = VoxelShapeGenerator::GenerateParts(R"({"shapes": [{"type": "box", "min": [0, 0, 0], "max": [0.695, 0.139, 0.139],
        "material": "M"}]})", context, problem);
    ASSERT_EQ(parts.size(), 1u) << problem;
    EXPECT_EQ(parts[0].cloud->VoxelCount(), 3) << "the two cells reaching left of x = 0.2 stay empty";
}

}  // namespace
}  // namespace zemba
