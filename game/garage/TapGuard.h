// A tap that charges or grants something is taken once: a second tap in the same frame or the next
// (a double tap, two fingers, a click delivered twice) is refused, so it cannot charge or pay twice.
#pragma once

#include <cstdint>

#include "engine/core/Time.h"

namespace zemba {

class TapGuard {
public:
    // True, and remembers the frame, when no tap was taken in this frame or the one before.
    bool Take() {
        const std::uint64_t frame = Time::frameCount();
        if (taken && frame <= lastFrame + 1) return false;
        taken = true;
        lastFrame = frame;
        return true;
    }

private:
    bool taken = false;
    std::uint64_t lastFrame = 0;
};

}  // namespace zemba
