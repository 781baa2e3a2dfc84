/*
 * Checks paths of random offsets that shake a value around an anchor and bring it back. Build
 * fills a list of turning points from a dimension count, a strength per axis, the parameters and a
 * caller-owned random state; Sample then reads the path at a fraction from 0 to 1. Build must come
 * before Points or Sample, and it advances the state, so the order of builds sharing a state
 * affects their paths.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/tween/ShakePath.h"

namespace zemba {
namespace {

struct ShakeCase {
    const char* name;
    int dimensions;
    ShakeParams params;
    // Expected from duration x vibrato: 1.25 x 10 = 12.5 gives 13 legs, 0.5 x 20 gives 10. A
    // product of 0.5 still gives 2, the fewest that can leave the anchor and return.
    std::size_t legs;
};

class ShakePathShape : public ::testing::TestWithParam<ShakeCase> {};

TEST_P(ShakePathShape, StartsAndEndsOnTheAnchorAndStaysWithinStrength) {
    const ShakeCase& c = GetParam();
    const glm::vec3 strength(4.0f, 2.0f, 1.0f);
    std::uint64_t state = 42;
    ShakePath path;
    path.Build(c.dimensions, strength, c.params, state);
    // A path of n legs has n + 1 points. ASSERT, because the code below indexes the points.
    ASSERT_EQ(path.Points().size(), c.legs + 1);
    EXPECT_EQ(path.Sample(0.0f), glm::vec3(0.0f));
    EXPECT_EQ(path.Sample(1.0f), glm::vec3(0.0f));
    for (const glm::vec3& p : path.Points()) {
        EXPECT_LE(std::fabs(p.x), strength.x + 1e-4f);
        EXPECT_LE(std::fabs(p.y), strength.y + 1e-4f);
        EXPECT_LE(std::fabs(p.z), strength.z + 1e-4f);
        // The z strength is 1 in these cases too, so a flat shake must ignore it.
        if (c.dimensions == 2) {
            EXPECT_EQ(p.z, 0.0f);
        }
    }
    // Between turning points the offset moves in a straight line.
    const float f = 1.5f / static_cast<float>(c.legs);
    // Legs take equal time, so 1.5 legs in is the middle of the second one: with 10 legs, 0.15
    // lies halfway between the points at 0.1 and 0.2.
    const glm::vec3 mid = (path.Points()[1] + path.Points()[2]) * 0.5f;
    EXPECT_LT(glm::length(path.Sample(f) - mid), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShakePathShape,
    ::testing::Values(ShakeCase{"Anchored", 2, {.duration = 1.25f, .vibrato = 10, .randomness = 90.0f}, 13},
                      ShakeCase{"Spatial", 3, {.duration = 0.5f, .vibrato = 20, .randomness = 45.0f}, 10},
                      ShakeCase{"TooShortStillShakes", 2, {.duration = 0.05f, .vibrato = 10}, 2},
                      ShakeCase{"NoFade", 3, {.duration = 1.0f, .vibrato = 8, .fadeOut = false}, 8}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(ShakePath, FadingOutShrinksTheLegsToNothing) {
    std::uint64_t state = 3;
    ShakePath path;
    path.Build(2, glm::vec3(10.0f), {.duration = 2.0f, .vibrato = 10, .fadeOut = true}, state);
    const auto& pts = path.Points();
    // 2 s x 10 gives 20 legs, and point k reaches (20 - k)/20 of the strength: 9.5 at point 1 and
    // 0.5 at point 19.
    EXPECT_NEAR(glm::length(pts[1]), 10.0f * 19.0f / 20.0f, 1e-3f);
    EXPECT_NEAR(glm::length(pts[19]), 10.0f * 1.0f / 20.0f, 1e-3f);
    for (std::size_t k = 2; k < 20; ++k) EXPECT_LT(glm::length(pts[k]), glm::length(pts[k - 1]));

    ShakePath steady;
    steady.Build(2, glm::vec3(10.0f), {.duration = 2.0f, .vibrato = 10, .fadeOut = false}, state);
    // Stops before point 20, which is back on the anchor even without fading.
    for (std::size_t k = 1; k < 20; ++k) EXPECT_NEAR(glm::length(steady.Points()[k]), 10.0f, 1e-3f);
}

// With no randomness every leg heads straight back; with full randomness the legs wander.
TEST(ShakePath, RandomnessIsHowFarEachLegTurnsFromStraightBack) {
    for (int dims : {2, 3}) {
        std::uint64_t state = 11;
        ShakePath path;
        // Without fading, the points have length 1, so the dot product of two neighbours is the
        // cosine of the angle between them; -1 is straight back.
        const ShakeParams straight{.duration = 1.0f, .vibrato = 10, .randomness = 0.0f, .fadeOut = false};
        path.Build(dims, glm::vec3(1.0f), straight, state);
        // The bounds leave out the first and last points, which lie on the anchor and have no
        // direction.
        for (std::size_t k = 1; k + 2 < path.Points().size(); ++k)
            EXPECT_NEAR(glm::dot(path.Points()[k], path.Points()[k + 1]), -1.0f, 1e-4f) << dims << "D leg " << k;

        ShakePath wild;
        const ShakeParams loose{.duration = 1.0f, .vibrato = 10, .randomness = 180.0f, .fadeOut = false};
        wild.Build(dims, glm::vec3(1.0f), loose, state);
        // One clear turn is enough: a dot product above -0.9 is more than about 25 degrees off
        // straight back.
        bool turned = false;
        for (std::size_t k = 1; k + 2 < wild.Points().size(); ++k)
            turned |= glm::dot(wild.Points()[k], wild.Points()[k + 1]) > -0.9f;
        EXPECT_TRUE(turned) << dims << "D";
    }
}

TEST(ShakePath, TheRandomStateDecidesThePathAndAdvances) {
    std::uint64_t a = 5;
    std::uint64_t b = 5;
    ShakePath p1;
    ShakePath p2;
    p1.Build(3, glm::vec3(1.0f), {}, a);
    p2.Build(3, glm::vec3(1.0f), {}, b);
    EXPECT_EQ(p1.Points(), p2.Points());
    // Equal states after equal builds mean that later shakes stay repeatable as well.
    EXPECT_EQ(a, b);
    ShakePath p3;
    p3.Build(3, glm::vec3(1.0f), {}, a);  // the advanced state draws a new path
    EXPECT_NE(p1.Points(), p3.Points());
}

}  // namespace
}  // namespace zemba
