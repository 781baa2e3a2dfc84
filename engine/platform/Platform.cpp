/*
 * Supplies the back end that runs without a window, the check for a display and the frame clock.
 */
#include "engine/platform/Platform.h"

#include <chrono>
#include <cstdlib>

#include "engine/core/Application.h"
#include "engine/core/World.h"

namespace zemba {
namespace {

class NullPlatform final : public Platform {
public:
    NullPlatform(int w, int h) : width(w), height(h) {
        // The size reaches Screen only when a World is already current; one created later does not
        // get it from here.
        if (World::TryCurrent()) Screen::SetSize(w, h);
    }
    PlatformMode mode() const override { return PlatformMode::Headless; }
    bool hasGraphics() const override { return false; }
    void PumpEvents(InputSystem&) override {}
    bool quitRequested() const override { return false; }
    void Present() override {}
    void SetVSync(int) override {}
    int drawableWidth() const override { return width; }
    int drawableHeight() const override { return height; }

private:
    int width;
    int height;
};

}  // namespace

std::unique_ptr<Platform> Platform::CreateNull(int width, int height) {
    return std::make_unique<NullPlatform>(width, height);
}

bool Platform::HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x && *x) || (wl && *wl);
}

double PlatformClockSeconds() {
    using Clock = std::chrono::steady_clock;
    // Fixed by the first call, which therefore returns about zero; only differences between calls
    // carry meaning.
    static const Clock::time_point start = Clock::now();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace zemba
