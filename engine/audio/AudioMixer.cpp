/*
 * Mixes the enabled audio sources into one stereo buffer, or just moves their playheads on when
 * there is no device. Sources join a shared list when enabled and leave it when disabled or
 * destroyed; at the end of a frame the system asks the device how many frames it wants, mixes that
 * many from the list and queues them. The list and the volumes are file-level state without locks,
 * so everything here has to run on one thread.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"

namespace zemba {
namespace {
std::vector<AudioSource*> g_sources;  // enabled sources, in the order they were enabled
float g_listenerVolume = 1.0f;
std::array<float, AUDIO_GROUP_COUNT> g_groupVolumes{1.0f, 1.0f};

// NaN needs its own test because std::clamp would hand it back unchanged, and it would then spread
// through the whole mix.
float Clamp01(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

bool WorldPaused() {
    const World* w = World::TryCurrent();
    return w && w->isPaused();
}

// Moves a source on by `frames` output frames; returns false once a one-shot clip has run out.
bool Step(AudioSource& s, double frames) {
    const AudioClip& c = *s.clip;
    const double n = static_cast<double>(c.frameCount());
    // The playhead counts clip samples, not output frames: at pitch 2, 441 output frames move a
    // 44100 Hz clip on by 882 samples.
    s.playhead += frames * s.pitch() * static_cast<double>(c.sampleRate) / AudioClip::SAMPLE_RATE;
    if (s.playhead < n) return true;
    if (s.loop && n > 0.0) {
        s.playhead = std::fmod(s.playhead, n);
        return true;
    }
    s.Finish();
    return false;
}
}  // namespace

// ---- AudioSource ----

void AudioSource::SetVolume(float value) { gain = Clamp01(value); }
// The lower bound keeps the step above zero, so a playing source always moves forward.
void AudioSource::SetPitch(float value) { speed = std::isnan(value) ? 1.0f : std::clamp(value, 0.05f, 4.0f); }
void AudioSource::Play() {
    playhead = 0.0;
    playing = clip && clip->frameCount() > 0;
}
void AudioSource::Stop() {
    playing = false;
    playhead = 0.0;
}
float AudioSource::time() const {
    return clip ? static_cast<float>(playhead / static_cast<double>(clip->sampleRate)) : 0.0f;
}
void AudioSource::OnEnable() {
    AudioMixer::Register(this);
    if (playOnAwake) Play();
}
void AudioSource::OnDisable() {
    Stop();
    AudioMixer::Unregister(this);
}
void AudioSource::OnDestroy() { AudioMixer::Unregister(this); }

float AudioListener::volume() { return g_listenerVolume; }
void AudioListener::SetVolume(float value) { g_listenerVolume = Clamp01(value); }

// ---- mixer ----

void AudioMixer::Register(AudioSource* s) {
    // A source listed twice would be mixed twice and run at double speed.
    if (std::find(g_sources.begin(), g_sources.end(), s) == g_sources.end()) g_sources.push_back(s);
}
void AudioMixer::Unregister(AudioSource* s) { std::erase(g_sources, s); }

float AudioMixer::volume(AudioGroup group) { return g_groupVolumes[static_cast<std::size_t>(group)]; }
void AudioMixer::SetVolume(AudioGroup group, float value) { g_groupVolumes[static_cast<std::size_t>(group)] = Clamp01(value); }

int AudioMixer::playingCount() {
    int n = 0;
    for (AudioSource* s : g_sources) n += s->isPlaying() ? 1 : 0;
    return n;
}

void AudioMixer::Mix(std::span<float> out) {
    // Sources add into the buffer, which still holds the previous mix, so it is cleared even when
    // paused.
    std::fill(out.begin(), out.end(), 0.0f);
    if (WorldPaused()) return;
    const std::size_t frames = out.size() / 2;
    for (AudioSource* s : g_sources) {
        if (!s->isPlaying() || !s->clip) continue;
        const AudioClip& c = *s->clip;
        const float g = s->volume() * volume(s->group) * g_listenerVolume;
        const double step = s->pitch() * static_cast<double>(c.sampleRate) / AudioClip::SAMPLE_RATE;
        const double n = static_cast<double>(c.frameCount());
        double p = s->playhead;
        std::size_t i = 0;
        for (; i < frames; ++i) {
            if (p >= n) {
                if (!s->loop) break;
                p = std::fmod(p, n);
            }
            const std::size_t a = static_cast<std::size_t>(p);
            // The neighbour for interpolation: a loop wraps to sample 0, a one-shot repeats its
            // last sample. At playhead 2.25 the result is 75% of sample 2 and 25% of sample 3.
            const std::size_t b = a + 1 < c.samples.size() ? a + 1 : (s->loop ? 0 : a);
            const float f = static_cast<float>(p - static_cast<double>(a));
            const float v = (c.samples[a] + (c.samples[b] - c.samples[a]) * f) * g;
            out[2 * i] += v;
            out[2 * i + 1] += v;
            p += step;
        }
        s->playhead = p;
        // The second test catches a one-shot that ends exactly with the buffer, where the loop
        // never reached its break.
        if (i < frames || (!s->loop && p >= n)) s->Finish();
    }
    for (float& v : out) v = std::clamp(v, -1.0f, 1.0f);
}

void AudioMixer::Advance(double seconds) {
    if (WorldPaused()) return;
    const double frames = seconds * AudioClip::SAMPLE_RATE;
    for (AudioSource* s : g_sources)
        if (s->isPlaying() && s->clip) Step(*s, frames);
}

// ---- system ----

AudioSystem::AudioSystem(bool openDevice) {
    if (openDevice) device = AudioDevice::Open();
    // Two floats per frame; EndOfFrame reuses the front of this buffer, so the wanted count must
    // not exceed MAX_QUEUED_FRAMES.
    scratch.resize(static_cast<std::size_t>(AudioDevice::MAX_QUEUED_FRAMES) * 2);
}
AudioSystem::~AudioSystem() = default;

void AudioSystem::EndOfFrame() {
    const double now = PlatformClockSeconds();
    // lastTime is negative until the first call, which therefore counts as no time passed.
    const double elapsed = lastTime < 0.0 ? 0.0 : now - lastTime;
    lastTime = now;
    if (!device) {
        // After a long stall the playheads move by at most a quarter second, 11025 output frames.
        AudioMixer::Advance(std::min(elapsed, 0.25));
        return;
    }
    const int want = device->FramesWanted();
    if (want <= 0) return;
    std::span<float> chunk(scratch.data(), static_cast<std::size_t>(want) * 2);
    AudioMixer::Mix(chunk);
    device->Queue(chunk);
}

}  // namespace zemba
