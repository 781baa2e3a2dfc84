/*
 * Plays sound by pushing interleaved stereo floats into SDL's queue instead of serving a callback.
 * Open() yields a running device, or null when SDL has no output; FramesWanted() then says how far
 * the queue is below its target, and Queue() tops it up.
 */
#include <SDL2/SDL.h>

#include <algorithm>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"

namespace zemba {
namespace {

class SdlAudioDevice final : public AudioDevice {
public:
    explicit SdlAudioDevice(SDL_AudioDeviceID id) : device(id) { SDL_PauseAudioDevice(device, 0); }
    ~SdlAudioDevice() override {
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    int FramesWanted() const override {
        // A frame is two floats, 8 bytes, so 8192 queued bytes count as 1024 frames. A queue above
        // the target gives a negative difference, which the clamp turns into 0.
        const int queued = static_cast<int>(SDL_GetQueuedAudioSize(device) / (2 * sizeof(float)));
        return std::clamp(TARGET_QUEUED_FRAMES - queued, 0, MAX_QUEUED_FRAMES);
    }
    void Queue(std::span<const float> samples) override {
        SDL_QueueAudio(device, samples.data(), static_cast<Uint32>(samples.size() * sizeof(float)));
    }

private:
    SDL_AudioDeviceID device;
};

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Debug::Log(std::string("Audio: no sound output (") + SDL_GetError() + "); sounds advance silently");
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = AudioClip::SAMPLE_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // Allowing no format changes makes SDL convert to the requested format itself, so `have` needs
    // no check.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        Debug::Log(std::string("Audio: no sound output (") + SDL_GetError() + "); sounds advance silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<SdlAudioDevice>(id);
}

}  // namespace zemba
