/*
 * Pins down the sign, range and edge-case rules of the Math helpers: Euler conventions, scalar
 * functions, vector angles and quaternion rotations. Most tests are tables of named cases run
 * through one loop, with the name printed on failure. Rotations are compared by the angle between
 * them through ExpectSameRotation, vectors component by component through ExpectNear. Angles are
 * in degrees, and many later expectations are built with EulerToQuat, so a break in the convention
 * tests at the top can make rotation tests further down fail too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace zemba {
namespace {

struct ScalarCase {
    std::string name;
    float got;
    float expected;
};

void ExpectNear(const glm::vec3& got, const glm::vec3& expected, const std::string& name, float tolerance = 1e-5f) {
    EXPECT_NEAR(got.x, expected.x, tolerance) << name;
    EXPECT_NEAR(got.y, expected.y, tolerance) << name;
    EXPECT_NEAR(got.z, expected.z, tolerance) << name;
}

// Compares by angle and not by component, because q and -q describe the same rotation. Length is
// checked separately, as unit length is a promise of its own that the angle does not state.
void ExpectSameRotation(const glm::quat& got, const glm::quat& expected, const std::string& name) {
    EXPECT_LT(Math::Angle(got, expected), 0.01f) << name;
    EXPECT_NEAR(glm::length(got), 1.0f, 1e-5f) << name;
}

// ---- conventions -----------------------------------------------------------------------------------

TEST(MathConventions, PositiveAnglesTurnAsTheGameExpects) {
    struct Case {
        const char* name;
        glm::vec3 euler;
        glm::vec3 input;
        glm::vec3 expected;
    };
    // Each input is an axis, so the result shows which way a positive angle turns. For "roll then
    // pitch", roll takes right (1, 0, 0) to up (0, 1, 0), and pitch then takes up to forward (0,
    // 0, 1). With the order swapped, pitch would leave right alone and roll would end at (0, 1,
    // 0), so the case tells the two orders apart.
    const std::vector<Case> cases = {
        {"yaw +90 turns forward to the right", {0, 90, 0}, Math::WORLD_FORWARD, {1, 0, 0}},
        {"yaw -90 turns forward to the left", {0, -90, 0}, Math::WORLD_FORWARD, {-1, 0, 0}},
        {"pitch +90 turns forward down", {90, 0, 0}, Math::WORLD_FORWARD, {0, -1, 0}},
        {"roll +90 turns right up", {0, 0, 90}, Math::WORLD_RIGHT, {0, 1, 0}},
        // Order: z (c) first, then x (a), then y (b).
        {"roll then pitch", {90, 0, 90}, Math::WORLD_RIGHT, {0, 0, 1}},
        {"pitch then yaw (forward)", {90, 90, 0}, Math::WORLD_FORWARD, {0, -1, 0}},
        {"pitch then yaw (right)", {90, 90, 0}, Math::WORLD_RIGHT, {0, 0, -1}},
        {"roll then yaw", {0, 90, 90}, Math::WORLD_RIGHT, {0, 1, 0}},
        {"yaw 45", {0, 45, 0}, Math::WORLD_FORWARD, {std::sqrt(0.5f), 0, std::sqrt(0.5f)}},
    };
    for (const Case& c : cases) ExpectNear(Math::EulerToQuat(c.euler) * c.input, c.expected, c.name);
}

TEST(MathConventions, AngleAxisMatchesEulerYaw) {
    ExpectSameRotation(Math::AngleAxis(30.0f, Math::WORLD_UP), Math::EulerToQuat({0, 30, 0}), "about up");
    // The axis need not be unit length: (0, 5, 0) must give the same turn as (0, 1, 0). A zero
    // axis has no direction, so the next case expects the identity.
    ExpectSameRotation(Math::AngleAxis(30.0f, {0, 5, 0}), Math::EulerToQuat({0, 30, 0}), "axis normalised");
    ExpectSameRotation(Math::AngleAxis(30.0f, {0, 0, 0}), glm::quat(1, 0, 0, 0), "zero axis");
}

TEST(MathEuler, RoundTripsAnglesInTheUsualRanges) {
    // Pitch stays strictly between -90 and 90 here, since at the poles yaw and roll can't be told
    // apart and the same three angles would not come back.
    const std::vector<glm::vec3> cases = {
        {0, 0, 0},   {10, 20, 30},     {-45, 170, -170}, {89, -179, 179}, {-89, 0, 45},
        {30, 90, 0}, {-60, -120, 150}, {0, 180, 0},      {5, 0, 180},
    };
    for (const glm::vec3& e : cases) {
        glm::vec3 back = Math::QuatToEuler(Math::EulerToQuat(e));
        std::string name = "(" + std::to_string(e.x) + ", " + std::to_string(e.y) + ", " + std::to_string(e.z) + ")";
        // DeltaAngle makes the comparison ignore whole turns, so 180 coming back as -180 still
        // counts as equal.
        EXPECT_NEAR(Math::DeltaAngle(back.x, e.x), 0.0f, 0.02f) << name;
        EXPECT_NEAR(Math::DeltaAngle(back.y, e.y), 0.0f, 0.02f) << name;
        EXPECT_NEAR(Math::DeltaAngle(back.z, e.z), 0.0f, 0.02f) << name;
        // Pitch must come back within a quarter turn either way; yaw and roll carry the rest of
        // the rotation.
        EXPECT_GE(back.x, -90.0f);
        EXPECT_LE(back.x, 90.0f);
    }
}

TEST(MathEuler, GimbalPolesPutTheFreeAngleInYaw) {
    struct Case {
        glm::vec3 euler;
        glm::vec3 expected;
    };
    // At pitch +90 only b - c matters, at pitch -90 only b + c.
    const std::vector<Case> cases = {
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {-90, 50, 0}},
        {{90, 0, 0}, {90, 0, 0}},
    };
    for (const Case& c : cases) {
        glm::quat q = Math::EulerToQuat(c.euler);
        glm::vec3 back = Math::QuatToEuler(q);
        // The tolerance is wider than elsewhere because the sine of pitch is almost flat near 90
        // degrees, so a tiny rounding error in the quaternion becomes a visible error in the
        // angle.
        ExpectNear(back, c.expected, "pole", 0.05f);
        // The angles differ from those put in, so what has to survive is the rotation they
        // describe.
        ExpectSameRotation(Math::EulerToQuat(back), q, "pole rotation kept");
    }
}

TEST(MathEuler, AnyRotationSurvivesTheTripThroughEulerAngles) {
    // The samples come from sines and cosines with different step sizes, which spreads them over
    // many orientations yet gives the same set in each run. A failing sample can be found again
    // from its index.
    for (int i = 0; i < 200; ++i) {
        glm::quat q = glm::normalize(glm::quat(std::cos(i * 0.7f), std::sin(i * 1.3f), std::cos(i * 2.1f + 1.0f),
                                               std::sin(i * 0.37f + 2.0f)));
        ExpectSameRotation(Math::EulerToQuat(Math::QuatToEuler(q)), q, "sample " + std::to_string(i));
    }
}

// ---- scalars ---------------------------------------------------------------------------------------

TEST(MathApproximately, UsesRelativeToleranceWithATinyFloor) {
    struct Case {
        float a;
        float b;
        bool expected;
    };
    // The floor matters only near zero, where a relative tolerance shrinks to nothing: 7 * tiny is
    // accepted against 0 and 8 * tiny is not. Elsewhere the tolerance grows with the values. At 1
    // a gap of about 1e-6 passes and 2e-6 fails, at 1000 a gap of 0.0005 passes, and 1e-30 against
    // 2e-30 fails although the gap itself is minute.
    const float tiny = Math::SMALLEST_FLOAT;
    const std::vector<Case> cases = {
        {0.0f, 0.0f, true},
        {1000.0f, 1000.0005f, true},  // the decay snap case
        {1.0f, 1.000001f, true},
        {1.0f, 1.000002f, false},
        {-1.0f, 1.0f, false},
        {0.0f, 7.0f * tiny, true},
        {0.0f, 8.0f * tiny, false},  // strictly smaller than the floor
        {1e30f, 1.0000005e30f, true},
        {1e-30f, 2e-30f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Math::Approximately(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments must not change the answer, so the tolerance can't depend on just
        // one of them.
        EXPECT_EQ(Math::Approximately(c.b, c.a), c.expected) << "symmetric: " << c.a << " vs " << c.b;
    }
}

TEST(MathScalars, HelpersGiveTheDocumentedValues) {
    // Some values worth tracing: Repeat(-1, 3) adds one length and gives 2, not -1 as fmod would.
    // PingPong(3.5, 2) is 1.5 past the turning point, so it returns 2 - 1.5 = 0.5. DeltaAngle
    // yields 180 for a half turn in both directions, so -180 is not a result to expect.
    // MoveTowardsAngle(350, 10, 5) moves along the 20 degree gap to 355, and on arrival returns
    // the target 10, not 370. SmoothStep at 0.25 is 10 * (3 * 0.0625 - 2 * 0.015625) = 1.5625.
    const std::vector<ScalarCase> cases = {
        {"Clamp inside", Math::Clamp(0.5f, 0.0f, 1.0f), 0.5f},
        {"Clamp below", Math::Clamp(-3.0f, -1.0f, 1.0f), -1.0f},
        {"Clamp above", Math::Clamp(3.0f, -1.0f, 1.0f), 1.0f},
        {"Clamp int", static_cast<float>(Math::Clamp(12, 0, 10)), 10.0f},
        {"Clamp01", Math::Clamp01(1.5f), 1.0f},
        {"Lerp clamps t", Math::Lerp(2.0f, 4.0f, 1.5f), 4.0f},
        {"Lerp middle", Math::Lerp(2.0f, 4.0f, 0.25f), 2.5f},
        {"LerpUnclamped", Math::LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f},
        {"InverseLerp", Math::InverseLerp(2.0f, 4.0f, 3.0f), 0.5f},
        {"InverseLerp clamps", Math::InverseLerp(2.0f, 4.0f, 10.0f), 1.0f},
        {"InverseLerp reversed", Math::InverseLerp(4.0f, 2.0f, 3.5f), 0.25f},
        {"InverseLerp empty span", Math::InverseLerp(2.0f, 2.0f, 3.0f), 0.0f},
        {"MoveTowards step", Math::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f},
        {"MoveTowards down", Math::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f},
        {"MoveTowards no overshoot", Math::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f},
        {"Repeat", Math::Repeat(7.5f, 3.0f), 1.5f},
        {"Repeat negative", Math::Repeat(-1.0f, 3.0f), 2.0f},
        {"Repeat zero length", Math::Repeat(5.0f, 0.0f), 0.0f},
        {"PingPong rising", Math::PingPong(1.5f, 2.0f), 1.5f},
        {"PingPong falling", Math::PingPong(3.5f, 2.0f), 0.5f},
        {"PingPong zero length", Math::PingPong(3.5f, 0.0f), 0.0f},
        {"DeltaAngle across 0", Math::DeltaAngle(350.0f, 10.0f), 20.0f},
        {"DeltaAngle backwards", Math::DeltaAngle(10.0f, 350.0f), -20.0f},
        {"DeltaAngle half turn", Math::DeltaAngle(0.0f, 180.0f), 180.0f},
        {"DeltaAngle minus half turn", Math::DeltaAngle(0.0f, -180.0f), 180.0f},
        {"DeltaAngle many turns", Math::DeltaAngle(0.0f, 730.0f), 10.0f},
        {"MoveTowardsAngle short way", Math::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f},
        {"MoveTowardsAngle arrives", Math::MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f},
        {"SmoothStep middle", Math::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f},
        {"SmoothStep quarter", Math::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f},
        {"SmoothStep clamps", Math::SmoothStep(0.0f, 10.0f, 2.0f), 10.0f},
        {"Sign positive", Math::Sign(3.0f), 1.0f},
        {"Sign zero", Math::Sign(0.0f), 1.0f},
        {"Sign negative", Math::Sign(-0.1f), -1.0f},
    };
    // The calls already ran while the table was being built, so the name is the only link from a
    // failure back to its call.
    for (const ScalarCase& c : cases) EXPECT_NEAR(c.got, c.expected, 1e-5f) << c.name;
}

// ---- vectors ---------------------------------------------------------------------------------------

TEST(MathVectors, NormalizeSafeZeroesShortVectors) {
    // The cut-off is exclusive: a length of 1e-5 still gives zero, and 2e-5 is scaled up to a full
    // unit vector. Callers can therefore get a zero vector back and must not assume length 1.
    ExpectNear(Math::NormalizeSafe(glm::vec3(0, 0, 1e-5f)), {0, 0, 0}, "at the limit");
    ExpectNear(Math::NormalizeSafe(glm::vec3(0, 0, 2e-5f)), {0, 0, 1}, "just above");
    ExpectNear(Math::NormalizeSafe(glm::vec3(3, 0, 4)), {0.6f, 0, 0.8f}, "ordinary");
    glm::vec2 flat = Math::NormalizeSafe(glm::vec2(0, -7));
    EXPECT_FLOAT_EQ(flat.y, -1.0f);
    // The two-component overload drops short vectors to zero in the same way.
    EXPECT_EQ(Math::NormalizeSafe(glm::vec2(1e-6f, 0)), glm::vec2(0.0f));
}

TEST(MathVectors, AnglesBetweenVectors) {
    // The angle doesn't depend on the vectors' lengths until their product gets too small to
    // divide by: 1e-8 * 1e-8 = 1e-16 gives 0, while 1e-7 * 1e-7 = 1e-14 still gives 90. The signed
    // cases follow the cross product: forward x right points up, so turning that way about up is
    // positive, and swapping the vectors or flipping the axis changes the sign.
    const std::vector<ScalarCase> cases = {
        {"perpendicular", Math::Angle({1, 0, 0}, {0, 3, 0}), 90.0f},
        {"same", Math::Angle({1, 1, 0}, {2, 2, 0}), 0.0f},
        {"opposite", Math::Angle({0, 0, 1}, {0, 0, -5}), 180.0f},
        {"45 degrees", Math::Angle({1, 0, 0}, {1, 1, 0}), 45.0f},
        {"lengths product below 1e-15", Math::Angle({1e-8f, 0, 0}, {0, 1e-8f, 0}), 0.0f},
        {"lengths product above 1e-15", Math::Angle({1e-7f, 0, 0}, {0, 1e-7f, 0}), 90.0f},
        {"zero vector", Math::Angle({0, 0, 0}, {0, 1, 0}), 0.0f},
        {"signed: forward to right about up", Math::SignedAngle({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), 90.0f},
        {"signed: right to forward about up", Math::SignedAngle({1, 0, 0}, {0, 0, 1}, {0, 1, 0}), -90.0f},
        {"signed: flipped axis", Math::SignedAngle({0, 0, 1}, {1, 0, 0}, {0, -1, 0}), -90.0f},
    };
    // The tolerance is in degrees and looser than for scalars, since an arc cosine magnifies
    // rounding near 0 and 180.
    for (const ScalarCase& c : cases) EXPECT_NEAR(c.got, c.expected, 1e-3f) << c.name;
}

// ---- rotations -------------------------------------------------------------------------------------

TEST(MathRotations, LookRotationPointsForwardAndKeepsUp) {
    struct Case {
        const char* name;
        glm::vec3 forward;
        glm::vec3 up;
    };
    // Forward need not be unit length and the hint need not be perpendicular to it. For forward
    // (0, -1, 1) with hint (0, 1, 0), the resulting up is about (0, 0.707, 0.707): the hint with
    // its part along forward taken out.
    const std::vector<Case> cases = {
        {"along x", {1, 0, 0}, {0, 1, 0}},
        {"diagonal, long", {3, 0, 3}, {0, 1, 0}},
        {"tilted up hint", {0, 0, 1}, {1, 1, 0}},
        {"pitched forward", {0, -1, 1}, {0, 1, 0}},
        {"backward", {0, 0, -1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        glm::quat q = Math::LookRotation(c.forward, c.up);
        ExpectNear(q * Math::WORLD_FORWARD, glm::normalize(c.forward), c.name);
        glm::vec3 up = q * Math::WORLD_UP;
        // Facing the right way still leaves the roll about forward open. The three checks on up
        // settle it: perpendicular to forward, on the hint's side, and with no sideways part.
        EXPECT_NEAR(glm::dot(up, glm::normalize(c.forward)), 0.0f, 1e-5f) << c.name;
        EXPECT_GT(glm::dot(up, c.up), 0.0f) << c.name << ": up stays on the hint's side";
        EXPECT_NEAR(glm::dot(glm::cross(up, q * Math::WORLD_FORWARD), c.up), 0.0f, 1e-5f)
            << c.name << ": up lies in the plane of forward and the hint";
    }
    ExpectSameRotation(Math::LookRotation({1, 0, 1}), Math::EulerToQuat({0, 45, 0}), "default hint is world up");
}

TEST(MathRotations, LookRotationDegenerateInputs) {
    ExpectSameRotation(Math::LookRotation({0, 0, 0}), glm::quat(1, 0, 0, 0), "zero forward");
    // A forward this short counts as having no direction, so the result is the identity and not a
    // rotation built from rounding noise.
    ExpectSameRotation(Math::LookRotation({0, 0, 1e-6f}), glm::quat(1, 0, 0, 0), "tiny forward");
    // A hint parallel to forward leaves no sideways axis to build from, as their cross product is
    // zero. The expected result is the shortest turn from world forward, which keeps the facing
    // and settles the roll.
    glm::quat upward = Math::LookRotation({0, 2, 0}, {0, 1, 0});
    ExpectNear(upward * Math::WORLD_FORWARD, {0, 1, 0}, "hint parallel to forward still faces forward");
    ExpectSameRotation(upward, Math::FromToRotation(Math::WORLD_FORWARD, {0, 1, 0}), "parallel hint");
    ExpectNear(Math::LookRotation({1, 0, 0}, {0, 0, 0}) * Math::WORLD_FORWARD, {1, 0, 0}, "zero hint");
}

TEST(MathRotations, FromToRotationIsTheShortestTurn) {
    struct Case {
        const char* name;
        glm::vec3 from;
        glm::vec3 to;
        float expectedAngle;
    };
    // Opposite vectors have a zero cross product and so no unique turning axis, which is why both
    // a horizontal and a vertical flip are listed. The nearly opposite case sits just beside that:
    // atan(0.001) is about 0.057 degrees, which leaves 179.94.
    const std::vector<Case> cases = {
        {"quarter turn", {0, 0, 1}, {1, 0, 0}, 90.0f},
        {"unnormalised", {0, 0, 5}, {0, 2, 2}, 45.0f},
        {"same direction", {1, 2, 3}, {2, 4, 6}, 0.0f},
        {"opposite, horizontal", {0, 0, 1}, {0, 0, -1}, 180.0f},
        {"opposite, vertical", {0, 1, 0}, {0, -1, 0}, 180.0f},
        {"nearly opposite", {0, 0, 1}, {0.001f, 0, -1}, 179.94f},
    };
    for (const Case& c : cases) {
        glm::quat q = Math::FromToRotation(c.from, c.to);
        ExpectNear(q * glm::normalize(c.from), glm::normalize(c.to), c.name, 1e-4f);
        // Landing on the target is not enough, because an extra twist about it would land there
        // too. The total angle from the identity shows that the turn is the shortest one.
        EXPECT_NEAR(Math::Angle(glm::quat(1, 0, 0, 0), q), c.expectedAngle, 0.02f) << c.name;
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f) << c.name;
    }
    ExpectSameRotation(Math::FromToRotation({0, 0, 1}, {1, 0, 0}), Math::EulerToQuat({0, 90, 0}), "is a yaw");
    // A forward-to-back flip is a yaw about up, not a roll onto the roof.
    ExpectNear(Math::FromToRotation({0, 0, 1}, {0, 0, -1}) * Math::WORLD_UP, {0, 1, 0}, "flip keeps up");
    // Right stays put, so a vertical flip turns about the right axis.
    ExpectNear(Math::FromToRotation({0, 1, 0}, {0, -1, 0}) * Math::WORLD_RIGHT, {1, 0, 0}, "vertical flip");
    ExpectSameRotation(Math::FromToRotation({0, 0, 0}, {1, 0, 0}), glm::quat(1, 0, 0, 0), "zero from");
    ExpectSameRotation(Math::FromToRotation({1, 0, 0}, {0, 0, 0}), glm::quat(1, 0, 0, 0), "zero to");
}

TEST(MathRotations, AngleBetweenRotations) {
    // glm::quat takes w first, so this is the rotation by nothing.
    const glm::quat identity(1, 0, 0, 0);
    const glm::quat yaw90 = Math::EulerToQuat({0, 90, 0});
    // A quaternion stores half the angle, so a 270 degree yaw has w = cos(135) = -0.707. Ignoring
    // the sign gives 45, doubled to 90: the short way round.
    const std::vector<ScalarCase> cases = {
        {"same", Math::Angle(yaw90, yaw90), 0.0f},
        {"quarter", Math::Angle(identity, yaw90), 90.0f},
        {"negated quaternion is the same rotation", Math::Angle(yaw90, -yaw90), 0.0f},
        {"half turn", Math::Angle(identity, Math::EulerToQuat({0, 180, 0})), 180.0f},
        {"below ten degrees", Math::Angle(identity, Math::EulerToQuat({0, 0, 9.5f})), 9.5f},
        {"long way round is short", Math::Angle(identity, Math::EulerToQuat({0, 270, 0})), 90.0f},
    };
    for (const ScalarCase& c : cases) EXPECT_NEAR(c.got, c.expected, 0.02f) << c.name;
}

TEST(MathRotations, SlerpClampsAndTakesTheShortArc) {
    const glm::quat identity(1, 0, 0, 0);
    const glm::quat yaw90 = Math::EulerToQuat({0, 90, 0});
    struct Case {
        const char* name;
        glm::quat got;
        glm::quat expected;
    };
    // The negated end is the same rotation but lies on the far side of the quaternion sphere.
    // Blending towards it without flipping its sign would pass through yaw -135 at the middle
    // instead of 45. The tiny arc matters because the slerp formula divides by the sine of the
    // arc, which goes towards zero there. The unclamped case runs past the end: 1.5 * 90 = 135.
    const std::vector<Case> cases = {
        {"start", Math::Slerp(identity, yaw90, 0.0f), identity},
        {"middle", Math::Slerp(identity, yaw90, 0.5f), Math::EulerToQuat({0, 45, 0})},
        {"fraction above 1 clamps", Math::Slerp(identity, yaw90, 3.0f), yaw90},
        {"fraction below 0 clamps", Math::Slerp(identity, yaw90, -1.0f), identity},
        {"negated end goes the short way", Math::Slerp(identity, -yaw90, 0.5f), Math::EulerToQuat({0, 45, 0})},
        {"wide arc", Math::Slerp(identity, Math::EulerToQuat({0, 170, 0}), 0.5f), Math::EulerToQuat({0, 85, 0})},
        {"tiny arc", Math::Slerp(identity, Math::EulerToQuat({0, 1, 0}), 0.5f), Math::EulerToQuat({0, 0.5f, 0})},
        {"unclamped extrapolates", Math::SlerpUnclamped(identity, yaw90, 1.5f), Math::EulerToQuat({0, 135, 0})},
    };
    for (const Case& c : cases) ExpectSameRotation(c.got, c.expected, c.name);
}

TEST(MathRotations, RotateTowardsStepsWithoutOvershoot) {
    const glm::quat identity(1, 0, 0, 0);
    const glm::quat yaw90 = Math::EulerToQuat({0, 90, 0});
    // The step is an angle in degrees, not a fraction: 30 of the 90 degrees is a third of the way.
    ExpectSameRotation(Math::RotateTowards(identity, yaw90, 30.0f), Math::EulerToQuat({0, 30, 0}), "step");
    ExpectSameRotation(Math::RotateTowards(identity, yaw90, 200.0f), yaw90, "arrives");
    // The remaining angle is zero here, so a fraction worked out as step over angle would divide
    // by zero.
    ExpectSameRotation(Math::RotateTowards(yaw90, yaw90, 5.0f), yaw90, "already there");
    ExpectSameRotation(Math::RotateTowards(identity, yaw90, 0.0f), identity, "no step");
}

}  // namespace
}  // namespace zemba
