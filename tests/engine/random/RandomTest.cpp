/*
 * Pins the random stream at three levels: the exact words it produces, the bounds of the ranges
 * drawn from them, and the spread of the values. The exact tests set a known state or seed and
 * compare results bit for bit, and they check that the shared Random functions draw just as a
 * separate stream does. The range and distribution tests use fixed seeds, so their counts come out
 * the same on each run and a failure means the code changed, not bad luck.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/random/Random.h"

namespace zemba {
namespace {

// ---- the sequence ----------------------------------------------------------------------------------

// Headless replays depend on these exact words: a change here changes every recorded run.
TEST(RandomSequence, MatchesTheReferenceGenerator) {
    RandomStream stream;
    stream.SetState({1, 2, 3, 4});
    // The first two words can be checked by hand. The output is rotl(s1 · 5, 7) · 9: with s1 = 2
    // that is 10, then 1280, then 11520 = 0x2d00. The update then makes s1 = 2 ^ (3 ^ 1) = 0, so
    // the second word is 0.
    const std::vector<std::uint32_t> expected = {0x2d00, 0x0, 0x5a7080, 0x4389d80, 0x79199d9b, 0x61963b24};
    for (std::uint32_t word : expected) EXPECT_EQ(stream.NextUInt(), word);
}

// Covers the step from seed to state, which the test above bypasses by setting the state itself. A
// change there would alter every seeded run while the generator still passed.
TEST(RandomSequence, SeedExpandsThroughSplitMix) {
    RandomStream stream(12345);
    const RandomStream::State expected = {0xa9d111a0, 0x22118258, 0xf713f8ed, 0x346edce5};
    EXPECT_EQ(stream.GetState(), expected);
    EXPECT_EQ(stream.NextUInt(), 0x89f4befdu);
    EXPECT_EQ(stream.NextUInt(), 0x94e95a78u);
}

TEST(RandomSequence, SameSeedSameDraws) {
    // Mixing all kinds of draw also fixes how many words each one uses, since a single extra word
    // would shift everything after it. The stream is taken by reference, so each call goes on from
    // where the last one stopped.
    auto draw = [](RandomStream& s) {
        std::vector<float> out;
        for (int i = 0; i < 200; ++i) {
            out.push_back(s.value());
            out.push_back(s.Range(-3.0f, 8.0f));
            out.push_back(static_cast<float>(s.Range(0, 17)));
            glm::vec3 p = s.insideUnitSphere();
            glm::vec2 d = s.insideUnitCircle();
            glm::vec3 n = s.onUnitSphere();
            glm::quat q = s.rotationUniform();
            out.insert(out.end(), {p.x, p.y, p.z, d.x, d.y, n.x, n.y, n.z, q.w, q.x, q.y, q.z});
        }
        return out;
    };
    RandomStream a(99);
    RandomStream b(99);
    RandomStream c(100);
    std::vector<float> first = draw(a);
    EXPECT_EQ(first, draw(b));
    EXPECT_NE(first, draw(c));

    a.InitState(99);
    EXPECT_EQ(first, draw(a)) << "re-seeding restarts the sequence";
}

TEST(RandomSequence, SavedStateReplays) {
    RandomStream stream(5);
    // One draw first, so the saved state differs from the freshly seeded one.
    stream.value();
    RandomStream::State saved = stream.GetState();
    std::vector<int> first;
    for (int i = 0; i < 50; ++i) first.push_back(stream.Range(0, 1000));
    stream.SetState(saved);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(stream.Range(0, 1000), first[static_cast<std::size_t>(i)]);

    // The generator only shifts, xors and rotates its state, so four zeros would stay zeros and
    // give 0 for ever. SetState puts the state of seed 0 in their place.
    stream.SetState({0, 0, 0, 0});
    EXPECT_EQ(stream.GetState(), RandomStream(0).GetState()) << "the stuck all-zero state is refused";
}

// Seeding comes first because earlier tests may have drawn from the shared stream. The calls must
// keep the same order on both sides, and the equal states at the end show that neither side used
// extra words.
TEST(RandomShared, IsOneSeedableStream) {
    Random::InitState(77);
    RandomStream reference(77);
    EXPECT_EQ(Random::value(), reference.value());
    EXPECT_EQ(Random::Range(0, 100), reference.Range(0, 100));
    EXPECT_EQ(Random::Range(-1.0f, 1.0f), reference.Range(-1.0f, 1.0f));
    EXPECT_EQ(Random::insideUnitSphere(), reference.insideUnitSphere());
    EXPECT_EQ(Random::insideUnitCircle(), reference.insideUnitCircle());
    EXPECT_EQ(Random::onUnitSphere(), reference.onUnitSphere());
    EXPECT_EQ(Random::rotationUniform(), reference.rotationUniform());
    EXPECT_EQ(Random::Shared().GetState(), reference.GetState());
}

// ---- ranges ----------------------------------------------------------------------------------------

// xoshiro128**'s output depends on the second state word only; these words give the extreme outputs.
constexpr RandomStream::State LOWEST_OUTPUT = {1, 0x0, 3, 4};          // next word 0x00000000
// Traced modulo 2^32: times 5 gives 0x8f8e38e3, rotating left by 7 gives 0xc71c71c7, and times 9
// gives 0xffffffff.
constexpr RandomStream::State HIGHEST_OUTPUT = {1, 0x831c71c7, 3, 4};  // next word 0xffffffff

// Each draw advances the state, so it is set again before every check. The float ends are compared
// exactly: a plain a + (b - a) · t could round to just beside 0.7.
TEST(RandomRanges, ValueReachesBothEnds) {
    RandomStream stream;
    stream.SetState(LOWEST_OUTPUT);
    EXPECT_EQ(stream.value(), 0.0f);
    stream.SetState(HIGHEST_OUTPUT);
    EXPECT_EQ(stream.value(), 1.0f);
    stream.SetState(HIGHEST_OUTPUT);
    EXPECT_EQ(stream.Range(0.1f, 0.7f), 0.7f) << "float range includes its maximum";
    stream.SetState(LOWEST_OUTPUT);
    EXPECT_EQ(stream.Range(0.1f, 0.7f), 0.1f);
    stream.SetState(HIGHEST_OUTPUT);
    EXPECT_EQ(stream.Range(0, 10), 9) << "int range excludes its maximum";
    stream.SetState(LOWEST_OUTPUT);
    EXPECT_EQ(stream.Range(-4, 10), -4);
}

TEST(RandomRanges, IntDrawsStayInHalfOpenRange) {
    struct Case {
        int a;
        int b;
        int lo;
        int hi;  // inclusive bounds expected
    };
    // Empty and reversed ranges, such as (5, 5) and (7, 3), give back the first bound. From
    // INT_MIN to INT_MAX the width is 2^32 - 1, which does not fit in an int.
    const std::vector<Case> cases = {
        {0, 10, 0, 9},     {-5, 5, -5, 4},          {3, 4, 3, 3},          {5, 5, 5, 5},
        {7, 3, 7, 7},      {-2, -1, -2, -2},        {INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1},
        {INT_MAX - 2, INT_MAX, INT_MAX - 2, INT_MAX - 1},
    };
    RandomStream stream(1);
    for (const Case& c : cases) {
        int seenLo = INT_MAX;
        int seenHi = INT_MIN;
        for (int i = 0; i < 5000; ++i) {
            int v = stream.Range(c.a, c.b);
            seenLo = std::min(seenLo, v);
            seenHi = std::max(seenHi, v);
        }
        std::string name = "[" + std::to_string(c.a) + ", " + std::to_string(c.b) + ")";
        EXPECT_GE(seenLo, c.lo) << name;
        EXPECT_LE(seenHi, c.hi) << name;
        // Only narrow ranges can be expected to hit both ends in 5000 draws. The subtraction is
        // done in 64 bits because the widest case would overflow an int.
        if (static_cast<std::int64_t>(c.hi) - c.lo < 100) {
            EXPECT_EQ(seenLo, c.lo) << name << ": every value is reachable";
            EXPECT_EQ(seenHi, c.hi) << name;
        }
    }
}

TEST(RandomRanges, FloatDrawsStayInClosedRange) {
    struct Case {
        float a;
        float b;
    };
    // The bounds may come in either order, hence the min and max below. From -3e38 to 3e38 the
    // width of 6e38 is beyond the largest float, so computing b - a directly would give infinity.
    const std::vector<Case> cases = {{0, 1}, {-2, 3}, {5, -5}, {1, 1}, {0.1f, 0.7f}, {-3e38f, 3e38f}, {90, 360}};
    RandomStream stream(2);
    for (const Case& c : cases) {
        const float lo = std::min(c.a, c.b);
        const float hi = std::max(c.a, c.b);
        for (int i = 0; i < 5000; ++i) {
            float v = stream.Range(c.a, c.b);
            ASSERT_TRUE(v >= lo && v <= hi) << v << " outside [" << lo << ", " << hi << "]";
        }
    }
    // A NaN bound has no range to draw from: the first bound comes back.
    EXPECT_EQ(stream.Range(1.0f, std::nanf("")), 1.0f);
    // NaN never equals itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(stream.Range(std::nanf(""), 1.0f)));
}

// ---- distribution ----------------------------------------------------------------------------------

TEST(RandomDistribution, ValueAndIntRangeAreRoughlyUniform) {
    RandomStream stream(3);
    constexpr int DRAWS = 100000;
    std::vector<int> valueBins(10, 0);
    std::vector<int> intBins(6, 0);
    for (int i = 0; i < DRAWS; ++i) {
        // value() can return exactly 1, which would land in bin 10, so it is counted in the last
        // bin.
        valueBins[static_cast<std::size_t>(std::min(9, static_cast<int>(stream.value() * 10.0f)))]++;
        intBins[static_cast<std::size_t>(stream.Range(0, 6))]++;
    }
    // Each bin expects 10000 with a standard deviation of about 95, so the 5% allowance of 500 is
    // wide for a uniform source.
    for (int count : valueBins) EXPECT_NEAR(count, DRAWS / 10, DRAWS / 10 * 0.05);
    for (int count : intBins) EXPECT_NEAR(count, DRAWS / 6, DRAWS / 6 * 0.05);
}

TEST(RandomDistribution, PointsInsideTheBallAndDisc) {
    RandomStream stream(4);
    constexpr int DRAWS = 40000;
    int innerBall = 0;
    int innerDisc = 0;
    glm::vec3 ballSum(0.0f);
    for (int i = 0; i < DRAWS; ++i) {
        glm::vec3 p = stream.insideUnitSphere();
        ASSERT_LE(glm::dot(p, p), 1.0f);
        // The dot product is the squared radius, so 0.25 stands for a radius of 1/2. Drawing the
        // radius itself uniformly would put half the points in here instead of an eighth.
        if (glm::dot(p, p) < 0.25f) innerBall++;
        ballSum += p;
        glm::vec2 d = stream.insideUnitCircle();
        ASSERT_LE(glm::dot(d, d), 1.0f);
        if (glm::dot(d, d) < 0.25f) innerDisc++;
    }
    // Uniform in volume: radius below 1/2 holds 1/8 of the ball and 1/4 of the disc.
    EXPECT_NEAR(innerBall / static_cast<double>(DRAWS), 0.125, 0.01);
    EXPECT_NEAR(innerDisc / static_cast<double>(DRAWS), 0.25, 0.01);
    ballSum /= static_cast<float>(DRAWS);
    // An even ball averages out near its centre; a lopsided one would pull the mean away.
    EXPECT_LT(glm::length(ballSum), 0.02f);
}

TEST(RandomDistribution, DirectionsAndRotationsCoverTheSphere) {
    RandomStream stream(6);
    constexpr int DRAWS = 40000;
    // A uniform direction has a uniform z (Archimedes); so does a uniformly rotated forward axis.
    std::vector<int> directionBins(4, 0);
    std::vector<int> rotatedBins(4, 0);
    // Maps z from -1..1 to 0..4, so 0.3 gives 2.6 and bin 2. The clamp keeps z = 1, which would
    // give 4, in the last bin.
    auto bin = [](float z) { return static_cast<std::size_t>(std::clamp(static_cast<int>((z + 1.0f) * 2.0f), 0, 3)); };
    for (int i = 0; i < DRAWS; ++i) {
        glm::vec3 n = stream.onUnitSphere();
        ASSERT_NEAR(glm::length(n), 1.0f, 1e-6f);
        directionBins[bin(n.z)]++;
        glm::quat q = stream.rotationUniform();
        ASSERT_NEAR(glm::length(q), 1.0f, 1e-6f);
        rotatedBins[bin((q * glm::vec3(0, 0, 1)).z)]++;
    }
    for (int count : directionBins) EXPECT_NEAR(count, DRAWS / 4, DRAWS / 4 * 0.05);
    for (int count : rotatedBins) EXPECT_NEAR(count, DRAWS / 4, DRAWS / 4 * 0.05);
}

}  // namespace
}  // namespace zemba
