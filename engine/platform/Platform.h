// The seam between the game loop and the machine it runs on: a desktop window with an OpenGL 3.3 core
// context, an offscreen GL surface that needs no display server (screenshots on a build machine), or
// nothing at all (--headless, tests). A back end pumps the window and input events, keeps the screen
// size in Screen::SetSize and presents frames; it never draws (engine/render/gl does that). The null
// back end is the template for the next port: everything the game reads still works without it.
#pragma once

#include <memory>
#include <string>

namespace zemba {

class InputSystem;

enum class PlatformMode { Headless, Window, Offscreen };

struct PlatformSettings {
    PlatformMode mode = PlatformMode::Window;
    int width = 1280;  // pixels: the window's size, or the offscreen surface's
    int height = 720;
    std::string title = "Zemba Arena";
    int vSyncCount = 1;  // 0 = present as fast as possible
};

class Platform {
public:
    virtual ~Platform() = default;

    virtual PlatformMode mode() const = 0;
    // True when a GL context is current on this thread for the life of the platform.
    virtual bool hasGraphics() const = 0;
    // Window events, the mouse (as one finger) and touches; resizes reach Screen::SetSize.
    virtual void PumpEvents(InputSystem& input) = 0;
    // The user closed the window (or the process was asked to stop by the windowing system).
    virtual bool quitRequested() const = 0;
    virtual void Present() = 0;
    // Vertical sync as the game asks for it (Application::vSyncCount); 0 turns it off.
    virtual void SetVSync(int count) = 0;
    // Size of what is drawn, in pixels.
    virtual int drawableWidth() const = 0;
    virtual int drawableHeight() const = 0;

    // The headless back end: a fixed screen size, no events, nothing to present.
    static std::unique_ptr<Platform> CreateNull(int width = 1280, int height = 720);
    // A window or an offscreen surface through SDL2. Null, with `error` naming what failed, when the
    // machine offers neither (the caller falls back to the null back end).
    static std::unique_ptr<Platform> CreateSdl(const PlatformSettings& settings, std::string& error);
    // Whether a windowing system is reachable (X11 or Wayland variables set).
    static bool HasDisplay();
};

// Monotonic seconds since an arbitrary start; what the main loop measures frames with.
double PlatformClockSeconds();

}  // namespace zemba
