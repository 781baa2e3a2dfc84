#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "engine/core/Log.h"

namespace zemba {
namespace {

constexpr float TWO_PI = 6.28318530718f;
constexpr float RATE = static_cast<float>(AudioClip::SAMPLE_RATE);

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

// A one-pole low-pass: `cutoff` in Hz, one sample in, one out.
struct LowPass {
    float k;
    float y = 0.0f;
    explicit LowPass(float cutoff) : k(1.0f - std::exp(-TWO_PI * cutoff / RATE)) {}
    float operator()(float x) { return y += k * (x - y); }
};

// A sine whose frequency may change every sample without clicks (the phase is carried).
struct Oscillator {
    float phase = 0.0f;
    float operator()(float hz) {
        phase += TWO_PI * hz / RATE;
        if (phase > TWO_PI) phase -= TWO_PI;
        return std::sin(phase);
    }
};

// Rises over `attack` seconds, then falls with time constant `decay`.
float Envelope(float t, float attack, float decay) {
    const float rise = attack > 0.0f ? std::min(t / attack, 1.0f) : 1.0f;
    return rise * std::exp(-std::max(t - attack, 0.0f) / decay);
}

// Samples of `seconds` from `sample(t)`, called once per sample in time order (so a recipe may keep
// filter and phase state between calls).
template <class F>
std::vector<float> Render(float seconds, F&& sample) {
    std::vector<float> s(static_cast<std::size_t>(seconds * RATE), 0.0f);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = sample(static_cast<float>(i) / RATE);
    return s;
}

// Scales to `peak` and, for a one-shot, fades the last few milliseconds out so it never ends on a click.
std::shared_ptr<AudioClip> Finish(std::string_view name, std::vector<float> samples, float peak, bool loopable) {
    float top = 0.0f;
    for (float v : samples) top = std::max(top, std::fabs(v));
    const float gain = top > 0.0f ? peak / top : 0.0f;
    for (float& v : samples) v *= gain;
    if (!loopable) {
        const std::size_t fade = std::min<std::size_t>(samples.size(), static_cast<std::size_t>(0.008f * RATE));
        for (std::size_t i = 0; i < fade; ++i) samples[samples.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    }
    auto c = std::make_shared<AudioClip>();
    c->name = std::string(name);
    c->samples = std::move(samples);
    c->loopable = loopable;
    return c;
}

// A seamless loop of `seconds` from any source: `overlap` seconds more are made, and the extra tail is
// cross-faded into the head, so the sample after the last is the one the source would have made next.
template <class F>
std::shared_ptr<AudioClip> Loop(std::string_view name, float seconds, float overlap, float peak, F&& sample) {
    std::vector<float> s = Render(seconds + overlap, sample);
    const std::size_t length = static_cast<std::size_t>(seconds * RATE);
    const std::size_t fade = s.size() - length;
    for (std::size_t i = 0; i < fade; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(fade);
        s[i] = s[i] * u + s[length + i] * (1.0f - u);
    }
    s.resize(length);
    return Finish(name, std::move(s), peak, true);
}

template <class F>
std::shared_ptr<AudioClip> OneShot(std::string_view name, float seconds, float peak, F&& sample) {
    return Finish(name, Render(seconds, sample), peak, false);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] the first sounds, kept as the sandbox has always played them

std::shared_ptr<AudioClip> Plain(std::string_view name, std::vector<float> samples, bool loopable) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::string(name);
    c->samples = std::move(samples);
    c->loopable = loopable;
    return c;
}

// A low, rough engine note whose length holds whole periods of every partial, so it loops seamlessly.
std::shared_ptr<AudioClip> EngineLoop() {
    const float f = 55.0f;  // 1 s holds 55 periods
    return Plain("engine_loop", Render(1.0f, [f](float t) {
        float saw = 0.0f;
        for (int k = 1; k <= 6; ++k) saw += std::sin(TWO_PI * f * static_cast<float>(k) * t) / static_cast<float>(k);
        float thump = 0.5f + 0.5f * std::sin(TWO_PI * 11.0f * t);  // cylinder pulses
        return 0.35f * saw * (0.6f + 0.4f * thump);
    }), true);
}

std::shared_ptr<AudioClip> Explosion() {
    return Plain("explosion", Render(1.4f, [n = Noise{}, lp = 0.0f](float t) mutable {
        float env = (1.0f - std::exp(-t * 200.0f)) * std::exp(-t * 3.0f);
        lp += 0.05f * (n.Next() - lp);
        return env * (2.5f * lp + 0.35f * std::sin(TWO_PI * 45.0f * t));
    }), false);
}

std::shared_ptr<AudioClip> Click() {
    return Plain("click", Render(0.03f, [](float t) { return 0.5f * std::exp(-t * 250.0f) * std::sin(TWO_PI * 1800.0f * t); }), false);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] recipes

// An engine note: a soft sawtooth of `partials` at `hz`, pulsed by the cylinders `firing` times a
// second, with a little filtered roughness. The loop length holds whole periods of both.
std::shared_ptr<AudioClip> Engine(std::string_view name, float hz, float firing, int partials, float roughness) {
    return Loop(name, 1.0f, 0.05f, 0.6f, [=, n = Noise{}, lp = LowPass(400.0f)](float t) mutable {
        float saw = 0.0f;
        for (int k = 1; k <= partials; ++k) saw += std::sin(TWO_PI * hz * static_cast<float>(k) * t) / static_cast<float>(k);
        const float pulse = 0.55f + 0.45f * std::sin(TWO_PI * firing * t);
        return saw * pulse + roughness * lp(n.Next());
    });
}

// Tyre squeal: a wavering whistle over filtered noise.
std::shared_ptr<AudioClip> Skid() {
    return Loop("skid", 1.0f, 0.1f, 0.5f, [n = Noise{}, lp = LowPass(2500.0f), osc = Oscillator{}](float t) mutable {
        const float whistle = osc(880.0f + 40.0f * std::sin(TWO_PI * 4.0f * t));
        return 0.45f * whistle + 0.6f * lp(n.Next());
    });
}

// A gun's report: a burst of band-limited noise and a falling thump; `brightness` opens the noise.
std::shared_ptr<AudioClip> Shot(std::string_view name, float seconds, float thumpHz, float decay, float brightness, float peak) {
    return OneShot(name, seconds, peak, [=, n = Noise{}, lp = LowPass(brightness), osc = Oscillator{}](float t) mutable {
        const float env = Envelope(t, 0.002f, decay);
        const float thump = osc(thumpHz * (0.5f + 0.5f * std::exp(-t * 30.0f)));
        return env * (0.8f * lp(n.Next()) + 0.6f * thump);
    });
}

// A blast: a low rumble of filtered noise under a dropping boom, with a crackle of debris.
std::shared_ptr<AudioClip> Blast(std::string_view name, float seconds, float boomHz, float decay) {
    return OneShot(name, seconds, 0.85f,
                   [=, n = Noise{}, rumble = LowPass(180.0f), crackle = LowPass(3000.0f), osc = Oscillator{}](float t) mutable {
                       const float env = Envelope(t, 0.004f, decay);
                       const float boom = osc(boomHz * (0.6f + 0.4f * std::exp(-t * 6.0f)));
                       const float grit = crackle(n.Next()) * (n.Next() > 0.96f ? 1.0f : 0.15f);
                       return env * (2.2f * rumble(n.Next()) + 0.7f * boom) + Envelope(t, 0.05f, decay * 0.6f) * 0.5f * grit;
                   });
}

// A bell-like ping: a sine and its octave, struck and left to ring.
float Ping(float t, float start, float hz, float decay) {
    if (t < start) return 0.0f;
    const float u = t - start;
    return Envelope(u, 0.003f, decay) * (std::sin(TWO_PI * hz * u) + 0.3f * std::sin(TWO_PI * 2.0f * hz * u));
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] music

// Hz of a note given in semitones from A4.
float Note(int semitones) { return 440.0f * std::pow(2.0f, static_cast<float>(semitones) / 12.0f); }

// Noise that depends only on the sample index, so a note sounds the same wherever it is rendered.
float HashNoise(std::uint32_t n) {
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    return static_cast<float>(n) / 2147483648.0f - 1.0f;
}

enum class Voice { Pad, Pluck, Bass, Lead, Kick, Hat };

struct MusicNote {
    float start;  // seconds into the loop
    float hz;
    Voice voice;
    float gain;
};

// How long a voice rings, in seconds.
float NoteLength(Voice v) {
    switch (v) {
        case Voice::Pad: return 3.0f;
        case Voice::Pluck: return 1.2f;
        case Voice::Bass: return 0.8f;
        case Voice::Lead: return 0.6f;
        case Voice::Kick: return 0.4f;
        case Voice::Hat: return 0.08f;
    }
    return 0.0f;
}

// One note, `u` seconds after it starts (0 <= u < its length); `i` is the sample index into the note.
float PlayNote(const MusicNote& n, float u, std::uint32_t i) {
    const float w = TWO_PI * n.hz * u;
    switch (n.voice) {
        case Voice::Pad:  // soft and slow: a fifth and an octave over the root, swelling in
            return n.gain * Envelope(u, 0.35f, 0.9f) * (std::sin(w) + 0.4f * std::sin(1.5f * w) + 0.25f * std::sin(2.0f * w));
        case Voice::Pluck:  // a bell-ish pluck
            return n.gain * Envelope(u, 0.004f, 0.22f) * (std::sin(w) + 0.3f * std::sin(2.0f * w) * std::exp(-u * 12.0f));
        case Voice::Bass:
            return n.gain * Envelope(u, 0.008f, 0.18f) * (std::sin(w) + 0.35f * std::sin(2.0f * w));
        case Voice::Lead:  // a hollow square-ish voice (odd partials)
            return n.gain * Envelope(u, 0.01f, 0.12f) * (std::sin(w) + std::sin(3.0f * w) / 3.0f + std::sin(5.0f * w) / 5.0f);
        case Voice::Kick: {  // a sine thump falling from 150 Hz
            const float phase = TWO_PI * (50.0f * u + 100.0f * (1.0f - std::exp(-u * 30.0f)) / 30.0f);
            return n.gain * Envelope(u, 0.002f, 0.09f) * std::sin(phase);
        }
        case Voice::Hat:
            return n.gain * Envelope(u, 0.001f, 0.015f) * HashNoise(i + static_cast<std::uint32_t>(n.start * 1000.0f));
    }
    return 0.0f;
}

// A loop of `seconds` from its notes. A note ringing past the end carries on at the start, so the
// clip is exactly periodic and wraps without a seam. Each note is rendered over its own span only.
std::shared_ptr<AudioClip> Music(std::string_view name, float seconds, const std::vector<MusicNote>& notes, float peak) {
    std::vector<float> s(static_cast<std::size_t>(seconds * RATE), 0.0f);
    for (const MusicNote& n : notes) {
        const auto first = static_cast<std::size_t>(n.start * RATE);
        const auto count = static_cast<std::uint32_t>(NoteLength(n.voice) * RATE);
        for (std::uint32_t i = 0; i < count; ++i) s[(first + i) % s.size()] += PlayNote(n, static_cast<float>(i) / RATE, i);
    }
    return Finish(name, std::move(s), peak, true);
}

// Four bars of a chord progression: per bar a root (semitones from A4) and the chord's intervals.
struct Bar {
    int root;
    int third;
    int fifth;
};

// The garage: a relaxed I-vi-IV-V in C at 100 beats a minute, a pad under eighth-note plucks walking
// the chord, and a bass on the first and third beats.
std::shared_ptr<AudioClip> GarageMusic() {
    const float beat = 0.6f, bar = 4.0f * beat;
    const Bar bars[4] = {{3, 4, 7}, {0, 3, 7}, {-4, 4, 7}, {-2, 4, 7}};  // C, Am, F, G
    std::vector<MusicNote> notes;
    for (int b = 0; b < 4; ++b) {
        const float t0 = bar * static_cast<float>(b);
        const Bar& c = bars[b];
        for (int k : {0, c.third, c.fifth}) notes.push_back({t0, Note(c.root + k - 12), Voice::Pad, 0.16f});
        const int walk[8] = {0, c.third, c.fifth, 12, c.fifth, c.third, 12, c.fifth};
        for (int e = 0; e < 8; ++e) notes.push_back({t0 + beat * 0.5f * static_cast<float>(e), Note(c.root + walk[e]), Voice::Pluck, e % 2 ? 0.22f : 0.3f});
        for (int q : {0, 2}) notes.push_back({t0 + beat * static_cast<float>(q), Note(c.root - 24), Voice::Bass, 0.5f});
    }
    return Music("music_garage", 4.0f * bar, notes, 0.5f);
}

// The battle: i-VI-III-VII in A minor at 140 beats a minute, a kick on every beat, hats between,
// driving eighth-note bass and a lead answering itself every bar.
std::shared_ptr<AudioClip> BattleMusic() {
    const float beat = 60.0f / 140.0f, bar = 4.0f * beat;
    const Bar bars[4] = {{0, 3, 7}, {-4, 4, 7}, {3, 4, 7}, {-2, 4, 7}};  // Am, F, C, G
    std::vector<MusicNote> notes;
    for (int b = 0; b < 4; ++b) {
        const float t0 = bar * static_cast<float>(b);
        const Bar& c = bars[b];
        for (int q = 0; q < 4; ++q) {
            notes.push_back({t0 + beat * static_cast<float>(q), 0.0f, Voice::Kick, 0.9f});
            notes.push_back({t0 + beat * (static_cast<float>(q) + 0.5f), 0.0f, Voice::Hat, 0.12f});
        }
        for (int e = 0; e < 8; ++e) notes.push_back({t0 + beat * 0.5f * static_cast<float>(e), Note(c.root - 24 + (e % 4 == 3 ? 12 : 0)), Voice::Bass, 0.45f});
        const int phrase[6] = {12, c.fifth + 12, c.third + 12, c.fifth + 12, 12 + c.third, 7};
        const float at[6] = {0.0f, 0.75f, 1.5f, 2.0f, 2.5f, 3.0f};
        for (int i = 0; i < 6; ++i) notes.push_back({t0 + beat * at[i], Note(c.root + phrase[i]), Voice::Lead, 0.18f});
    }
    return Music("music_battle", 4.0f * bar, notes, 0.55f);
}

std::shared_ptr<AudioClip> Make(std::string_view name) {
    if (name == "engine_low") return Engine(name, 45.0f, 15.0f, 7, 0.15f);
    if (name == "engine_high") return Engine(name, 110.0f, 55.0f, 5, 0.25f);
    if (name == "engine_loop") return EngineLoop();
    if (name == "skid") return Skid();
    if (name == "shot_machinegun") return Shot(name, 0.14f, 260.0f, 0.03f, 3500.0f, 0.7f);
    if (name == "shot_minigun") return Shot(name, 0.08f, 380.0f, 0.016f, 4500.0f, 0.55f);
    if (name == "shot_sniper") return Shot(name, 0.5f, 160.0f, 0.09f, 5000.0f, 0.85f);
    // Any shot, for callers that do not name a turret.
    if (name == "shot") return Shot(name, 0.25f, 220.0f, 0.036f, 3000.0f, 0.7f);
    if (name == "shot_bazooka")
        return OneShot(name, 0.7f, 0.8f, [n = Noise{}, hiss = LowPass(2000.0f), osc = Oscillator{}](float t) mutable {
            const float thump = Envelope(t, 0.004f, 0.08f) * osc(70.0f + 50.0f * std::exp(-t * 20.0f));
            return thump + Envelope(t, 0.02f, 0.25f) * 0.5f * hiss(n.Next());
        });
    if (name == "shot_rocket")
        return OneShot(name, 0.6f, 0.7f, [n = Noise{}, hiss = LowPass(1200.0f), osc = Oscillator{}](float t) mutable {
            const float whoosh = Envelope(t, 0.05f, 0.22f) * hiss(n.Next()) * 1.5f;
            return whoosh + Envelope(t, 0.002f, 0.04f) * 0.5f * osc(180.0f);
        });
    if (name == "projectile_hit") return Shot(name, 0.3f, 120.0f, 0.05f, 1800.0f, 0.75f);
    if (name == "car_destroy") return Blast(name, 1.8f, 55.0f, 0.45f);
    if (name == "explosion") return Explosion();
    if (name == "meteor_blast") return Blast(name, 2.0f, 38.0f, 0.6f);
    if (name == "meteor_fall")
        return OneShot(name, 1.5f, 0.6f, [n = Noise{}, air = LowPass(900.0f), osc = Oscillator{}](float t) mutable {
            // A whistle falling in pitch as the rock comes down, under rushing air that swells.
            const float swell = std::min(t / 1.2f, 1.0f);
            const float whistle = osc(1400.0f * std::exp(-t * 0.9f) + 200.0f);
            return Envelope(t, 0.1f, 10.0f) * (0.35f * whistle * (1.0f - 0.6f * swell) + 1.2f * swell * air(n.Next()));
        });
    if (name == "boost")
        return OneShot(name, 0.7f, 0.7f, [n = Noise{}, air = LowPass(1500.0f), osc = Oscillator{}](float t) mutable {
            const float rise = osc(200.0f + 900.0f * t);
            return Envelope(t, 0.03f, 0.25f) * (0.5f * rise + 1.2f * air(n.Next()));
        });
    if (name == "pickup")
        return OneShot(name, 0.45f, 0.6f, [](float t) { return Ping(t, 0.0f, 784.0f, 0.08f) + Ping(t, 0.07f, 988.0f, 0.08f) + Ping(t, 0.14f, 1319.0f, 0.15f); });
    if (name == "coin")
        return OneShot(name, 0.35f, 0.6f, [](float t) { return Ping(t, 0.0f, 988.0f, 0.05f) + Ping(t, 0.06f, 1319.0f, 0.12f); });
    if (name == "upgrade")
        return OneShot(name, 0.8f, 0.6f, [](float t) {
            return Ping(t, 0.0f, 523.0f, 0.1f) + Ping(t, 0.08f, 659.0f, 0.1f) + Ping(t, 0.16f, 784.0f, 0.1f) + Ping(t, 0.24f, 1047.0f, 0.25f);
        });
    if (name == "click") return Click();
    if (name == "music_garage") return GarageMusic();
    if (name == "music_battle") return BattleMusic();
    return nullptr;
}

}  // namespace

std::vector<std::string_view> AudioClip::KnownNames() {
    return {"engine_low",   "engine_high",     "engine_loop",  "skid",         "car_destroy",  "projectile_hit",
            "pickup",       "boost",           "shot_machinegun", "shot_minigun", "shot_sniper", "shot_bazooka",
            "shot_rocket",  "shot",            "meteor_fall",  "meteor_blast", "click",        "coin",
            "upgrade",      "explosion",       "music_garage", "music_battle"};
}

std::shared_ptr<const AudioClip> AudioClip::Get(std::string_view name) {
    static std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> made;
    if (auto it = made.find(name); it != made.end()) return it->second;
    std::shared_ptr<const AudioClip> c = Make(name);
    if (!c) {
        Debug::LogError("Audio: no sound clip named '" + std::string(name) + "'");
        return nullptr;
    }
    made.emplace(std::string(name), c);
    return c;
}

}  // namespace zemba
