// Depth of field as a thin lens: what is at the focus distance is sharp, and a point blurs more the
// further its depth is from it, in proportion to the lens's focal length squared over its f-number.
// A short lens (1 mm) keeps everything sharp; a 150 mm lens at f/16 focused 8 m away blurs a far
// background by about 0.75 % of the screen height, and a 300 mm one by four times that. The blur
// radius is capped (MAX_BLUR of the screen height) so a very close point cannot smear across the
// screen.
//
// The same formula is in content/shaders/DepthOfField.shader: the renderer feature hands the shader
// the focus distance, the far-field blur (pixels) and the cap, and the shader evaluates BlurRadius per
// pixel from its depth.
#pragma once

#include <memory>

#include "engine/render/Volume.h"

namespace zemba {

enum class DepthOfFieldMode { Off, Bokeh };

class DepthOfField final : public VolumeComponent {
public:
    static constexpr float SENSOR_HEIGHT = 0.024f;  // metres: a full-frame sensor, so focal lengths read as usual
    static constexpr float MAX_BLUR = 0.014f;       // of the screen height
    static constexpr float MIN_FOCAL_LENGTH = 1.0f, MAX_FOCAL_LENGTH = 300.0f;  // millimetres
    static constexpr float MIN_APERTURE = 1.0f, MAX_APERTURE = 32.0f;           // f-number
    static constexpr float MIN_FOCUS_DISTANCE = 0.1f;                          // world units (metres)

    VolumeParameter<DepthOfFieldMode> mode{DepthOfFieldMode::Off};
    VolumeParameter<float> focusDistance{10.0f};  // world units from the camera, along its view
    VolumeParameter<float> focalLength{50.0f};    // millimetres
    VolumeParameter<float> aperture{5.6f};        // f-number

    // The values the lens is evaluated with: each limited to its range, a non-finite one taken as the
    // low end, and the focus kept beyond the focal length (a lens cannot focus nearer than that).
    float SafeFocusDistance() const;
    float SafeFocalLength() const;  // millimetres
    float SafeAperture() const;

    // Blur radius in pixels, on a screen `screenHeight` pixels tall, of a point `depth` world units in
    // front of the camera. 0 at the focus distance; capped at MAX_BLUR * screenHeight.
    float BlurRadius(float depth, float screenHeight) const;
    // The radius a point infinitely far away would get, before the cap.
    float FarBlur(float screenHeight) const;
    float MaxBlur(float screenHeight) const { return MAX_BLUR * screenHeight; }
    // Worth a pass: on, and something between `nearestDepth` (the camera's near plane) and the far
    // distance would blur by at least half a pixel.
    bool IsVisible(float screenHeight, float nearestDepth) const;

    void BlendTowards(const DepthOfField& other, float weight);
    std::unique_ptr<VolumeComponent> Copy() const override { return std::make_unique<DepthOfField>(*this); }
};

}  // namespace zemba
