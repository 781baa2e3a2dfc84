// Authored response curves: see Curve.h.
#include "engine/math/Curve.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace zemba {

namespace {

// Looks at time alone, so keys that share a time count as equal whatever their values. NaN would
// break this ordering, which is why both the constructor and AddKey keep it out.
bool EarlierThan(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keysIn) : keys(std::move(keysIn)) {
    // A key without a time has no place on the curve (and would break the ordering).
    std::erase_if(keys, [](const Keyframe& key) { return std::isnan(key.time); });
    std::stable_sort(keys.begin(), keys.end(), EarlierThan);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}});
    // With this slope on both facing tangents the cubic collapses to a line: (0, 1) to (2, 5)
    // gives slope 2, and Evaluate(1) gives 3.
    float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve({Keyframe{t0, v0, 0.0f, slope}, Keyframe{t1, v1, slope, 0.0f}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
    if (t0 == t1) return AnimationCurve({Keyframe{t0, v, 0.0f, 0.0f}});
    return AnimationCurve({Keyframe{t0, v, 0.0f, 0.0f}, Keyframe{t1, v, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}});
    return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}, Keyframe{t1, v1, 0.0f, 0.0f}});
}

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return 0.0f;
    const Keyframe& first = keys.front();
    const Keyframe& last = keys.back();
    // Once both range tests have passed, t lies strictly between the first and last times, so the
    // search below finds a right key that has a left neighbour.
    if (std::isnan(t) || t <= first.time) return first.value;
    if (t >= last.time) return last.value;

    // The segment whose right key is the first key later than t; its length is therefore positive.
    auto right = std::upper_bound(keys.begin(), keys.end(), t,
                                  [](float time, const Keyframe& key) { return time < key.time; });
    const Keyframe& k1 = *right;
    const Keyframe& k0 = *(right - 1);
    // This must come before the cubic: at s = 0 the tangent weight is 0, and 0 times infinity is
    // NaN.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;

    float span = k1.time - k0.time;
    // s runs from 0 to 1 over the segment, so slopes per unit of time are multiplied by span
    // below.
    float s = (t - k0.time) / span;
    float s2 = s * s;
    float s3 = s2 * s;
    float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h10 = s3 - 2.0f * s2 + s;
    float h01 = -2.0f * s3 + 3.0f * s2;
    float h11 = s3 - s2;
    return h00 * k0.value + h10 * k0.outTangent * span + h01 * k1.value + h11 * k1.inTangent * span;
}

int AnimationCurve::AddKey(const Keyframe& key) {
    if (std::isnan(key.time)) return -1;
    auto at = std::lower_bound(keys.begin(), keys.end(), key, EarlierThan);
    if (at != keys.end() && at->time == key.time) return -1;
    // Taken before the insert, which invalidates the iterator.
    const auto index = at - keys.begin();
    keys.insert(at, key);
    return static_cast<int>(index);
}

bool AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= Length()) return false;
    keys.erase(keys.begin() + index);
    return true;
}

}  // namespace zemba
