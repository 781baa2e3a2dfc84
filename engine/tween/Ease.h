// Easing curves for tweens: the usual in / out / in-out families, as a free function so that code
// outside the tween engine (a hand-rolled animation, a UI fade) can shape a fraction the same way.
#pragma once

#include <cstdint>
#include <string_view>

namespace zemba {

enum class Ease : std::uint8_t {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

inline constexpr int EASE_COUNT = static_cast<int>(Ease::InOutBounce) + 1;

// Shape parameters; each curve reads only its own. Non-finite values (and a period not above 0) fall
// back to these defaults.
struct EaseParams {
    float overshoot = 1.70158f;  // Back: how far past the ends it swings (1.70158 = about 10 %)
    float amplitude = 1.0f;      // Elastic: peak height; below 1 it is taken as 1
    float period = 0.3f;         // Elastic: length of one oscillation, as a fraction of the tween
};

// The eased fraction for t in [0, 1]. t at or below 0 (or NaN) gives exactly 0, at or above 1 exactly 1,
// so a tween always lands on its end values. Back and Elastic leave [0, 1] in between. An enumerator
// outside the list evaluates as Linear.
float Evaluate(Ease ease, float t, const EaseParams& params = {});

// The enumerator's name ("OutCubic"); "Unknown" outside the list.
std::string_view EaseName(Ease ease);

}  // namespace zemba
