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

std::shared_ptr<AudioClip> Make(std::string_view name, float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::string(name);
    c->samples.assign(static_cast<std::size_t>(seconds * AudioClip::SAMPLE_RATE), 0.0f);
    return c;
}

// A low, rough engine note whose length holds whole periods of every partial, so it loops seamlessly.
std::shared_ptr<AudioClip> EngineLoop() {
    const float f = 55.0f;  // 1 s holds 55 periods
    auto c = Make("engine_loop", 1.0f);
    for (std::size_t i = 0; i < c->samples.size(); ++i) {
        float t = static_cast<float>(i) / AudioClip::SAMPLE_RATE;
        float saw = 0.0f;
        for (int k = 1; k <= 6; ++k) saw += std::sin(TWO_PI * f * static_cast<float>(k) * t) / static_cast<float>(k);
        float thump = 0.5f + 0.5f * std::sin(TWO_PI * 11.0f * t);  // cylinder pulses
        c->samples[i] = 0.35f * saw * (0.6f + 0.4f * thump);
    }
    return c;
}

// Tyre squeal: a wavering whistle over filtered noise; loops.
std::shared_ptr<AudioClip> Skid() {
    auto c = Make("skid", 1.0f);
    Noise n;
    float lp = 0.0f;
    for (std::size_t i = 0; i < c->samples.size(); ++i) {
        float t = static_cast<float>(i) / AudioClip::SAMPLE_RATE;
        lp += 0.2f * (n.Next() - lp);
        float whistle = std::sin(TWO_PI * (880.0f * t + 3.0f * std::sin(TWO_PI * 4.0f * t)));
        c->samples[i] = 0.25f * whistle + 0.3f * lp;
    }
    return c;
}

std::shared_ptr<AudioClip> Shot() {
    auto c = Make("shot", 0.25f);
    Noise n;
    float phase = 0.0f;
    for (std::size_t i = 0; i < c->samples.size(); ++i) {
        float t = static_cast<float>(i) / AudioClip::SAMPLE_RATE;
        float env = std::exp(-t * 28.0f);
        phase += TWO_PI * (220.0f * std::exp(-t * 12.0f) + 60.0f) / AudioClip::SAMPLE_RATE;
        c->samples[i] = env * (0.6f * n.Next() + 0.5f * std::sin(phase));
    }
    return c;
}

std::shared_ptr<AudioClip> Explosion() {
    auto c = Make("explosion", 1.4f);
    Noise n;
    float lp = 0.0f;
    for (std::size_t i = 0; i < c->samples.size(); ++i) {
        float t = static_cast<float>(i) / AudioClip::SAMPLE_RATE;
        float env = (1.0f - std::exp(-t * 200.0f)) * std::exp(-t * 3.0f);
        lp += 0.05f * (n.Next() - lp);
        c->samples[i] = env * (2.5f * lp + 0.35f * std::sin(TWO_PI * 45.0f * t));
    }
    return c;
}

std::shared_ptr<AudioClip> Click() {
    auto c = Make("click", 0.03f);
    for (std::size_t i = 0; i < c->samples.size(); ++i) {
        float t = static_cast<float>(i) / AudioClip::SAMPLE_RATE;
        c->samples[i] = 0.5f * std::exp(-t * 250.0f) * std::sin(TWO_PI * 1800.0f * t);
    }
    return c;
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
