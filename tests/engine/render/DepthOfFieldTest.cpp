// Depth of field settings: the thin-lens blur a player sees (sharp at the focus, growing with the
// focal length and with distance from the focus, capped), values a frame can never be drawn with
// made safe, and volumes resolved by priority and weight.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/DepthOfField.h"
#include "engine/render/Volume.h"

namespace zemba {
namespace {

// Image height in pixels that the blur radii are scaled to.
constexpr float H = 1920.0f;

// Builds the settings with every field overridden. The focal length is in millimetres, the focus
// distance in metres.
DepthOfField Lens(float focalLength, float focus, float aperture = 5.6f) {
    DepthOfField d;
    d.mode.Override(DepthOfFieldMode::Bokeh);
    d.focalLength.Override(focalLength);
    d.focusDistance.Override(focus);
    d.aperture.Override(aperture);
    return d;
}

TEST(DepthOfFieldLens, SharpAtTheFocusAndBlurredByTheThinLensAwayFromIt) {
    const DepthOfField d = Lens(150.0f, 8.0f, 16.0f);
    EXPECT_FLOAT_EQ(d.BlurRadius(8.0f, H), 0.0f);
    // An independent prediction: the circle of confusion f^2 / (N (P - f)) |z - P| / z on a 24 mm sensor.
    const float f = 0.15f, n = 16.0f, p = 8.0f;
    // With these numbers the factor before |z - P| / z is 0.0225 / (16 * 7.85) = 0.000179 m. At z
    // = 4 the ratio is 1, giving 0.000179 / 0.024 * 1920, about 14.3 pixels; at z = 10 it is 0.2,
    // about 2.9 pixels.
    for (float z : {4.0f, 6.0f, 10.0f, 20.0f}) {
        const float expected = std::fmin(f * f / (n * (p - f)) * std::fabs(z - p) / z / 0.024f * H, DepthOfField::MAX_BLUR * H);
        EXPECT_NEAR(d.BlurRadius(z, H), expected, expected * 1e-4f) << z;
    }
    EXPECT_GT(d.BlurRadius(20.0f, H), d.BlurRadius(10.0f, H));
    // Uncapped, the formula would give about 2280 pixels here, more than the image is high.
    EXPECT_FLOAT_EQ(d.BlurRadius(0.05f, H), DepthOfField::MAX_BLUR * H) << "very near points are capped";
    EXPECT_GT(Lens(300.0f, 8.0f, 16.0f).BlurRadius(10.0f, H), d.BlurRadius(10.0f, H)) << "a longer lens blurs more";
}

TEST(DepthOfFieldLens, AOneMillimetreLensIsNotWorthAPassAndBokehOffNever) {
    // At 1 mm and f/5.6 the blur of even very distant points stays near 0.002 pixels, far below
    // the 0.3 passed in. The same check passes for the 150 mm lens, and fails whatever the lens
    // once the mode is off.
    EXPECT_FALSE(Lens(1.0f, 8.0f).IsVisible(H, 0.3f));
    EXPECT_TRUE(Lens(150.0f, 8.0f, 16.0f).IsVisible(H, 0.3f));
    DepthOfField off = Lens(150.0f, 8.0f);
    off.mode.value = DepthOfFieldMode::Off;
    EXPECT_FALSE(off.IsVisible(H, 0.3f));
}

TEST(DepthOfFieldLens, ValuesOutOfRangeOrNotANumberAreMadeSafe) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float focalLength, focus, aperture;
    };
    // Each input is NaN in turn, then come out-of-range values. A focus of 0.15 m equals the 150
    // mm focal length, where P - f in the lens formula is zero; the last case pairs an infinite
    // focal length with an aperture of 0.
    const Case cases[] = {{nan, 8, 5.6f}, {150, nan, 5.6f}, {150, 8, nan}, {1000, 8, 5.6f}, {150, 0.0f, 5.6f},
                          {150, 0.15f, 5.6f}, {-5, -5, -5}, {std::numeric_limits<float>::infinity(), 8, 0}};
    for (const Case& c : cases) {
        const DepthOfField d = Lens(c.focalLength, c.focus, c.aperture);
        for (float z : {0.3f, 1.0f, 8.0f, 100.0f, 1000.0f}) {
            const float r = d.BlurRadius(z, H);
            EXPECT_TRUE(std::isfinite(r)) << c.focalLength << " " << c.focus << " " << c.aperture << " at " << z;
            EXPECT_GE(r, 0.0f);
            EXPECT_LE(r, DepthOfField::MAX_BLUR * H);
        }
        // Dividing by 1000 turns millimetres into metres. The strict comparison keeps P - f above
        // zero, so the blur formula has a positive divisor.
        EXPECT_GT(d.SafeFocusDistance(), d.SafeFocalLength() / 1000.0f) << "a lens cannot focus nearer than its focal length";
    }
}

