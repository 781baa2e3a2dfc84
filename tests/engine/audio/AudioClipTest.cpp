// The synthesised game sounds as a listener meets them: each one the game asks for exists, is clean
// (finite, no clipping, no offset, not a wall of hiss), a loop has no seam where it wraps, and a one-shot
// starts and stops in silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace zemba {
namespace {

struct Expected {
    const char* name;
    bool loop;
    float minSeconds, maxSeconds;
};

// Every sound the car, turret, meteor and menu code asks for, and the music.
const Expected SOUNDS[] = {
    {"engine_low", true, 0.5f, 2.0f},       {"engine_high", true, 0.5f, 2.0f},   {"skid", true, 0.5f, 2.0f},
    {"engine_loop", true, 0.5f, 2.0f},      {"car_destroy", false, 0.8f, 2.5f},  {"projectile_hit", false, 0.1f, 0.6f},
    {"pickup", false, 0.2f, 0.8f},          {"boost", false, 0.3f, 1.0f},        {"shot_machinegun", false, 0.05f, 0.3f},
    {"shot_minigun", false, 0.03f, 0.15f},  {"shot_sniper", false, 0.2f, 0.8f},  {"shot_bazooka", false, 0.3f, 1.0f},
    {"shot_rocket", false, 0.3f, 1.0f},     {"meteor_fall", false, 0.8f, 3.0f},  {"meteor_blast", false, 0.8f, 3.0f},
    {"click", false, 0.01f, 0.1f},          {"coin", false, 0.1f, 0.6f},         {"upgrade", false, 0.3f, 1.2f},
    {"music_garage", true, 4.0f, 12.0f},    {"music_battle", true, 4.0f, 12.0f},
};

float Step(const std::vector<float>& s, std::size_t i) { return std::fabs(s[(i + 1) % s.size()] - s[i]); }

// How much of a signal is sample-to-sample change: about 0.14 for a 1 kHz tone, 1.4 for white noise.
float Roughness(const std::vector<float>& s) {
    double change = 0.0, power = 0.0;
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        change += static_cast<double>(s[i + 1] - s[i]) * (s[i + 1] - s[i]);
        power += static_cast<double>(s[i]) * s[i];
    }
    return power > 0.0 ? static_cast<float>(std::sqrt(change / power)) : 0.0f;
}

TEST(AudioClipSounds, EveryGameSoundIsMadeAndKnown) {
    const auto known = AudioClip::KnownNames();
    for (const Expected& e : SOUNDS) {
        EXPECT_NE(std::find(known.begin(), known.end(), e.name), known.end()) << e.name << " is not listed";
        const auto clip = AudioClip::Get(e.name);
        ASSERT_TRUE(clip) << e.name;
        EXPECT_EQ(clip->loopable, e.loop) << e.name;
        EXPECT_GE(clip->length(), e.minSeconds) << e.name;
        EXPECT_LE(clip->length(), e.maxSeconds) << e.name;
    }
}

TEST(AudioClipSounds, EverySoundIsCleanAndBelowFullScale) {
    for (const std::string_view name : AudioClip::KnownNames()) {
        const auto clip = AudioClip::Get(name);
        ASSERT_TRUE(clip) << name;
        const auto& s = clip->samples;
        ASSERT_FALSE(s.empty()) << name;
        EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](float v) { return std::isfinite(v); })) << name;
        float peak = 0.0f;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.2f) << name << " is too quiet to hear beside the others";
        EXPECT_LT(peak, 0.95f) << name << " clips once mixed with anything";
        const double mean = std::accumulate(s.begin(), s.end(), 0.0) / static_cast<double>(s.size());
        EXPECT_LT(std::fabs(mean), 0.02) << name << " carries an offset (a thump when it starts and stops)";
        EXPECT_LT(Roughness(s), 0.9f) << name << " is mostly hiss";
    }
}

TEST(AudioClipSounds, LoopsWrapWithoutASeamAndOneShotsStartAndEndInSilence) {
    for (const std::string_view name : AudioClip::KnownNames()) {
        const auto clip = AudioClip::Get(name);
        ASSERT_TRUE(clip) << name;
        const auto& s = clip->samples;
        if (clip->loopable) {
            // The step from the last sample to the first is no bigger than the clip's ordinary steps.
            std::vector<float> steps;
            for (std::size_t i = 0; i + 1 < s.size(); ++i) steps.push_back(Step(s, i));
            std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 99 / 100), steps.end());
            const float usual = steps[steps.size() * 99 / 100];
            EXPECT_LE(Step(s, s.size() - 1), usual) << name << " clicks where it wraps";
        } else {
            EXPECT_LT(std::fabs(s.front()), 0.05f) << name << " starts with a click";
            EXPECT_LT(std::fabs(s.back()), 0.01f) << name << " ends with a click";
        }
    }
}

}  // namespace
}  // namespace zemba
