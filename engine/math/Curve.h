// Authored response curves: keyframes with tangents, evaluated as a cubic Hermite spline between
// neighbouring keys. Parts map an input in [0, 1] (speed, stick deflection, impact squareness) to an
// output through these; the content files author the keys.
#pragma once

#include <vector>

namespace zemba {

// Tangents are slopes in value per unit of time. An infinite tangent on either end of a segment (the
// left key's outTangent or the right key's inTangent) makes that segment a step: it holds the left
// key's value until the right key.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are sorted by time (stable, so keys sharing a time keep their order and make a jump);
    // keys whose time is NaN are dropped.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line through (t0, v0) and (t1, v1); a single key when t0 == t1.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // v from t0 to t1 (two keys with zero tangents).
    static AnimationCurve Constant(float t0, float t1, float v);
    // An S-shaped ease from (t0, v0) to (t1, v1): zero tangents at both ends; a single key when t0 == t1.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    // Value at time t: the Hermite cubic of the segment holding t, with each key's tangent scaled by
    // the segment length. Before the first key the first value, after the last the last value.
    // An empty curve gives 0; a NaN t gives the first key's value. Allocates nothing.
    float Evaluate(float t) const;

    // Inserts in time order and returns the index; a key whose time is already present (or NaN) is
    // refused with -1, so an edit never silently creates a jump.
    int AddKey(const Keyframe& key);
    // Index out of range: nothing happens, returns false.
    bool RemoveKey(int index);

    const std::vector<Keyframe>& Keys() const { return keys; }
    int Length() const { return static_cast<int>(keys.size()); }

private:
    std::vector<Keyframe> keys;
};

}  // namespace zemba
