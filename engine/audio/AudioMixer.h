// The small software mixer: every playing source, resampled by its pitch, times its volume, its
// group's volume and the listener volume, summed into interleaved stereo floats and clipped to -1..1.
// The audio system runs it on the main thread at the end of each frame and queues the result to the
// SDL device, so no game state is ever touched from the audio thread; without a device (headless, or
// a machine with no sound card) it only advances the playheads by the frame's real time. While the
// world is paused the mix is silence and every source keeps its place, to go on from there.
#pragma once

#include <memory>
#include <span>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

namespace zemba {

class AudioMixer {
public:
    // Mixes out.size() / 2 stereo frames at AudioClip::SAMPLE_RATE and advances every source.
    static void Mix(std::span<float> interleavedStereo);
    // Moves every playing source on by `seconds` without producing samples.
    static void Advance(double seconds);
    static int playingCount();

    // A group's volume (the player's sound and music switches): not stored, kept across scene loads.
    static float volume(AudioGroup group);
    static void SetVolume(AudioGroup group, float value);  // clamped to 0..1

    // Called by AudioSource.
    static void Register(AudioSource* source);
    static void Unregister(AudioSource* source);
};

class AudioDevice;

class AudioSystem final : public FrameSystem {
public:
    // openDevice false (headless): playheads follow real time, nothing is heard.
    explicit AudioSystem(bool openDevice);
    ~AudioSystem() override;
    bool hasDevice() const { return device != nullptr; }
    void EndOfFrame() override;

private:
    std::unique_ptr<AudioDevice> device;
    std::vector<float> scratch;
    double lastTime = -1.0;
};

}  // namespace zemba
