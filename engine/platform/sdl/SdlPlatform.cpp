// SDL2 back end: a window (or, with no display, SDL's offscreen video driver, which gives an EGL
// context on Mesa's software rasteriser with no X server) carrying an OpenGL 3.3 core context whose
// functions libepoxy resolves. Mouse buttons become finger MOUSE_FINGER_ID; SDL touch fingers get ids
// from 1 up for as long as they are down. SDL is told not to synthesise one from the other, so a touch
// never arrives twice. A window that loses the focus or is minimised, and a phone app sent to the
// background, pause the current world until they come back (World::SetPaused).
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Platform.h"

// The GL driver keeps caches of its own for the life of the process; a leak check (the sanitizer
// lane) is told they are not ours. They are only attributable while the driver is loaded, which is why
// the video subsystem is never shut down before the process ends (see ~SdlPlatform).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libLLVM\nleak:libEGL_mesa\nleak:libgallium\nleak:libglapi\nleak:libSDL2\n"
           "leak:libX11\nleak:libxcb\nleak:libGLX_mesa\n";
}

namespace zemba {
namespace {

class SdlPlatform final : public Platform {
public:
    // The window is hidden and its GL context released from this thread, but both (and the video
    // subsystem) live until the process ends: tearing the software driver's context down mid-run
    // strands per-thread buffers of its worker threads that no leak report can attribute. A game
    // opens one platform per process; tests open one per suite.
    ~SdlPlatform() override {
        if (window) SDL_HideWindow(window);
        SDL_GL_MakeCurrent(window, nullptr);
    }

