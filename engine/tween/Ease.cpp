// The curves are the classic closed forms; In and Out are mirror images (Out(t) = 1 - In(1 - t)) and
// every InOut runs In over the first half and Out over the second.
#include "engine/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace zemba {
namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float HALF_PI = PI * 0.5f;
constexpr float TWO_PI = PI * 2.0f;

// Repeated multiplication for n of 1 or more; the callers here pass 2 to 5.
float Power(float t, int n) {
    float r = t;
    for (int i = 1; i < n; ++i) r *= t;
    return r;
}

float InPower(float t, int n) { return Power(t, n); }
float OutPower(float t, int n) { return 1.0f - Power(1.0f - t, n); }
// Each half is the single curve at double speed and half height. For n = 2, t = 0.25 gives 0.5 *
// 0.25 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875; both halves meet at 0.5.
float InOutPower(float t, int n) {
    if (t < 0.5f) return 0.5f * Power(2.0f * t, n);
    return 1.0f - 0.5f * Power(2.0f - 2.0f * t, n);
}

// This does not reach 0 by itself: at t = 0 it is 2^-10, about 0.001. Evaluate returns exact 0 and
// 1 at the ends before any curve runs, which covers the gap here and in OutExpo.
float InExpo(float t) { return std::exp2(10.0f * (t - 1.0f)); }
float OutExpo(float t) { return 1.0f - std::exp2(-10.0f * t); }
float InOutExpo(float t) {
    if (t < 0.5f) return 0.5f * std::exp2(20.0f * t - 10.0f);
    return 1.0f - 0.5f * std::exp2(-20.0f * t + 10.0f);
}

// The fmax keeps the root's argument from going below zero, where sqrt would return NaN.
float InCirc(float t) { return 1.0f - std::sqrt(std::fmax(0.0f, 1.0f - t * t)); }
float OutCirc(float t) {
    const float u = t - 1.0f;
    return std::sqrt(std::fmax(0.0f, 1.0f - u * u));
}
float InOutCirc(float t) {
    if (t < 0.5f) return 0.5f * InCirc(2.0f * t);
    return 0.5f + 0.5f * OutCirc(2.0f * t - 1.0f);
}

// Negative while t < s / (s + 1), which is the swing below the start; with the default s of
// 1.70158 that lasts until t is about 0.63.
float InBack(float t, float s) { return t * t * ((s + 1.0f) * t - s); }
// u runs from -1 to 0, so the curve gives 1 - (s + 1) + s = 0 at the start and 1 at the end.
float OutBack(float t, float s) {
    const float u = t - 1.0f;
    return 1.0f + u * u * ((s + 1.0f) * u + s);
}
float InOutBack(float t, float s) {
    // The wider overshoot keeps each half's swing about as large as the single curves'.
    const float s2 = s * 1.525f;
    if (t < 0.5f) return 0.5f * InBack(2.0f * t, s2);
    return 0.5f + 0.5f * OutBack(2.0f * t - 1.0f, s2);
}

// Phase shift so that the sine passes through the curve's end: with amplitude a the wave must start
// at asin(1/a); with a = 1 that is a quarter period.
float ElasticShift(float a, float p) { return p / TWO_PI * std::asin(1.0f / a); }

// At t = 1, u is 0 and the sine term becomes -1/a, so the result is exactly a * 1/a = 1 in theory.
// That relies on a being at least 1 and p above 0, which Evaluate ensures.
float InElastic(float t, float a, float p) {
    const float u = t - 1.0f;
    return -(a * std::exp2(10.0f * u) * std::sin((u - ElasticShift(a, p)) * TWO_PI / p));
}
float OutElastic(float t, float a, float p) {
    return a * std::exp2(-10.0f * t) * std::sin((t - ElasticShift(a, p)) * TWO_PI / p) + 1.0f;
}
float InOutElastic(float t, float a, float p) {
    if (t < 0.5f) return 0.5f * InElastic(2.0f * t, a, p);
    return 0.5f + 0.5f * OutElastic(2.0f * t - 1.0f, a, p);
}

