// Sound clips: mono float samples at one sample rate. The game's sounds (engine loop, skid, shot,
// explosion, click) are synthesised when first asked for by name, so the build ships no audio files;
// a clip file format can join later without changing AudioSource.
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

    int frameCount() const { return static_cast<int>(samples.size()); }
    float length() const { return static_cast<float>(samples.size()) / static_cast<float>(sampleRate); }

    // The named game sound ("engine_loop", "skid", "shot", "explosion", "click"), made once and shared.
    // An unknown name is logged and gives none.
    static std::shared_ptr<const AudioClip> Get(std::string_view name);
    static std::vector<std::string_view> KnownNames();
};

}  // namespace zemba
