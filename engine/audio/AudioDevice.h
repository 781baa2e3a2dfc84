// The sound card, as the mixer sees it: how many stereo frames it wants queued now, and a queue call.
// Private to engine/audio; the SDL implementation lives in sdl/.
#pragma once

#include <memory>
#include <span>

namespace zemba {

class AudioDevice {
public:
    // About 60 ms kept queued: enough to ride out a slow frame, short enough that a shot sounds on hit.
    static constexpr int TARGET_QUEUED_FRAMES = 2646;
    static constexpr int MAX_QUEUED_FRAMES = 4096;

    virtual ~AudioDevice() = default;
    virtual int FramesWanted() const = 0;
    virtual void Queue(std::span<const float> interleavedStereo) = 0;

    // The default output, or none (logged once) when the machine has no usable one.
    static std::unique_ptr<AudioDevice> Open();
};

}  // namespace zemba
