// Sound clips: mono float samples at one sample rate. The game's sounds are synthesised when first asked
// for by name, so the build ships no audio files; a clip file format can join later without changing
// AudioSource.
//
// The sounds by name (KnownNames lists them all):
//   loops      "engine_low", "engine_high" (the two engine notes a car cross-fades by speed), "skid",
//              "engine_loop" (the sandbox's single engine note)
//   cars       "car_destroy", "projectile_hit", "pickup", "boost"
//   turrets    "shot_machinegun", "shot_minigun", "shot_sniper", "shot_bazooka", "shot_rocket", "shot"
//   meteors    "meteor_fall", "meteor_blast"
//   menus      "click", "coin", "upgrade"
//   music      "music_garage" (an easy-going loop for the garage), "music_battle" (a driving one)
//   "explosion" a generic blast
// Loops are made so that their last sample runs straight into their first; one-shots start and end in
// silence. Every clip peaks below full scale.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zemba {

class AudioClip {
public:
    static constexpr int SAMPLE_RATE = 44100;

    std::string name;
    int sampleRate = SAMPLE_RATE;
    std::vector<float> samples;  // mono, -1..1
    bool loopable = false;       // made to be played looping, without a seam

    int frameCount() const { return static_cast<int>(samples.size()); }
    float length() const { return static_cast<float>(samples.size()) / static_cast<float>(sampleRate); }

    // The named game sound, made once and shared. An unknown name is logged and gives none.
    static std::shared_ptr<const AudioClip> Get(std::string_view name);
    static std::vector<std::string_view> KnownNames();
};

}  // namespace zemba
