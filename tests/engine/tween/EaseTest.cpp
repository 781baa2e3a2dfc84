/*
 * Checks easing curves, which map time 0..1 to progress, from several sides. Sweeps over the whole
 * enum test the ends, clamping and range; a table pins single values; the In, Out and InOut forms
 * of a family are tested against each other; the last tests vary the shape parameters. The
 * parameter lists are built from the enum's count, so an added curve joins the sweeps by itself,
 * but known values and families have to be entered by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/tween/Ease.h"

namespace zemba {
namespace {

// GoogleTest needs these names to be unique and made of letters, digits or underscores, so two
// curves sharing a name would break the suite.
std::string EaseParamName(const ::testing::TestParamInfo<Ease>& info) { return std::string(EaseName(info.param)); }

// A curve missing from this list is held to [0, 1] by the range test, so a new one that overshoots
// must be added here.
bool LeavesUnitRange(Ease e) {
    return e == Ease::InBack || e == Ease::OutBack || e == Ease::InOutBack || e == Ease::InElastic ||
           e == Ease::OutElastic || e == Ease::InOutElastic;
}

// Walks the integers below EASE_COUNT, which relies on the enumerators running from 0 without
// gaps.
std::vector<Ease> Eases(bool withOvershoot) {
    std::vector<Ease> list;
    for (int i = 0; i < EASE_COUNT; ++i) {
        const auto e = static_cast<Ease>(i);
        if (withOvershoot || !LeavesUnitRange(e)) list.push_back(e);
    }
    return list;
}

// ---- every curve ----------------------------------------------------------------------------------

class EveryEase : public ::testing::TestWithParam<Ease> {};

// A tween lands exactly on its ends, and the curve really runs there: no jump at either end that a
// wrong constant or sign would leave.
TEST_P(EveryEase, StartsAtZeroEndsAtOneAndIsContinuousAtTheEnds) {
    const Ease e = GetParam();
    // The ends are compared exactly because a finished tween must rest on its end value, not near
    // it.
    EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
    EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
    // The tolerance leaves room for steep starts: OutCirc at 1e-6 is already about 0.0014, and
    // InExpo begins near 2^-10, about 0.00098. A real jump would be far larger than 0.005.
    EXPECT_NEAR(Evaluate(e, 1e-6f), 0.0f, 5e-3f);
    EXPECT_NEAR(Evaluate(e, 1.0f - 1e-6f), 1.0f, 5e-3f);
}

TEST_P(EveryEase, ClampsTimeOutsideTheUnitRange) {
    const Ease e = GetParam();
    EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
    EXPECT_EQ(Evaluate(e, 2.0f), 1.0f);
    // NaN fails ordinary comparisons, so a plain clamp could let it through; it has to count as
    // the start.
    EXPECT_EQ(Evaluate(e, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Eases, EveryEase, ::testing::ValuesIn(Eases(true)), EaseParamName);

// Only Back and Elastic may leave [0, 1]; the others also never run backwards (Bounce aside).
class EveryPlainEase : public ::testing::TestWithParam<Ease> {};

TEST_P(EveryPlainEase, StaysInRangeAndMovesForward) {
    const Ease e = GetParam();
    // The Bounce curves fall back between hits, so they are checked for range but not for
    // direction.
    const bool bounce = e == Ease::InBounce || e == Ease::OutBounce || e == Ease::InOutBounce;
    float previous = 0.0f;
    for (int i = 1; i <= 200; ++i) {
        const float v = Evaluate(e, static_cast<float>(i) / 200.0f);
        // The small slack absorbs float rounding at the borders.
        EXPECT_GE(v, -1e-6f) << "t=" << i / 200.0;
        EXPECT_LE(v, 1.0f + 1e-6f) << "t=" << i / 200.0;
        if (!bounce) {
            EXPECT_GE(v, previous - 1e-6f) << "runs backwards at t=" << i / 200.0;
        }
        // Each sample is compared with the one before it, not with the highest so far, so a slow
        // drift backwards within the slack would pass.
        previous = v;
    }
}

INSTANTIATE_TEST_SUITE_P(Eases, EveryPlainEase, ::testing::ValuesIn(Eases(false)), EaseParamName);

// ---- known values -----------------------------------------------------------------------------------

struct KnownValue {
    Ease ease;
    float t;
    float expected;
};

class EaseKnownValue : public ::testing::TestWithParam<KnownValue> {};

TEST_P(EaseKnownValue, MatchesTheClosedForm) {
    const KnownValue& c = GetParam();
    // The curve and time go into the message because the test name carries only the curve and a
    // row index.
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << EaseName(c.ease) << "(" << c.t << ")";
}

// InOut curves are sampled at 0.25 as well, since any symmetric one gives 0.5 in the middle.
// InOutCubic at 0.25 is 4 x 0.25^3 = 0.0625. InBack at 0.5 is 0.25 x (2.70158 x 0.5 - 1.70158) =
// -0.0876975. OutBounce at 0.5 is 7.5625 x (0.5 - 1.5/2.75)^2 + 0.75 = 0.765625.
INSTANTIATE_TEST_SUITE_P(Midpoints, EaseKnownValue,
                         ::testing::Values(KnownValue{Ease::Linear, 0.3f, 0.3f},
                                           KnownValue{Ease::InSine, 0.5f, 0.2928932f},
                                           KnownValue{Ease::OutSine, 0.5f, 0.7071068f},
                                           KnownValue{Ease::InOutSine, 0.25f, 0.1464466f},
                                           KnownValue{Ease::InQuad, 0.5f, 0.25f},
                                           KnownValue{Ease::OutQuad, 0.5f, 0.75f},
                                           KnownValue{Ease::InOutQuad, 0.25f, 0.125f},
                                           KnownValue{Ease::InCubic, 0.5f, 0.125f},
                                           KnownValue{Ease::OutCubic, 0.5f, 0.875f},
                                           KnownValue{Ease::InOutCubic, 0.5f, 0.5f},
                                           KnownValue{Ease::InOutCubic, 0.25f, 0.0625f},
                                           KnownValue{Ease::InOutCubic, 0.75f, 0.9375f},
                                           KnownValue{Ease::InQuart, 0.5f, 0.0625f},
                                           KnownValue{Ease::OutQuart, 0.5f, 0.9375f},
                                           KnownValue{Ease::InQuint, 0.5f, 0.03125f},
                                           KnownValue{Ease::OutQuint, 0.5f, 0.96875f},
                                           KnownValue{Ease::InExpo, 0.5f, 0.03125f},
                                           KnownValue{Ease::OutExpo, 0.5f, 0.96875f},
                                           KnownValue{Ease::InOutExpo, 0.5f, 0.5f},
                                           KnownValue{Ease::InCirc, 0.5f, 0.1339746f},
                                           KnownValue{Ease::OutCirc, 0.5f, 0.8660254f},
                                           KnownValue{Ease::InBack, 0.5f, -0.0876975f},
                                           KnownValue{Ease::OutBack, 0.5f, 1.0876975f},
                                           KnownValue{Ease::InOutBack, 0.5f, 0.5f},
                                           KnownValue{Ease::InOutElastic, 0.5f, 0.5f},
                                           KnownValue{Ease::OutBounce, 0.5f, 0.765625f},
                                           KnownValue{Ease::InBounce, 0.5f, 0.234375f},
                                           KnownValue{Ease::InOutBounce, 0.5f, 0.5f}),
                         [](const auto& c) {
                             // The index keeps names unique where a curve has several rows, as
                             // InOutCubic does.
                             return std::string(EaseName(c.param.ease)) + "_" + std::to_string(c.index);
                         });

// ---- the families' symmetry -------------------------------------------------------------------------

struct Family {
    // Serves both as the test's name suffix and as the label in failure messages.
    const char* name;
    Ease in;
    Ease out;
    Ease inOut;
};

class EaseFamily : public ::testing::TestWithParam<Family> {};

// Out mirrors In, and InOut is In squeezed into the first half and mirrored into the second.
TEST_P(EaseFamily, OutMirrorsInAndInOutJoinsTheHalves) {
    const Family& f = GetParam();
    // InOutBack widens its overshoot so each half swings like a whole curve.
    const EaseParams halves = f.in == Ease::InBack ? EaseParams{.overshoot = 1.70158f * 1.525f} : EaseParams{};
    // Runs over t = 0.05 to 0.95; the exact ends are covered by the sweep over single curves.
    for (int i = 1; i < 20; ++i) {
        const float t = static_cast<float>(i) / 20.0f;
        // Out at t is In played backwards and upside down: for Quad at 0.25, 1 - 0.75^2 = 0.4375.
        EXPECT_NEAR(Evaluate(f.out, t), 1.0f - Evaluate(f.in, 1.0f - t), 1e-5f) << f.name << " t=" << t;
        EXPECT_NEAR(Evaluate(f.inOut, t), 1.0f - Evaluate(f.inOut, 1.0f - t), 1e-5f) << f.name << " t=" << t;
        if (t < 0.5f) {
            // The first half runs In at double speed and half height: InOutQuad at 0.25 is 0.5 x
            // InQuad at 0.5, which is 0.125. Time 0.5 itself is left to the symmetry check above.
            EXPECT_NEAR(Evaluate(f.inOut, t), 0.5f * Evaluate(f.in, 2.0f * t, halves), 1e-5f) << f.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, EaseFamily,
                         ::testing::Values(Family{"Sine", Ease::InSine, Ease::OutSine, Ease::InOutSine},
                                           Family{"Quad", Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
                                           Family{"Cubic", Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
                                           Family{"Quart", Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
                                           Family{"Quint", Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},
                                           Family{"Expo", Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
                                           Family{"Circ", Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},
                                           Family{"Back", Ease::InBack, Ease::OutBack, Ease::InOutBack},
                                           Family{"Elastic", Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
                                           Family{"Bounce", Ease::InBounce, Ease::OutBounce, Ease::InOutBounce}),
                         [](const auto& c) { return std::string(c.param.name); });

// ---- shape parameters -------------------------------------------------------------------------------

float PeakOf(Ease e, const EaseParams& p) {
    // Starts far below any curve value, so the first sample always replaces it. Both ends are
    // sampled, so for an Out curve that never overshoots the peak is its end value, 1.
    float peak = -1e9f;
    for (int i = 0; i <= 1000; ++i) peak = std::max(peak, Evaluate(e, static_cast<float>(i) / 1000.0f, p));
    return peak;
}

TEST(EaseParams, BackOvershootsAndALargerOvershootSwingsFurther) {
    const float usual = PeakOf(Ease::OutBack, {});
    const float wide = PeakOf(Ease::OutBack, {.overshoot = 2.0f});
    EXPECT_GT(usual, 1.05f);
    EXPECT_GT(wide, usual);
    // InBack swings the other way and dips below its start, to about -0.046 at 0.2.
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);
    EXPECT_NEAR(PeakOf(Ease::OutBack, {.overshoot = 0.0f}), 1.0f, 1e-6f);  // no overshoot: plain cubic out
}

// Amplitude and period are compared by their effect, not by exact values, so the test fixes the
// direction of each parameter and not the formula.
TEST(EaseParams, ElasticAmplitudeRaisesThePeakAndPeriodSetsTheWiggle) {
    EXPECT_GT(PeakOf(Ease::OutElastic, {}), 1.0f);
    EXPECT_GT(PeakOf(Ease::OutElastic, {.amplitude = 2.0f}), PeakOf(Ease::OutElastic, {}));
    // A shorter period crosses the end value more often.
    auto crossings = [](float period) {
        int n = 0;
        float prev = 0.0f;
        for (int i = 1; i <= 2000; ++i) {
            // Subtracting 1 puts the end value at zero, so a change of sign is a crossing.
            const float v = Evaluate(Ease::OutElastic, static_cast<float>(i) / 2000.0f, {.period = period}) - 1.0f;
            // The first sample has no real predecessor; prev still holds its placeholder 0 then.
            if (i > 1 && (v > 0.0f) != (prev > 0.0f)) ++n;
            prev = v;
        }
        return n;
    };
    EXPECT_GT(crossings(0.1f), crossings(0.4f));
}

// Evaluating without parameters gives the reference, so the fallback is tied to whatever the
// defaults are. A zero period would otherwise be divided by, and NaN would spread into the tweened
// value.
TEST(EaseParams, UnusableParametersFallBackToTheDefaults) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float t : {0.1f, 0.5f, 0.9f}) {
        EXPECT_FLOAT_EQ(Evaluate(Ease::OutBack, t, {.overshoot = nan}), Evaluate(Ease::OutBack, t));
        EXPECT_FLOAT_EQ(Evaluate(Ease::OutElastic, t, {.period = 0.0f}), Evaluate(Ease::OutElastic, t));
        // Two bad fields at once: each must fall back on its own.
        EXPECT_FLOAT_EQ(Evaluate(Ease::OutElastic, t, {.amplitude = nan, .period = -1.0f}),
                        Evaluate(Ease::OutElastic, t));
        EXPECT_TRUE(std::isfinite(Evaluate(Ease::InOutElastic, t, {.period = nan})));
    }
}

TEST(EaseParams, AnUnknownEnumeratorEvaluatesAsLinear) {
    // An integer cast to the enum can hold a value outside its list; such a value must still give
    // usable motion, so 0.3 maps to 0.3.
    const auto unknown = static_cast<Ease>(200);
    EXPECT_FLOAT_EQ(Evaluate(unknown, 0.3f), 0.3f);
    EXPECT_EQ(EaseName(unknown), "Unknown");
    EXPECT_EQ(EaseName(Ease::OutCubic), "OutCubic");
}

}  // namespace
}  // namespace zemba
