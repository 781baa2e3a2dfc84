/*
 * Computes thin-lens blur in pixels and merges overridden settings by weight. The blur formulas
 * read the lens through the Safe getters, so raw authored values never reach the divisions.
 */
#include "engine/render/DepthOfField.h"

#include <cmath>
#include <type_traits>

namespace zemba {
namespace {

// fmax / fmin drop a NaN in favour of the other operand, so a NaN lands on `lo`.
float Limit(float v, float lo, float hi) { return std::fmin(std::fmax(v, lo), hi); }

template <class T>
void BlendParameter(VolumeParameter<T>& into, const VolumeParameter<T>& from, float weight) {
    // Negated so that a NaN weight is ignored too.
    if (!from.overrideState || !(weight > 0.0f)) return;
    if constexpr (std::is_floating_point_v<T>) into.value += (from.value - into.value) * weight;
    else into.value = from.value;  // a choice does not blend: any weight takes it
    into.overrideState = true;
}

}  // namespace

float DepthOfField::SafeFocalLength() const { return Limit(focalLength.value, MIN_FOCAL_LENGTH, MAX_FOCAL_LENGTH); }
float DepthOfField::SafeAperture() const { return Limit(aperture.value, MIN_APERTURE, MAX_APERTURE); }
float DepthOfField::SafeFocusDistance() const {
    // Millimetres to metres. The 1 % margin keeps p - f above zero in FarBlur: 300 mm gives a
    // minimum focus of 0.303, while at 50 mm the fixed 0.1 wins.
    const float f = SafeFocalLength() / 1000.0f;
    return Limit(focusDistance.value, std::fmax(MIN_FOCUS_DISTANCE, f * 1.01f), 1.0e6f);
}

float DepthOfField::FarBlur(float screenHeight) const {
    const float f = SafeFocalLength() / 1000.0f;
    const float p = SafeFocusDistance();
    // For 150 mm, f/16 and focus 8: 0.0225 / (16 * 7.85) is about 0.00018 m, or some 8 pixels on a
    // 1080-pixel screen.
    const float cocMetres = f * f / (SafeAperture() * (p - f));
    return cocMetres / SENSOR_HEIGHT * screenHeight;
}

float DepthOfField::BlurRadius(float depth, float screenHeight) const {
    // Zero, negative and NaN depths take the cap, which also avoids dividing by zero below.
    if (!(depth > 0.0f)) return MaxBlur(screenHeight);
    const float p = SafeFocusDistance();
    // At twice the focus distance the factor is 0.5; at half of it, 1.
    return std::fmin(FarBlur(screenHeight) * std::fabs(depth - p) / depth, MaxBlur(screenHeight));
}

bool DepthOfField::IsVisible(float screenHeight, float nearestDepth) const {
    if (!active || mode.value != DepthOfFieldMode::Bokeh) return false;
    // Blur grows on either side of the focus, so testing the two ends of the depth range is
    // enough.
    return std::fmax(FarBlur(screenHeight), BlurRadius(nearestDepth, screenHeight)) >= 0.5f;
}

void DepthOfField::BlendTowards(const DepthOfField& other, float weight) {
    BlendParameter(mode, other.mode, weight);
    BlendParameter(focusDistance, other.focusDistance, weight);
    BlendParameter(focalLength, other.focalLength, weight);
    BlendParameter(aperture, other.aperture, weight);
}

}  // namespace zemba
