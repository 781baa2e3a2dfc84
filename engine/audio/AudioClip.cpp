#include "engine/audio/AudioClip.h"

#include <cmath>
#include <cstdint>
#include <map>

#include "engine/core/Log.h"

namespace zemba {
namespace {

constexpr float TWO_PI = 6.28318530718f;

// A fixed noise source, so every run makes the same sounds.
struct Noise {
    std::uint32_t state = 0x9e3779b9u;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// A clip of `seconds` whose samples come from `sample(t)`, called once per sample in time order (so a
// recipe may keep filter and phase state between calls).
template <class F>
std::shared_ptr<AudioClip> Synthesize(std::string_view name, float seconds, F&& sample) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::string(name);
    c->samples.assign(static_cast<std::size_t>(seconds * AudioClip::SAMPLE_RATE), 0.0f);
    for (std::size_t i = 0; i < c->samples.size(); ++i)
        c->samples[i] = sample(static_cast<float>(i) / AudioClip::SAMPLE_RATE);
    return c;
}

// A low, rough engine note whose length holds whole periods of every partial, so it loops seamlessly.
std::shared_ptr<AudioClip> EngineLoop() {
    const float f = 55.0f;  // 1 s holds 55 periods
    return Synthesize("engine_loop", 1.0f, [f](float t) {
        float saw = 0.0f;
        for (int k = 1; k <= 6; ++k) saw += std::sin(TWO_PI * f * static_cast<float>(k) * t) / static_cast<float>(k);
        float thump = 0.5f + 0.5f * std::sin(TWO_PI * 11.0f * t);  // cylinder pulses
        return 0.35f * saw * (0.6f + 0.4f * thump);
    });
}

// Tyre squeal: a wavering whistle over filtered noise; loops.
std::shared_ptr<AudioClip> Skid() {
    return Synthesize("skid", 1.0f, [n = Noise{}, lp = 0.0f](float t) mutable {
        lp += 0.2f * (n.Next() - lp);
        float whistle = std::sin(TWO_PI * (880.0f * t + 3.0f * std::sin(TWO_PI * 4.0f * t)));
        return 0.25f * whistle + 0.3f * lp;
    });
}

std::shared_ptr<AudioClip> Shot() {
    return Synthesize("shot", 0.25f, [n = Noise{}, phase = 0.0f](float t) mutable {
        float env = std::exp(-t * 28.0f);
        phase += TWO_PI * (220.0f * std::exp(-t * 12.0f) + 60.0f) / AudioClip::SAMPLE_RATE;
        return env * (0.6f * n.Next() + 0.5f * std::sin(phase));
    });
}

std::shared_ptr<AudioClip> Explosion() {
    return Synthesize("explosion", 1.4f, [n = Noise{}, lp = 0.0f](float t) mutable {
        float env = (1.0f - std::exp(-t * 200.0f)) * std::exp(-t * 3.0f);
        lp += 0.05f * (n.Next() - lp);
        return env * (2.5f * lp + 0.35f * std::sin(TWO_PI * 45.0f * t));
    });
}

std::shared_ptr<AudioClip> Click() {
    return Synthesize("click", 0.03f, [](float t) { return 0.5f * std::exp(-t * 250.0f) * std::sin(TWO_PI * 1800.0f * t); });
}

}  // namespace

std::vector<std::string_view> AudioClip::KnownNames() { return {"engine_loop", "skid", "shot", "explosion", "click"}; }

std::shared_ptr<const AudioClip> AudioClip::Get(std::string_view name) {
    static std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> made;
    if (auto it = made.find(name); it != made.end()) return it->second;
    std::shared_ptr<AudioClip> c;
    if (name == "engine_loop") c = EngineLoop();
    else if (name == "skid") c = Skid();
    else if (name == "shot") c = Shot();
    else if (name == "explosion") c = Explosion();
    else if (name == "click") c = Click();
    if (!c) {
        Debug::LogError("Audio: no sound clip named '" + std::string(name) + "'");
        return nullptr;
    }
    made.emplace(std::string(name), c);
    return c;
}

}  // namespace zemba
