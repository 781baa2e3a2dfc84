/*
 * Compares AnimationCurve results with hand-worked numbers. The evaluation tests build a curve
 * from keys or from a helper such as EaseInOut, then pass a table of times to ExpectSamples, which
 * calls Evaluate on them in turn. The key test edits one curve step by step, so its later
 * expectations depend on the edits before them. Keys are written as time, value, in-slope,
 * out-slope, and slopes left out count as flat.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/math/Curve.h"

namespace zemba {
namespace {

struct Sample {
    float t;
    float expected;
};

void ExpectSamples(const AnimationCurve& curve, const std::vector<Sample>& samples, const char* name) {
    for (const Sample& s : samples) EXPECT_NEAR(curve.Evaluate(s.t), s.expected, 1e-5f) << name << " at " << s.t;
}

constexpr float INF = std::numeric_limits<float>::infinity();

// Expected values below are worked by hand from the Hermite basis
// h00 = 2s^3 - 3s^2 + 1, h10 = s^3 - 2s^2 + s, h01 = -2s^3 + 3s^2, h11 = s^3 - s^2.

TEST(AnimationCurveEvaluate, HelperCurves) {
    ExpectSamples(AnimationCurve::Linear(0, 0, 2, 4), {{-1, 0}, {0, 0}, {0.5f, 1}, {1, 2}, {2, 4}, {3, 4}}, "linear");
    ExpectSamples(AnimationCurve::Linear(1, 5, 3, 1), {{1.5f, 4}, {2, 3}}, "falling linear");
    ExpectSamples(AnimationCurve::EaseInOut(0, 0, 1, 1), {{0.25f, 0.15625f}, {0.5f, 0.5f}, {0.75f, 0.84375f}},
                  "ease in-out");
    ExpectSamples(AnimationCurve::Constant(0, 1, 7), {{-1, 7}, {0.3f, 7}, {4, 7}}, "constant");
    EXPECT_EQ(AnimationCurve::Linear(1, 2, 1, 3).Length(), 1);
    // With both times equal the curve keeps one key, and the first value, 2, is the one that
    // survives.
    ExpectSamples(AnimationCurve::Linear(1, 2, 1, 3), {{0, 2}, {5, 2}}, "linear with no span");
}

TEST(AnimationCurveEvaluate, TangentsAreScaledBySegmentLength) {
    // Out-slope 2 over a segment of length 2: m0 = 4. At s = 0.5: 0.125 * 4 + 0.5 * 1 = 1.
    // At s = 0.25: 0.140625 * 4 + 0.15625 * 1 = 0.71875.
    AnimationCurve curve({{0, 0, 0, 2}, {2, 1, 0, 0}});
    ExpectSamples(curve, {{0, 0}, {0.5f, 0.71875f}, {1, 1}, {2, 1}}, "sloped start");
    // In-slope 1 at the right key over a segment of length 4: m1 = 4. At s = 0.5: 0.5 * 2 - 0.125 * 4 = 0.5.
    AnimationCurve incoming({{0, 0, 0, 0}, {4, 2, 1, 0}});
    ExpectSamples(incoming, {{2, 0.5f}}, "sloped end");
}

TEST(AnimationCurveEvaluate, PicksTheSegmentHoldingT) {
    AnimationCurve curve({{0, 0}, {1, 1}, {3, 0}});
    // At t = 2.5 the segment from 1 to 3 gives s = 0.75, so h00 * 1 = 0.84375 - 1.6875 + 1 =
    // 0.15625.
    ExpectSamples(curve, {{0.5f, 0.5f}, {1, 1}, {2, 0.5f}, {2.5f, 0.15625f}, {3, 0}}, "three keys");
}

TEST(AnimationCurveEvaluate, InfiniteTangentsStep) {
    AnimationCurve outStep({{0, 1, 0, INF}, {1, 5, 0, 0}});
    // An infinite slope on either side of a segment holds the left value right up to the next key,
    // where the new value starts.
    ExpectSamples(outStep, {{0, 1}, {0.5f, 1}, {0.999f, 1}, {1, 5}}, "infinite out-tangent");
    AnimationCurve inStep({{0, 1, 0, 0}, {1, 5, -INF, 0}});
    ExpectSamples(inStep, {{0.5f, 1}, {1, 5}}, "infinite in-tangent");
}

TEST(AnimationCurveEvaluate, EdgeCases) {
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
    ExpectSamples(AnimationCurve({{2, 3}}), {{-10, 3}, {2, 3}, {10, 3}}, "single key");
    // NaN compares false with any key time, so the search needs a defined answer: the first key's
    // value.
    ExpectSamples(AnimationCurve({{0, 0}, {1, 1}}), {{std::nanf(""), 0}}, "NaN time");
    // Keys sharing a time make a jump there.
    AnimationCurve jump({{0, 0}, {1, 0}, {1, 5}, {2, 5}});
    // At the shared time itself the later key wins, so t = 1 gives 5 and not 0.
    ExpectSamples(jump, {{0.999f, 0}, {1, 5}, {1.5f, 5}}, "jump");
}

TEST(AnimationCurveKeys, StaySortedThroughEdits) {
    // The keys arrive unsorted and one has a NaN time, which has no place in an ordering; it is
    // dropped, leaving three.
    AnimationCurve curve({{2, 20}, {0, 0}, {std::nanf(""), 99}, {1, 10}});
    ASSERT_EQ(curve.Length(), 3);
    EXPECT_EQ(curve.Keys()[0].time, 0.0f);
    EXPECT_EQ(curve.Keys()[2].time, 2.0f);

    // AddKey returns the index in sorted order: 1.5 goes after 0 and 1, so it lands at 2.
    EXPECT_EQ(curve.AddKey({1.5f, 15}), 2);
    EXPECT_EQ(curve.AddKey({-1, -10}), 0);
    EXPECT_EQ(curve.AddKey({1, 999}), -1) << "a key at an existing time is refused";
    EXPECT_EQ(curve.AddKey({std::nanf(""), 1}), -1);
    EXPECT_EQ(curve.Length(), 5);
    // The refused key must not have overwritten the value 10 already stored at time 1.
    EXPECT_EQ(curve.Evaluate(1), 10.0f);

    EXPECT_TRUE(curve.RemoveKey(0));
    // Four keys remain after the first removal, so index 4 is one past the end.
    EXPECT_FALSE(curve.RemoveKey(4));
    EXPECT_FALSE(curve.RemoveKey(-1));
    EXPECT_EQ(curve.Length(), 4);
    // With the key at -1 gone, times before the start hold the value of the key at 0 instead of
    // -10.
    EXPECT_EQ(curve.Evaluate(-5), 0.0f);
}

}  // namespace
}  // namespace zemba
