/*
 * Drives a tween engine by hand with chosen time steps and checks values, callbacks and handles
 * after each one. A tween gets a getter, a setter, an end value and a duration; the handle it
 * returns adds ease, loops, delay and callbacks, and Update then moves the value through the
 * setter. Update takes game time first and unscaled time second, which lets tests freeze one and
 * run the other. The shared fixture supplies the engine, one float to animate, and lists that
 * collect warnings and the order of callbacks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <glm/ext/quaternion_geometric.hpp>
#include <glm/ext/quaternion_trigonometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/tween/TweenEngine.h"

namespace zemba {
namespace {

// Times below are sums of binary fractions (0.25, 0.125) so every step lands exactly where it says.
class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copies each warning into an owned string, so the list stays valid after the view it was
        // given has gone.
        engine.SetWarningSink([this](std::string_view w) { warnings.emplace_back(w); });
    }

    // Linear easing makes expected values plain fractions of the time. The closures keep a raw
    // pointer to the field, so the field must outlive the updates that move it.
    TweenHandle FloatTo(float end, float duration, float* field = nullptr) {
        float* f = field ? field : &value;
        return engine.To(f, [f] { return *f; }, [f](float v) { *f = v; }, end, duration).SetEase(Ease::Linear);
    }

    // Makes whole steps until the time is reached, feeding both clocks alike: Run(0.5) is two
    // updates of 0.25, while Run(0.3) would also be two and overshoot to 0.5.
    void Run(float seconds, float step = 0.25f) {
        for (float t = 0.0f; t < seconds; t += step) engine.Update(step, step);
    }

    TweenEngine engine;
    float value = 0.0f;
    std::vector<std::string> warnings;
    std::vector<std::string> events;
};

// ---- value kinds ------------------------------------------------------------------------------------

template <class T>
T Splat(float x) {
    if constexpr (std::same_as<T, float>) return x;
    else return T(x);
}

template <class T>
float Distance(const T& a, const T& b) {
    if constexpr (std::same_as<T, float>) return std::fabs(a - b);
    else return glm::length(a - b);
}

// The fixture is a dependent base here, so its members have to be reached through this->.
template <class T>
class TweenValueKind : public TweenTest {};
using VectorKinds = ::testing::Types<float, glm::vec2, glm::vec3, glm::vec4>;
TYPED_TEST_SUITE(TweenValueKind, VectorKinds);

TYPED_TEST(TweenValueKind, RunsLinearlyFromTheCurrentValueAndLandsExactlyOnTheEnd) {
    using T = TypeParam;
    T v = Splat<T>(0.1f);
    int completions = 0;
    this->engine.To(&v, [&v] { return v; }, [&v](T x) { v = x; }, Splat<T>(0.7f), 1.0f)
        .SetEase(Ease::Linear)
        .OnComplete([&] { ++completions; });
    this->Run(0.5f);
    EXPECT_LT(Distance(v, Splat<T>(0.4f)), 1e-6f);
    this->Run(0.5f);
    // Adding the rounded difference to the start could miss 0.7 by a bit, so the end value must be
    // written as given.
    EXPECT_EQ(v, Splat<T>(0.7f));  // exactly, not a rounding step away
    EXPECT_EQ(completions, 1);
}

// Calls To directly, because FloatTo would set Linear and hide the default. OutQuad at half time
// is 1 - 0.5^2 = 0.75.
TEST_F(TweenTest, TweensThatNameNoEaseUseTheProjectDefaultOutQuad) {
    EXPECT_EQ(engine.defaultEase, Ease::OutQuad);
    engine.To(&value, [this] { return value; }, [this](float v) { value = v; }, 1.0f, 1.0f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(value, 0.75f);
}

TEST_F(TweenTest, TheEaseShapesTheValueAndBackOvershootsTheEnd) {
    FloatTo(1.0f, 1.0f).SetEase(Ease::OutCubic);
    Run(0.5f);
    EXPECT_FLOAT_EQ(value, 0.875f);

    float scale = 0.0f;
    float peak = 0.0f;
    // The peak is taken from the callback because the value is back at 1 by the time Run returns.
    // With an overshoot of 2 the curve is above 1 once t passes 1/3, so several of the eight steps
    // see it.
    FloatTo(1.0f, 1.0f, &scale).SetEase(Ease::OutBack, {.overshoot = 2.0f}).OnUpdate([&] {
        peak = std::max(peak, scale);
    });
    Run(1.0f, 0.125f);
    EXPECT_GT(peak, 1.0f);
    EXPECT_EQ(scale, 1.0f);
}

// ---- rotations --------------------------------------------------------------------------------------

float AngleBetween(const glm::quat& a, const glm::quat& b) {
    // q and -q are the same rotation, hence the absolute value. Rounding can push the dot product
    // just over 1, where acos would give NaN. The factor 2 is there because the dot product is the
    // cosine of half the angle.
    return 2.0f * std::acos(std::min(std::fabs(glm::dot(a, b)), 1.0f));
}

struct RotationCase {
    const char* name;
    float endDegrees;       // about +y, from no rotation
    bool negatedEnd;        // the same end written as -q
    float halfwayDegrees;   // where the shortest way is at the middle
};

class QuaternionTween : public TweenTest, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(QuaternionTween, TakesTheShortestWay) {
    const RotationCase& c = GetParam();
    const glm::vec3 up(0, 1, 0);
    glm::quat rotation(1, 0, 0, 0);
    glm::quat end = glm::angleAxis(glm::radians(c.endDegrees), up);
    // Flipping the sign leaves the rotation alone but turns its four numbers away from the start,
    // so a blend that ignores the sign would take the long way round.
    if (c.negatedEnd) end = -end;
    engine.To(&rotation, [&] { return rotation; }, [&](glm::quat q) { rotation = q; }, end, 1.0f).SetEase(Ease::Linear);
    Run(0.5f);
    EXPECT_LT(AngleBetween(rotation, glm::angleAxis(glm::radians(c.halfwayDegrees), up)), 1e-3f);
    // Blending the four numbers without renormalizing would shorten the quaternion on the way and
    // scale whatever it rotates.
    EXPECT_NEAR(glm::length(rotation), 1.0f, 1e-5f);
    Run(0.5f);
    EXPECT_LT(AngleBetween(rotation, end), 1e-5f);
}

// 270 degrees about +y is the same as -90, so its halfway point is -45, not 135.
INSTANTIATE_TEST_SUITE_P(Rotations, QuaternionTween,
                         ::testing::Values(RotationCase{"Quarter", 90.0f, false, 45.0f},
                                           RotationCase{"ThreeQuartersGoesBack", 270.0f, false, -45.0f},
                                           RotationCase{"NegatedQuarter", 90.0f, true, 45.0f},
                                           RotationCase{"NegatedThreeQuarters", 270.0f, true, -45.0f}),
                         [](const auto& c) { return std::string(c.param.name); });

// ---- loops ------------------------------------------------------------------------------------------

struct LoopCase {
    // In each row the sample times must rise and be multiples of 0.25, because Run works in whole
    // steps of that size.
    const char* name;
    int loops;
    LoopType type;
    std::vector<std::pair<float, float>> samples;  // (time, value) of a linear 0 -> 1 over 1 s
    float endsAt;                                  // when it completes
    float finalValue;
};

class TweenLoops : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoops, RunEachLoopTheRightWayAndEndOnTheRightValue) {
    const LoopCase& c = GetParam();
    int completions = 0;
    const TweenHandle h = FloatTo(1.0f, 1.0f).SetLoops(c.loops, c.type).OnComplete([&] { ++completions; });
    float now = 0.0f;
    for (const auto& [time, expected] : c.samples) {
        // Sample times count from the start, so only the difference to the previous sample is run.
        Run(time - now);
        now = time;
        EXPECT_FLOAT_EQ(value, expected) << "at " << time << " s";
        EXPECT_EQ(completions, 0);
        EXPECT_TRUE(h.IsActive());
    }
    Run(c.endsAt - now);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(value, c.finalValue);
    // One more second shows that a completed tween no longer writes its value.
    Run(1.0f);
    EXPECT_EQ(value, c.finalValue);
}

// Yoyo reverses every second leg: at 1.25 s the way back has run 0.25, giving 0.75, and at 2.75 s
// the third leg is going up again, also 0.75. An even count therefore ends on the start value and
// an odd one on the end value.
INSTANTIATE_TEST_SUITE_P(
    Loops, TweenLoops,
    ::testing::Values(LoopCase{"Once", 1, LoopType::Restart, {{0.5f, 0.5f}, {0.75f, 0.75f}}, 1.0f, 1.0f},
                      LoopCase{"ZeroMeansOnce", 0, LoopType::Yoyo, {{0.75f, 0.75f}}, 1.0f, 1.0f},
                      LoopCase{"RestartThrice", 3, LoopType::Restart, {{0.5f, 0.5f}, {1.25f, 0.25f}, {2.75f, 0.75f}},
                               3.0f, 1.0f},
                      LoopCase{"YoyoThereAndBack", 2, LoopType::Yoyo, {{0.5f, 0.5f}, {1.25f, 0.75f}, {1.75f, 0.25f}},
                               2.0f, 0.0f},
                      LoopCase{"YoyoThreeWays", 3, LoopType::Yoyo, {{1.25f, 0.75f}, {2.25f, 0.25f}, {2.75f, 0.75f}},
                               3.0f, 1.0f}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(TweenTest, AnEndlessYoyoKeepsGoingBackAndForth) {
    int completions = 0;
    const TweenHandle h = FloatTo(1.0f, 1.0f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completions; });
    Run(1000.25f);  // 1000 legs done: the next goes up again
    EXPECT_TRUE(h.IsActive());
    EXPECT_FLOAT_EQ(value, 0.25f);
    Run(1.0f);
    EXPECT_FLOAT_EQ(value, 0.75f);  // on the way down
    // 1001.25 s have passed, so this frame reaches 4001001.75: leg 4001001 is odd and runs down,
    // and 0.75 of the way along it the value is 0.25. A loop count that lost its parity would give
    // 0.75.
    engine.Update(4e6f + 0.5f, 0.0f);  // a huge frame keeps the direction in step, no overflow
    EXPECT_FLOAT_EQ(value, 0.25f);
    EXPECT_EQ(completions, 0);
}

// ---- time -------------------------------------------------------------------------------------------

TEST_F(TweenTest, GameTimeTweensStallWhileFrozenAndUnscaledOnesRun) {
    float frozen = 0.0f;
    float realtime = 0.0f;
    FloatTo(1.0f, 1.0f, &frozen);
    FloatTo(1.0f, 1.0f, &realtime).SetUpdate(true);
    // Two frames with no game time but 0.25 s of real time each, as in a paused game.
    for (int i = 0; i < 2; ++i) engine.Update(0.0f, 0.25f);
    EXPECT_EQ(frozen, 0.0f);
    EXPECT_FLOAT_EQ(realtime, 0.5f);
    engine.Update(0.25f, 0.0f);  // and the other way round
    EXPECT_FLOAT_EQ(frozen, 0.25f);
    EXPECT_FLOAT_EQ(realtime, 0.5f);
}

// The battle's slow-motion: the time scale itself is tweened on unscaled time down to 0; game-time
// tweens freeze with it while unscaled ones (the button pulse) keep moving.
TEST_F(TweenTest, ATimeScaleTweenedToZeroFreezesGameTimeTweensOnly) {
    float timeScale = 1.0f;
    float gameTween = 0.0f;
    float pulse = 0.0f;
    // Without SetUpdate(true) this tween would slow itself down as the scale falls and would not
    // reach 0 on time.
    engine.To(&timeScale, [&] { return timeScale; }, [&](float s) { timeScale = s; }, 0.0f, 1.5f).SetUpdate(true);
    // 100 units in 100 s, linear, so the value reads directly as elapsed game seconds.
    FloatTo(100.0f, 100.0f, &gameTween);
    FloatTo(1.0f, 0.5f, &pulse).SetUpdate(true).SetLoops(-1, LoopType::Yoyo);
    const float frame = 0.125f;
    // The scale is read before the update changes it, so a frame runs at the scale the previous
    // one left.
    auto frameStep = [&] { engine.Update(timeScale * frame, frame); };
    for (int i = 0; i < 12; ++i) frameStep();  // 1.5 s of real time: the scale reaches 0
    EXPECT_EQ(timeScale, 0.0f);
    const float stalledAt = gameTween;
    EXPECT_GT(stalledAt, 0.0f);
    // At full speed 1.5 s would have passed; a smaller value shows that the slowdown reached this
    // tween.
    EXPECT_LT(stalledAt, 1.5f);
    std::vector<float> pulses;
    for (int i = 0; i < 8; ++i) {
        frameStep();
        pulses.push_back(pulse);
    }
    EXPECT_EQ(gameTween, stalledAt);
    // The pulse moves a quarter of its range per frame here, so neighbouring samples must differ.
    EXPECT_NE(pulses.front(), pulses[1]);
    EXPECT_NE(pulses[1], pulses[2]);
}

// ---- delays and start values ------------------------------------------------------------------------

TEST_F(TweenTest, ADelayHoldsTheValueAndTheStartIsReadWhenItEnds) {
    value = 2.0f;
    // During its delay a tween is active but not playing, and it has not yet read its start value.
    const TweenHandle h = FloatTo(10.0f, 1.0f).SetDelay(0.5f);
    Run(0.25f);
    EXPECT_EQ(value, 2.0f);
    EXPECT_TRUE(h.IsActive());
    EXPECT_FALSE(h.IsPlaying());
    value = 6.0f;               // moved by someone else during the delay
    engine.Update(0.0f, 0.0f);  // frozen: the delay does not run out
    EXPECT_FALSE(h.IsPlaying());
    engine.Update(0.5f, 0.5f);  // 0.25 s of delay left, the rest goes into the tween
    EXPECT_TRUE(h.IsPlaying());
    EXPECT_FLOAT_EQ(value, 7.0f);  // a quarter of the way from 6 to 10
}

TEST_F(TweenTest, FromJumpsAtOnceThenReturnsToTheCurrentValue) {
    value = 1.0f;
    // From swaps the roles: the end value 0.25 becomes the start and the current value 1 becomes
    // the end, so halfway is 0.625.
    const TweenHandle h = FloatTo(0.25f, 1.0f).From();
    EXPECT_EQ(value, 0.25f);  // before any update
    Run(0.5f);
    EXPECT_FLOAT_EQ(value, 0.625f);
    Run(0.5f);
    EXPECT_EQ(value, 1.0f);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, FromAValueJumpsThereAndTweensToTheEndEvenAfterADelay) {
    glm::vec3 scale(1.0f);
    engine.To(&scale, [&] { return scale; }, [&](glm::vec3 s) { scale = s; }, glm::vec3(1.0f), 1.0f)
        .SetEase(Ease::Linear)
        .SetDelay(0.5f)
        .From(glm::vec3(0.25f));
    // The jump must not wait for the delay, or the object would show at full size before it starts
    // to grow.
    EXPECT_EQ(scale, glm::vec3(0.25f));
    Run(0.5f);
    EXPECT_EQ(scale, glm::vec3(0.25f));  // still waiting, still at the from value
    Run(0.5f);
    // Halfway from 0.25 to 1 is 0.625.
    EXPECT_FLOAT_EQ(scale.x, 0.625f);
    Run(0.5f);
    EXPECT_EQ(scale, glm::vec3(1.0f));
}

TEST_F(TweenTest, ARelativeTweenMovesByTheEndValueFromWhereItStarts) {
    glm::vec2 anchored(10.0f, 20.0f);
    engine.To(&anchored, [&] { return anchored; }, [&](glm::vec2 p) { anchored = p; }, glm::vec2(0, 200), 1.0f)
        .SetRelative()
        .SetDelay(0.25f);
    anchored.x = 30.0f;  // where it is when the delay ends counts
    // Covers the 0.25 s delay and the full second. The offset (0, 200) is added to (30, 20), the
    // position at the end of the delay, not to the (10, 20) at creation.
    Run(1.25f);
    EXPECT_EQ(anchored, glm::vec2(30.0f, 220.0f));
}

TEST_F(TweenTest, AZeroDurationTweenCompletesOnItsFirstUpdateEvenWhenFrozen) {
    int completions = 0;
    const TweenHandle h = FloatTo(5.0f, 0.0f).OnComplete([&] { ++completions; });
    // Creating a tween writes nothing, even with no duration; the value changes in the next
    // update.
    EXPECT_EQ(value, 0.0f);
    engine.Update(0.0f, 0.0f);
    EXPECT_EQ(value, 5.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(h.IsActive());

    const TweenHandle delayed = FloatTo(9.0f, 0.0f).SetDelay(0.25f);
    engine.Update(0.0f, 0.0f);
    EXPECT_TRUE(delayed.IsActive());  // its delay is game time and stalls
    engine.Update(0.25f, 0.25f);
    EXPECT_EQ(value, 9.0f);
}

TEST_F(TweenTest, OnUpdateRunsOncePerStepThatMovesTheValue) {
    std::vector<float> seen;
    FloatTo(1.0f, 1.0f).OnUpdate([&] { seen.push_back(value); });
    engine.Update(0.25f, 0.25f);
    engine.Update(0.0f, 0.0f);  // no time: no step
    engine.Update(0.25f, 0.25f);
    Run(0.5f);
    // Four entries for five updates: the one without time adds none, and each callback already
    // sees the new value.
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
}

// ---- kill -------------------------------------------------------------------------------------------

TEST_F(TweenTest, KillWithoutCompletingStopsWhereItIsAndFiresOnlyOnKill) {
    const TweenHandle h = FloatTo(1.0f, 1.0f)
                              .OnComplete([&] { events.push_back("complete"); })
                              .OnKill([&] { events.push_back("kill"); });
    Run(0.5f);
    EXPECT_TRUE(h.Kill());
    EXPECT_FLOAT_EQ(value, 0.5f);
    Run(1.0f);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_EQ(events, (std::vector<std::string>{"kill"}));
    EXPECT_FALSE(h.IsActive());
    // The return value tells whether this call ended the tween, so a repeated kill gives false and
    // no second callback.
    EXPECT_FALSE(h.Kill());  // once is enough
    EXPECT_EQ(events.size(), 1u);
}

struct KillCompleteCase {
    const char* name;
    int loops;
    LoopType type;
    float delay;
    // The start value is 2 and the end value 4, so this tells which of the two a forced completion
    // picks.
    float expected;
};

class KillCompleting : public TweenTest, public ::testing::WithParamInterface<KillCompleteCase> {};

TEST_P(KillCompleting, JumpsToTheFinalValueAndFiresUpdateCompleteThenKill) {
    const KillCompleteCase& c = GetParam();
    value = 2.0f;
    const TweenHandle h = FloatTo(4.0f, 1.0f)
                              .SetLoops(c.loops, c.type)
                              .SetDelay(c.delay)
                              .OnUpdate([&] { events.push_back("update"); })
                              .OnComplete([&] { events.push_back("complete"); })
                              .OnKill([&] { events.push_back("kill"); });
    engine.Update(0.25f, 0.25f);
    // Drops the update event of the ordinary step, so that what remains comes from the kill alone.
    events.clear();
    EXPECT_TRUE(engine.Kill(h, true));
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(events, (std::vector<std::string>{"update", "complete", "kill"}));
}

// Four yoyo legs end back at the start value 2. An endless yoyo has no last leg, so completing it
// goes to the end value 4. A tween still in its delay completes as well.
INSTANTIATE_TEST_SUITE_P(Cases, KillCompleting,
                         ::testing::Values(KillCompleteCase{"Running", 1, LoopType::Restart, 0.0f, 4.0f},
                                           KillCompleteCase{"StillInItsDelay", 1, LoopType::Restart, 5.0f, 4.0f},
                                           KillCompleteCase{"EvenYoyoEndsAtTheStart", 4, LoopType::Yoyo, 0.0f, 2.0f},
                                           KillCompleteCase{"EndlessYoyoEndsAtTheEnd", -1, LoopType::Yoyo, 0.0f, 4.0f}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(TweenTest, FinishingFiresOnCompleteThenOnKillOnce) {
    FloatTo(1.0f, 0.5f).OnComplete([&] { events.push_back("complete"); }).OnKill([&] { events.push_back("kill"); });
    // Runs far beyond the half second to show that neither callback fires again.
    Run(2.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"complete", "kill"}));
    EXPECT_EQ(engine.ActiveCount(), 0u);
}

TEST_F(TweenTest, KillTargetKillsOnlyThatTargetsTweens) {
    int a = 0;
    int b = 0;
    float ax = 0.0f;
    float ay = 0.0f;
    float bx = 0.0f;
    // SetTarget replaces the field address that FloatTo passed as target, so two tweens on
    // different fields can be killed together.
    FloatTo(1.0f, 1.0f, &ax).SetTarget(&a);
    FloatTo(1.0f, 1.0f, &ay).SetTarget(&a);
    FloatTo(1.0f, 1.0f, &bx).SetTarget(&b);
    const TweenHandle untargeted =
        engine.To(nullptr, [this] { return value; }, [this](float v) { value = v; }, 1.0f, 1.0f);
    Run(0.25f);
    EXPECT_EQ(engine.KillTarget(&a), 2);
    // Otherwise a null target would sweep up the untargeted tween, which must still be active
    // below.
    EXPECT_EQ(engine.KillTarget(nullptr), 0);  // null names no target
    Run(0.5f);
    EXPECT_FLOAT_EQ(ax, 0.25f);
    EXPECT_FLOAT_EQ(ay, 0.25f);
    EXPECT_FLOAT_EQ(bx, 0.75f);
    EXPECT_TRUE(untargeted.IsActive());
    EXPECT_EQ(engine.KillTarget(&b, true), 1);
    EXPECT_EQ(bx, 1.0f);
    // One is left: the a and b tweens are already gone, and killed tweens are not counted again.
    EXPECT_EQ(engine.KillAll(), 1);
    EXPECT_EQ(engine.ActiveCount(), 0u);
}

// ---- callbacks that change the engine ---------------------------------------------------------------

TEST_F(TweenTest, OnCompleteMayKillAnotherTweenLaterInTheSameFrame) {
    float other = 0.0f;
    // Declared before the first tween so that its callback can capture the handle by reference;
    // the handle is filled in before any update runs.
    TweenHandle second;
    FloatTo(1.0f, 0.5f).OnComplete([&] { second.Kill(); });
    second = FloatTo(1.0f, 1.0f, &other)
                 .OnComplete([&] { events.push_back("second complete"); })
                 .OnKill([&] { events.push_back("second kill"); });
    Run(0.25f);
    // Both tweens have taken one step. In the next one the first completes and kills the second
    // before its turn comes.
    const float before = other;
    Run(1.0f);
    EXPECT_EQ(other, before);  // the killed tween was not stepped in the frame it died
    EXPECT_EQ(events, (std::vector<std::string>{"second kill"}));
}

TEST_F(TweenTest, OnCompleteMayKillAnEarlierTweenAndEverything) {
    float first = 0.0f;
    float third = 0.0f;
    const TweenHandle h1 = FloatTo(1.0f, 1.0f, &first);
    FloatTo(1.0f, 0.25f).OnComplete([&] { events.push_back("killed " + std::to_string(engine.KillAll())); });
    const TweenHandle h3 = FloatTo(1.0f, 1.0f, &third);
    Run(0.25f);
    // The count is 2, not 3: the tween whose callback is running has already completed and no
    // longer counts.
    EXPECT_EQ(events, (std::vector<std::string>{"killed 2"}));
    EXPECT_FALSE(h1.IsActive());
    EXPECT_FALSE(h3.IsActive());
    // The third tween comes after the one that killed it, so it never got its first step.
    EXPECT_EQ(third, 0.0f);
    EXPECT_EQ(engine.ActiveCount(), 0u);
}

TEST_F(TweenTest, OnCompleteMayStartANewTweenWhichBeginsNextFrame) {
    float next = 0.0f;
    TweenHandle chained;
    FloatTo(1.0f, 0.25f).OnComplete([&] { chained = FloatTo(2.0f, 0.5f, &next); });
    Run(0.25f);
    EXPECT_TRUE(chained.IsActive());
    // A tween created during an update is left out of that update, so its first step comes with a
    // full frame of its own.
    EXPECT_EQ(next, 0.0f);
    Run(0.25f);
    EXPECT_FLOAT_EQ(next, 1.0f);
    Run(0.25f);
    EXPECT_EQ(next, 2.0f);
    EXPECT_FALSE(chained.IsActive());
}

TEST_F(TweenTest, ATweenMayKillOrCompleteItselfFromItsOwnCallbacks) {
    TweenHandle self;
    self = FloatTo(1.0f, 1.0f)
               .OnUpdate([&] {
                   // The kill happens inside the tween's own step, so the step must check
                   // afterwards whether the tween is still alive before going on.
                   if (value >= 0.5f) self.Kill();
               })
               .OnComplete([&] { events.push_back("complete"); })
               .OnKill([&] { events.push_back("kill"); });
    Run(1.0f);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_EQ(events, (std::vector<std::string>{"kill"}));

    events.clear();
    float other = 0.0f;
    TweenHandle completing;
    completing = FloatTo(1.0f, 1.0f, &other)
                     .OnUpdate([&] { completing.Kill(true); })
                     .OnComplete([&] {
                         events.push_back("complete");
                         completing.Kill(true);  // stale by now: nothing happens twice
                     })
                     .OnKill([&] { events.push_back("kill"); });
    Run(0.25f);
    EXPECT_EQ(other, 1.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"complete", "kill"}));
}

TEST_F(TweenTest, ACallbackMayReplaceItselfWhileRunning) {
    TweenHandle h;
    int first = 0;
    int second = 0;
    // 64 characters are too many for the usual small-string buffer, so the closure owns heap
    // memory. Reading it after the replacement shows that the old closure lives until its call
    // returns.
    h = FloatTo(1.0f, 1.0f).OnUpdate([&, big = std::string(64, 'x')] {
        ++first;
        h.OnUpdate([&] { ++second; });  // destroys the running closure if done carelessly
        events.push_back(big.substr(0, 1));
    });
    Run(1.0f);
    EXPECT_EQ(first, 1);
    // Four steps in the second: the first runs the old callback, the other three the new one.
    EXPECT_EQ(second, 3);
    EXPECT_EQ(events, (std::vector<std::string>{"x"}));
}

TEST_F(TweenTest, UpdateFromInsideACallbackIsRefused) {
    // If the inner call ran, its 10 s would finish the tween; the value must show the outer 0.25 s
    // alone.
    FloatTo(1.0f, 1.0f).OnUpdate([&] { engine.Update(10.0f, 10.0f); });
    engine.Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(value, 0.25f);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("inside a tween callback"), std::string::npos);
}

// ---- handles ----------------------------------------------------------------------------------------

TEST_F(TweenTest, AStaleHandleIsHarmlessEvenAfterItsSlotIsReused) {
    // With a single slot, the second tween has to reuse the one the first gave up.
    engine.Reserve(1);
    const TweenHandle old = FloatTo(1.0f, 1.0f);
    old.Kill();
    engine.Update(0.0f, 0.0f);  // the slot is handed back
    float other = 0.0f;
    int completions = 0;
    const TweenHandle fresh = FloatTo(1.0f, 1.0f, &other).OnComplete([&] { ++completions; });
    // ASSERT, since the rest proves nothing about reuse if the engine had grown instead.
    ASSERT_EQ(engine.Capacity(), 1u);  // same slot
    EXPECT_NE(old, fresh);
    EXPECT_FALSE(old.IsActive());
    EXPECT_FALSE(old.Kill());
    // If this reached the new tween, the delay of 5 s would keep it from completing below, and the
    // replaced callback would fail the test.
    old.SetDelay(5.0f).SetEase(Ease::InExpo).OnComplete([] { FAIL() << "stale handle reached a live tween"; });
    EXPECT_TRUE(fresh.IsActive());
    Run(1.0f);
    EXPECT_EQ(other, 1.0f);
    EXPECT_EQ(completions, 1);

    const TweenHandle none;
    EXPECT_FALSE(none.IsActive());
    EXPECT_FALSE(none.Kill(true));
    // Setters on an empty handle return a handle too, so a chain of calls needs no check in
    // between.
    EXPECT_FALSE(engine.IsPlaying(none.SetLoops(3)));
}

TEST_F(TweenTest, ReservedRoomHoldsThatManyTweensAndGrowsBeyond) {
    engine.Reserve(1000);
    EXPECT_EQ(engine.Capacity(), 1000u);
    // Sized for all 1001 at once, because the tweens hold pointers to the elements and a
    // reallocation would leave those dangling.
    std::vector<float> values(1001, 0.0f);
    for (std::size_t i = 0; i < 1000; ++i) FloatTo(1.0f, 1.0f, &values[i]);
    EXPECT_EQ(engine.Capacity(), 1000u);
    EXPECT_EQ(engine.ActiveCount(), 1000u);
    FloatTo(1.0f, 1.0f, &values[1000]);
    // Going past the reserved room adds a slot and gives no warning; the reservation is not a
    // limit.
    EXPECT_EQ(engine.Capacity(), 1001u);
    Run(1.0f);
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[1000], 1.0f);
    EXPECT_EQ(engine.ActiveCount(), 0u);
    EXPECT_TRUE(warnings.empty());
}

// ---- bad input --------------------------------------------------------------------------------------

TEST_F(TweenTest, BadInputIsLoggedAndGetsTheDocumentedFallback) {
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // Without a getter there is no start value to read, so no tween is made and the handle is
    // empty.
    EXPECT_FALSE(engine.To(&value, TweenGetter<float>{}, [this](float v) { value = v; }, 1.0f, 1.0f).IsActive());
    EXPECT_EQ(warnings.size(), 1u);

    int completions = 0;
    // A negative duration is treated as zero, after a warning.
    FloatTo(3.0f, -1.0f).OnComplete([&] { ++completions; });  // completes at once
    engine.Update(0.0f, 0.0f);
    EXPECT_EQ(value, 3.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(warnings.size(), 2u);

    value = 0.0f;
    const TweenHandle h = FloatTo(1.0f, 1.0f).SetDelay(nan).SetLoops(-3).SetEase(static_cast<Ease>(99));
    // Three more warnings, one each for the NaN delay, the loop count -3 and the unknown ease.
    EXPECT_EQ(warnings.size(), 5u);
    engine.Update(-1.0f, -1.0f);  // negative time is no time
    engine.Update(nan, nan);
    EXPECT_EQ(value, 0.0f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(value, 0.5f);  // no delay, linear
    Run(0.5f);
    EXPECT_FALSE(h.IsActive());  // played once

    glm::vec3 v(0.0f);
    // A float cannot be the start of a vec3 tween, so the call is refused with a warning and the
    // value does not jump.
    engine.To(&v, [&] { return v; }, [&](glm::vec3 x) { v = x; }, glm::vec3(1.0f), 1.0f).From(0.25f);
    EXPECT_EQ(v, glm::vec3(0.0f));
    EXPECT_EQ(warnings.size(), 6u);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    for (const auto& w : warnings) EXPECT_EQ(w.rfind("TweenEngine: ", 0), 0u) << w;
}

// ---- shakes -----------------------------------------------------------------------------------------

TEST_F(TweenTest, AnAnchoredShakeWandersWithinItsStrengthAndSettlesOnTheAnchor) {
    const glm::vec2 anchor(100.0f, 50.0f);
    glm::vec2 position = anchor;
    int completions = 0;
    engine.Shake(&position, [&] { return position; }, [&](glm::vec2 p) { position = p; }, glm::vec2(30.0f, 10.0f),
                 {.duration = 1.25f, .vibrato = 10, .randomness = 90.0f, .fadeOut = true})
        .OnComplete([&] { ++completions; });
    float farthest = 0.0f;
    // Nine steps reach 1.125 s of 1.25, so the shake is still running; the tenth step below ends
    // it exactly.
    for (int i = 0; i < 9; ++i) {
        engine.Update(0.125f, 0.125f);
        const glm::vec2 off = position - anchor;
        EXPECT_LE(std::fabs(off.x), 30.0f + 1e-3f);
        EXPECT_LE(std::fabs(off.y), 10.0f + 1e-3f);
        farthest = std::max(farthest, glm::length(off));
    }
    // Without this, a shake that never moved would pass the limits above.
    EXPECT_GT(farthest, 1.0f);
    EXPECT_EQ(completions, 0);
    engine.Update(0.125f, 0.125f);
    EXPECT_EQ(completions, 1);
    // Exact equality matters: a leftover offset would let repeated shakes push the object away
    // from its place.
    EXPECT_EQ(position, anchor);
}

TEST(TweenShake, TheSameSeedShakesTheSameWay) {
    auto record = [](std::uint64_t seed) {
        // A new engine per recording, so no random state is carried over from the previous one.
        TweenEngine engine;
        engine.SetShakeSeed(seed);
        glm::vec3 p(0.0f);
        engine.Shake(&p, [&] { return p; }, [&](glm::vec3 x) { p = x; }, glm::vec3(1.0f), {.duration = 0.5f});
        std::vector<glm::vec3> path;
        // Stops at 0.4 s of 0.5; a finished shake rests on the anchor whatever its seed.
        for (int i = 0; i < 4; ++i) {
            engine.Update(0.1f, 0.1f);
            path.push_back(p);
        }
        return path;
    };
    EXPECT_EQ(record(7), record(7));
    EXPECT_NE(record(7), record(8));
}

}  // namespace
}  // namespace zemba