class VolumeTest : public ::testing::Test {
protected:
    // Only the focal length is overridden, so the other settings of the effect must not influence
    // what Resolve returns.
    Volume* MakeVolume(float priority, float weight, float focalLength) {
        auto* v = GameObject::Create("Volume")->AddComponent<Volume>();
        v->priority = priority;
        v->weight = weight;
        v->profile.Add<DepthOfField>().focalLength.Override(focalLength);
        return v;
    }
    World world;
};

TEST_F(VolumeTest, VolumesApplyLowestPriorityFirstEachByItsWeight) {
    const float defaultFocal = DepthOfField().focalLength.value;
    EXPECT_FLOAT_EQ(Volume::Resolve<DepthOfField>().focalLength.value, defaultFocal) << "no volume: the defaults";
    Volume* high = MakeVolume(10, 0.5f, 300.0f);
    Volume* low = MakeVolume(0, 1.0f, 100.0f);  // enabled later, applied first
    EXPECT_FLOAT_EQ(Volume::Resolve<DepthOfField>().focalLength.value, 200.0f) << "100, then half way to 300";
    // Now the half-weight volume goes first, and the other one replaces its result completely: at
    // weight 1 nothing of the earlier value is left.
    high->priority = -1;
    EXPECT_FLOAT_EQ(Volume::Resolve<DepthOfField>().focalLength.value, 100.0f) << "the full-weight one now last";
    low->SetEnabled(false);
    // With the full-weight volume disabled, the remaining one moves half way from the default to
    // 300.
    EXPECT_FLOAT_EQ(Volume::Resolve<DepthOfField>().focalLength.value, defaultFocal + (300.0f - defaultFocal) * 0.5f);
    high->weight = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ(Volume::Resolve<DepthOfField>().focalLength.value, defaultFocal) << "a NaN weight counts as 0";
}

TEST_F(VolumeTest, OnlyOverriddenValuesMoveAndAClonedVolumeHasItsOwnProfile) {
    Volume* v = MakeVolume(0, 1.0f, 120.0f);
    DepthOfField resolved = Volume::Resolve<DepthOfField>();
    EXPECT_FLOAT_EQ(resolved.focalLength.value, 120.0f);
    EXPECT_FLOAT_EQ(resolved.aperture.value, DepthOfField().aperture.value);
    // The mode was never overridden, so a volume that only sets a focal length does not switch the
    // effect on.
    EXPECT_EQ(resolved.mode.value, DepthOfFieldMode::Off);

    GameObject* copy = Instantiate(v->gameObject());
    // A profile shared between original and clone would make this write show up in the original,
    // which must still read 120.
    copy->GetComponent<Volume>()->profile.TryGet<DepthOfField>()->focalLength.Override(10.0f);
    EXPECT_FLOAT_EQ(v->profile.TryGet<DepthOfField>()->focalLength.value, 120.0f);
    // Both volumes have priority 0 and weight 1. Once the original's effect is inactive only the
    // clone contributes, so the result is exactly 10.
    v->profile.TryGet<DepthOfField>()->active = false;
    EXPECT_FLOAT_EQ(Volume::Resolve<DepthOfField>().focalLength.value, 10.0f) << "an inactive effect is skipped";
}

}  // namespace
}  // namespace zemba