    bool Open(const PlatformSettings& s, std::string& error) {
        settings = s;
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        if (s.mode == PlatformMode::Offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = std::string("SDL video could not start: ") + SDL_GetError();
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        Uint32 flags = SDL_WINDOW_OPENGL;
        if (s.mode == PlatformMode::Offscreen)
            flags |= SDL_WINDOW_HIDDEN;
        else
            flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width, s.height, flags);
        if (!window) {
            error = std::string("SDL could not open a window: ") + SDL_GetError();
            return false;
        }
        context = SDL_GL_CreateContext(window);
        if (!context) {
            error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
            return false;
        }
        SDL_GL_MakeCurrent(window, context);
        if (epoxy_gl_version() < 33) {
            error = "the OpenGL context is older than 3.3";
            return false;
        }
        SetVSync(s.vSyncCount);
        RefreshSize();
        Debug::Log(std::string("Platform: ") + SDL_GetCurrentVideoDriver() + " video, " +
                   reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", OpenGL " +
                   reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        return true;
    }

    PlatformMode mode() const override { return settings.mode; }
    bool hasGraphics() const override { return context != nullptr; }
    bool quitRequested() const override { return quit; }
    int drawableWidth() const override { return width; }
    int drawableHeight() const override { return height; }

    void SetVSync(int count) override {
        if (count == vsync) return;
        vsync = count;
        // Adaptive sync first where the driver has it; plain sync otherwise.
        if (count > 0) {
            if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
        } else {
            SDL_GL_SetSwapInterval(0);
        }
    }

    void Present() override { SDL_GL_SwapWindow(window); }

    void PumpEvents(InputSystem& input) override {
        SDL_Event e;
        // Away from the player there is nothing to draw for: the pump waits a while for the next event,
        // so a paused game does not spin the processor, and still draws now and then.
        const World* world = World::TryCurrent();
        const bool away = world && world->isApplicationPaused();
        bool have = (away ? SDL_WaitEventTimeout(&e, AWAY_WAIT_MS) : SDL_PollEvent(&e)) == 1;
        for (; have; have = SDL_PollEvent(&e) == 1) Handle(e, input);
    }

private:
    static constexpr int AWAY_WAIT_MS = 50;

    void Handle(const SDL_Event& e, InputSystem& input) {
        switch (e.type) {
            case SDL_QUIT: quit = true; break;
            case SDL_WINDOWEVENT: HandleWindow(e.window); break;
            // A phone's lifecycle, as SDL queues it. Where the system may suspend the app before the
            // queue is read, the port pauses from an SDL event watch instead.
            case SDL_APP_WILLENTERBACKGROUND: Pause(PauseSource::Background, true); break;
            case SDL_APP_DIDENTERFOREGROUND: Pause(PauseSource::Background, false); break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                mouseDown = true;
                input.FingerDown(Input::MOUSE_FINGER_ID, MouseToScreen(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown) break;
                input.FingerMove(Input::MOUSE_FINGER_ID, MouseToScreen(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown) break;
                mouseDown = false;
                input.FingerUp(Input::MOUSE_FINGER_ID, MouseToScreen(e.button.x, e.button.y));
                break;
            case SDL_FINGERDOWN: {
                int id = TouchSlot(e.tfinger.fingerId, true);
                if (id > 0) input.FingerDown(id, TouchToScreen(e.tfinger.x, e.tfinger.y));
                break;
            }
            case SDL_FINGERMOTION: {
                int id = TouchSlot(e.tfinger.fingerId, false);
                if (id > 0) input.FingerMove(id, TouchToScreen(e.tfinger.x, e.tfinger.y));
                break;
            }
            case SDL_FINGERUP: {
                int id = TouchSlot(e.tfinger.fingerId, false);
                if (id > 0) {
                    input.FingerUp(id, TouchToScreen(e.tfinger.x, e.tfinger.y));
                    touchIds[static_cast<std::size_t>(id)] = 0;
                    touchUsed[static_cast<std::size_t>(id)] = false;
                }
                break;
            }
            default: break;
        }
    }

    void HandleWindow(const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED: RefreshSize(); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: Pause(PauseSource::WindowFocus, true); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: Pause(PauseSource::WindowFocus, false); break;
            case SDL_WINDOWEVENT_MINIMIZED: Pause(PauseSource::WindowMinimized, true); break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED: Pause(PauseSource::WindowMinimized, false); break;
            default: break;
        }
    }

    static void Pause(PauseSource source, bool paused) {
        if (World* world = World::TryCurrent()) world->SetPaused(source, paused);
    }

    void RefreshSize() {
        SDL_GL_GetDrawableSize(window, &width, &height);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        pixelScale = ww > 0 ? static_cast<float>(width) / static_cast<float>(ww) : 1.0f;
        if (World::TryCurrent()) Screen::SetSize(width, height);
    }

    // SDL's window coordinates have the origin top-left in window points; the game's screen is drawable
    // pixels with the origin bottom-left.
    glm::vec2 MouseToScreen(int x, int y) const {
        return {static_cast<float>(x) * pixelScale, static_cast<float>(height) - static_cast<float>(y) * pixelScale};
    }
    glm::vec2 TouchToScreen(float nx, float ny) const {
        return {nx * static_cast<float>(width), (1.0f - ny) * static_cast<float>(height)};
    }

    int TouchSlot(SDL_FingerID finger, bool create) {
        for (std::size_t i = 1; i < touchIds.size(); ++i)
            if (touchUsed[i] && touchIds[i] == finger) return static_cast<int>(i);
        if (!create) return -1;
        for (std::size_t i = 1; i < touchIds.size(); ++i)
            if (!touchUsed[i]) {
                touchUsed[i] = true;
                touchIds[i] = finger;
                return static_cast<int>(i);
            }
        return -1;
    }

    PlatformSettings settings;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int width = 0;
    int height = 0;
    float pixelScale = 1.0f;
    int vsync = -2;
    bool quit = false;
    bool mouseDown = false;
    std::array<SDL_FingerID, Input::MAX_TOUCHES> touchIds{};
    std::array<bool, Input::MAX_TOUCHES> touchUsed{};
};

}  // namespace

std::unique_ptr<Platform> Platform::CreateSdl(const PlatformSettings& settings, std::string& error) {
    if (settings.mode == PlatformMode::Headless) return CreateNull(settings.width, settings.height);
    auto p = std::make_unique<SdlPlatform>();
    if (!p->Open(settings, error)) return nullptr;
    return p;
}

}  // namespace zemba