// Four parabolas of the same steepness, with low points at 0, 0.75, 0.9375 and 0.984375. N equals
// D squared, so the first arc reaches 1 at t = 1/D, and the neighbours join there: the second
// starts 0.5/D from its centre, giving 0.25 + 0.75 = 1. Changing one constant breaks the joins.
float OutBounce(float t) {
    constexpr float N = 7.5625f;
    constexpr float D = 2.75f;
    if (t < 1.0f / D) return N * t * t;
    if (t < 2.0f / D) {
        t -= 1.5f / D;
        return N * t * t + 0.75f;
    }
    if (t < 2.5f / D) {
        t -= 2.25f / D;
        return N * t * t + 0.9375f;
    }
    t -= 2.625f / D;
    return N * t * t + 0.984375f;
}
float InBounce(float t) { return 1.0f - OutBounce(1.0f - t); }
float InOutBounce(float t) {
    if (t < 0.5f) return 0.5f * InBounce(2.0f * t);
    return 0.5f + 0.5f * OutBounce(2.0f * t - 1.0f);
}

}  // namespace

float Evaluate(Ease ease, float t, const EaseParams& params) {
    // Written as a negated comparison because every comparison with NaN is false, so NaN takes
    // this exit too.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;

    const EaseParams defaults;
    const float s = std::isfinite(params.overshoot) ? params.overshoot : defaults.overshoot;
    // An amplitude below 1 would hand asin an argument above 1 in ElasticShift and turn the whole
    // curve into NaN.
    const float a = std::isfinite(params.amplitude) && params.amplitude > 1.0f ? params.amplitude : 1.0f;
    // The elastic curves divide by the period, so zero must not get through.
    const float p = std::isfinite(params.period) && params.period > 0.0f ? params.period : defaults.period;

    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * HALF_PI);
        case Ease::OutSine: return std::sin(t * HALF_PI);
        // One cosine covers both halves: t = 0.25 gives 0.5 * (1 - 0.707), about 0.146, and t =
        // 0.75 gives about 0.854.
        case Ease::InOutSine: return 0.5f * (1.0f - std::cos(t * PI));
        case Ease::InQuad: return InPower(t, 2);
        case Ease::OutQuad: return OutPower(t, 2);
        case Ease::InOutQuad: return InOutPower(t, 2);
        case Ease::InCubic: return InPower(t, 3);
        case Ease::OutCubic: return OutPower(t, 3);
        case Ease::InOutCubic: return InOutPower(t, 3);
        case Ease::InQuart: return InPower(t, 4);
        case Ease::OutQuart: return OutPower(t, 4);
        case Ease::InOutQuart: return InOutPower(t, 4);
        case Ease::InQuint: return InPower(t, 5);
        case Ease::OutQuint: return OutPower(t, 5);
        case Ease::InOutQuint: return InOutPower(t, 5);
        case Ease::InExpo: return InExpo(t);
        case Ease::OutExpo: return OutExpo(t);
        case Ease::InOutExpo: return InOutExpo(t);
        case Ease::InCirc: return InCirc(t);
        case Ease::OutCirc: return OutCirc(t);
        case Ease::InOutCirc: return InOutCirc(t);
        case Ease::InBack: return InBack(t, s);
        case Ease::OutBack: return OutBack(t, s);
        case Ease::InOutBack: return InOutBack(t, s);
        case Ease::InElastic: return InElastic(t, a, p);
        case Ease::OutElastic: return OutElastic(t, a, p);
        case Ease::InOutElastic: return InOutElastic(t, a, p);
        case Ease::InBounce: return InBounce(t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return InOutBounce(t);
    }
    // The switch has no default label, so a value cast from outside the enumerators ends up here.
    return t;
}

std::string_view EaseName(Ease ease) {
    // Indexed by the enumerator's value, so the order must match the enum in Ease.h. EASE_COUNT is
    // derived from InOutBounce; an enumerator added after it would stay outside the count and read
    // as "Unknown".
    static constexpr std::string_view NAMES[EASE_COUNT] = {
        "Linear",
        "InSine", "OutSine", "InOutSine",
        "InQuad", "OutQuad", "InOutQuad",
        "InCubic", "OutCubic", "InOutCubic",
        "InQuart", "OutQuart", "InOutQuart",
        "InQuint", "OutQuint", "InOutQuint",
        "InExpo", "OutExpo", "InOutExpo",
        "InCirc", "OutCirc", "InOutCirc",
        "InBack", "OutBack", "InOutBack",
        "InElastic", "OutElastic", "InOutElastic",
        "InBounce", "OutBounce", "InOutBounce",
    };
    const auto i = static_cast<int>(ease);
    return i >= 0 && i < EASE_COUNT ? NAMES[i] : std::string_view("Unknown");
}

}  // namespace zemba
