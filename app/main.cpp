// The game executable: reads the command line, opens the platform (a window when there is a display,
// an offscreen GL surface for a screenshot without one, nothing with --headless) and the renderer it
// can carry (GL, or the null one that draws nothing), sets up the world and the scenes, and runs frames.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CommandLine.h"
#include "app/FrameTimer.h"
#include "app/GameScenes.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/core/World.h"
#include "engine/haptics/Haptics.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/storage/File.h"

namespace {

// Set by the signal handler and read by the loop condition, so a signal lets the current frame
// finish and the screenshot and report are still written.
std::atomic<bool> g_quit{false};
void OnSignal(int) { g_quit = true; }

bool WriteReport(const std::string& path, const zemba::World& world, std::string& error) {
    return zemba::File::WriteAllBytes(path, zemba::RunReport::Build(world).dump(2) + '\n', &error);
}

const char* ModeName(zemba::PlatformMode m) {
    switch (m) {
        case zemba::PlatformMode::Window: return "window";
        case zemba::PlatformMode::Offscreen: return "offscreen";
        case zemba::PlatformMode::Headless: return "headless";
    }
    return "headless";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zemba;
    ParseResult parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    // Exit codes: 2 for a bad command line or a failed game setup, 1 when the report or screenshot
    // could not be written, 0 otherwise.
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "zemba: %s\n%s\n", parsed.error.c_str(), Usage().c_str());
        return 2;
    }
    const Options& options = parsed.options;
    if (options.help) {
        std::printf("%s\n", Usage().c_str());
        return 0;
    }

    World world;

    // A window with a display; offscreen GL for a screenshot without one; otherwise headless.
    PlatformSettings settings;
    settings.mode = PlatformMode::Headless;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // The environment variable wins over a display that is present, but --headless wins over both,
    // since neither is consulted then.
    const bool askedOffscreen = driver && std::string(driver) == "offscreen";
    if (!options.headless) {
        if (askedOffscreen) {
            settings.mode = PlatformMode::Offscreen;  // drawn, timed and captured, never shown
        } else if (Platform::HasDisplay()) {
            settings.mode = PlatformMode::Window;
        } else if (!options.screenshotPath.empty()) {
            settings.mode = PlatformMode::Offscreen;
        } else {
            std::fprintf(stderr, "zemba: no display found (DISPLAY and WAYLAND_DISPLAY are unset); running headless.\n");
        }
    }
    std::unique_ptr<Platform> platform;
    if (settings.mode != PlatformMode::Headless) {
        std::string error;
        platform = Platform::CreateSdl(settings, error);
        // Only a failed window with a screenshot to take earns a second try offscreen. Without a
        // screenshot there would be nothing to draw for, so the run drops to headless.
        if (!platform && settings.mode == PlatformMode::Window && !options.screenshotPath.empty()) {
            std::fprintf(stderr, "zemba: %s; drawing offscreen instead.\n", error.c_str());
            settings.mode = PlatformMode::Offscreen;
            platform = Platform::CreateSdl(settings, error);
        }
        if (!platform) {
            std::fprintf(stderr, "zemba: %s; running headless.\n", error.c_str());
            // Keeps the mode in step with what was really opened: the audio setup and the report's
            // platform name both read it later.
            settings.mode = PlatformMode::Headless;
        }
    }
    // Covers both a headless choice and a failed open, so the code below can use the platform
    // without a null test.
    if (!platform) platform = Platform::CreateNull(settings.width, settings.height);

    // Input first: the frame's finger list is up to date before any UI pointer event is heard.
    InputSystem input;
    world.AddSystem(&input);
    std::unique_ptr<Renderer> renderer = Renderer::Create(platform->hasGraphics() ? RendererBackend::Gl : RendererBackend::Null);
    world.AddSystem(renderer.get());
    // True only with a real window; offscreen and headless runs both pass false.
    AudioSystem audio(settings.mode == PlatformMode::Window);
    world.AddSystem(&audio);

    GameSetup setup;
    setup.dataDir = options.dataDir;
    setup.seed = options.seed;
    setup.car = options.car;
    std::string error;
    int firstScene = SetUpGame(setup, options.scene, error);
    // A negative index means setup failed and the error text says why; otherwise it is the build
    // index of the scene to load first.
    if (firstScene < 0) {
        std::fprintf(stderr, "zemba: %s\n%s\n", error.c_str(), Usage().c_str());
        return 2;
    }

    // Installed after the platform is open, so these handlers replace any set up before them.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    FrameTimer timer;
    RenderStats drawn;
    long long drawCallTotal = 0;
    // The callback holds references to locals of main, which is why they are declared out here:
    // they must outlive the report, and it then shows their values from the end of the run.
    RunReport::AddSection("performance", [&] {
        nlohmann::ordered_json j = timer.Report();
        j["platform"] = ModeName(settings.mode);
        j["screen"] = {Screen::width(), Screen::height()};
        // At least 1, so a run that ends before any frame is timed does not divide by zero.
        const int frames = std::max(1, timer.frames());
        j["drawCallsPerFrame"] = static_cast<double>(drawCallTotal) / frames;
        j["lastFrame"] = {{"drawCalls", drawn.drawCalls}, {"triangles", drawn.triangles}, {"meshDraws", drawn.meshDraws},
                          {"uiDraws", drawn.uiDraws}, {"shaderErrors", drawn.shaderErrors}};
        return j;
    });
    RunReport::AddSection("haptics", [] {
        return nlohmann::ordered_json{{"light", Haptics::Count(HapticImpact::Light)},
                                      {"medium", Haptics::Count(HapticImpact::Medium)},
                                      {"heavy", Haptics::Count(HapticImpact::Heavy)}};
    });

    world.LoadFirstScene(firstScene);
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    // A negative frame count runs until a quit or signal, and 0 skips the loop entirely.
    for (int frame = 0; !g_quit && (options.frames < 0 || frame < options.frames); ++frame) {
        platform->PumpEvents(input);
        // Tested straight after the events are pumped, so a closed window ends the run without
        // simulating another frame.
        if (platform->quitRequested()) break;
        platform->SetVSync(Application::vSyncCount());
        double dt = options.fixedDt;
        auto now = Clock::now();
        // A fixed step without graphics skips this wait and runs as fast as it can. The deadline
        // counts from the previous frame's start, so work is taken off the wait: 5 ms of work
        // leaves about 11.7 ms of sleep, and a frame that overran does not sleep at all.
        if (!platform->hasGraphics() && options.fixedDt <= 0.0) {
            // Nothing is presented, so no display paces the loop: hold real-time runs near 60 frames a second.
            std::this_thread::sleep_until(last + std::chrono::microseconds(16667));
            now = Clock::now();
        } else if (platform->hasGraphics() && Application::targetFrameRate() > 0 && Application::targetFrameRate() < 999) {
            // A frame-rate cap the game asked for (999 means as fast as possible).
            std::this_thread::sleep_until(last + std::chrono::microseconds(1000000 / Application::targetFrameRate()));
            // The clock is read again after a sleep so that the measured time includes the wait. A
            // cap of 30, for example, gives a deadline 33333 microseconds after the last frame
            // began.
            now = Clock::now();
        }
        const double real = std::chrono::duration<double>(now - last).count();
        last = now;
        // A positive fixed step is used as it stands. Otherwise the first frame takes 1/60 s,
        // because the time since the clock was first read is close to nothing, and later frames
        // take the measured time.
        if (dt <= 0.0) dt = frame == 0 ? 1.0 / 60.0 : real;
        // The measured time spans the previous pass of the loop, so frame 0 has none to add.
        if (frame > 0) timer.Add(real);
        // The request must come before the frame that is to be captured. With 60 frames it is made
        // at index 59; with a negative count it never matches, and the capture is made after the
        // loop.
        if (frame + 1 == options.frames && !options.screenshotPath.empty()) renderer->RequestCapture();
        world.Frame(dt);
        // Read after the frame so the totals include it; the report's last-frame figures come from
        // this copy.
        drawn = renderer->lastFrame();
        drawCallTotal += drawn.drawCalls;
        platform->Present();
    }
    // A run stopped early (a closed window, a signal) still shows its last frame.
    if (!options.screenshotPath.empty() && !renderer->hasCapture()) {
        renderer->RequestCapture();
        // A zero time step draws the scene once more without adding game time. This also serves a
        // run of 0 frames.
        world.Frame(0.0);
    }
    ShutDownGame();

    // Written before the screenshot, so a report that fails ends the run with no screenshot file.
    if (!options.reportPath.empty() && !WriteReport(options.reportPath, world, error)) {
        std::fprintf(stderr, "zemba: could not write the report to '%s': %s\n", options.reportPath.c_str(), error.c_str());
        return 1;
    }
    if (!options.screenshotPath.empty()) {
        std::string why;
        if (!renderer->WriteCapture(options.screenshotPath, why)) {
            std::fprintf(stderr, "zemba: no screenshot written to '%s': %s\n", options.screenshotPath.c_str(), why.c_str());
            return 1;
        }
        std::fprintf(stderr, "zemba: screenshot written to '%s'\n", options.screenshotPath.c_str());
    }
    return 0;
}
