#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/random/Noise.h"

namespace zemba {
namespace {

TEST(PerlinNoise, StaysInUnitRangeAndUsesIt) {
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int i = -300; i < 300; ++i) {
        for (int j = -300; j < 300; ++j) {
            float n = PerlinNoise(i * 0.037f + 0.01f, j * 0.041f + 0.02f);
            ASSERT_GE(n, 0.0f);
            ASSERT_LE(n, 1.0f);
            lowest = std::min(lowest, n);
            highest = std::max(highest, n);
        }
    }
    EXPECT_LT(lowest, 0.2f);
    EXPECT_GT(highest, 0.8f);
}

TEST(PerlinNoise, IsOneHalfOnTheLattice) {
    for (float x : {-3.0f, 0.0f, 1.0f, 17.0f, 100000.0f}) {
        for (float y : {-1.0f, 0.0f, 2.0f}) EXPECT_EQ(PerlinNoise(x, y), 0.5f) << x << ", " << y;
    }
}

TEST(PerlinNoise, IsContinuousAcrossCells) {
    // The slope of the noise is bounded, so a small step gives a proportionally small change, also where
    // a step crosses a cell border (including the border at 0, where the cell index wraps sign).
    constexpr float STEP = 1e-3f;
    constexpr float MAX_SLOPE = 2.5f;
    std::vector<float> xs;
    for (int i = -40; i <= 40; ++i) xs.push_back(i * 0.25f - STEP * 0.5f);
    for (float x : xs) {
        for (float y : {-2.5f, -0.3f, 0.0f, 0.7f, 3.999f}) {
            float here = PerlinNoise(x, y);
            EXPECT_LE(std::fabs(PerlinNoise(x + STEP, y) - here), MAX_SLOPE * STEP) << x << ", " << y;
            EXPECT_LE(std::fabs(PerlinNoise(y, x + STEP) - PerlinNoise(y, x)), MAX_SLOPE * STEP) << y << ", " << x;
        }
    }
}

TEST(PerlinNoise, MovesAlongALatticeLine) {
    // Aim wobble samples noise(t, 0) and noise(0, t): those lines must not be flat.
    double sum = 0.0;
    double sumSq = 0.0;
    constexpr int SAMPLES = 2000;
    for (int i = 0; i < SAMPLES; ++i) {
        float n = PerlinNoise(i * 0.05f + 0.013f, 0.0f);
        sum += n;
        sumSq += static_cast<double>(n) * n;
    }
    double mean = sum / SAMPLES;
    EXPECT_NEAR(mean, 0.5, 0.05);
    EXPECT_GT(std::sqrt(sumSq / SAMPLES - mean * mean), 0.05);
}

TEST(PerlinNoise, NonFiniteInputGivesOneHalf) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(PerlinNoise(std::nanf(""), 0.3f), 0.5f);
    EXPECT_EQ(PerlinNoise(0.3f, inf), 0.5f);
    EXPECT_EQ(PerlinNoise(-inf, -inf), 0.5f);
    float far = PerlinNoise(3.0e9f + 0.5f, -7.0e12f);
    EXPECT_TRUE(far >= 0.0f && far <= 1.0f);
}

}  // namespace
}  // namespace zemba
