// The game executable: reads the command line, sets up the world and the scenes, and runs frames.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameScenes.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/core/World.h"

namespace {

std::atomic<bool> g_quit{false};
void OnSignal(int) { g_quit = true; }

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return (x && *x) || (wl && *wl) || (driver && std::string(driver) == "offscreen");
}

bool WriteReport(const std::string& path, const zemba::World& world) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << zemba::RunReport::Build(world).dump(2) << '\n';
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zemba;
    ParseResult parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "zemba: %s\n%s\n", parsed.error.c_str(), Usage().c_str());
        return 2;
    }
    const Options& options = parsed.options;
    if (options.help) {
        std::printf("%s\n", Usage().c_str());
        return 0;
    }

    bool headless = options.headless;
    if (!headless) {
        if (!HasDisplay())
            std::fprintf(stderr, "zemba: no display found (DISPLAY and WAYLAND_DISPLAY are unset); running headless.\n");
        else
            std::fprintf(stderr, "zemba: this build has no window back end yet; running headless.\n");
        headless = true;
    }

    World world;
    GameSetup setup;
    setup.dataDir = options.dataDir;
    setup.seed = options.seed;
    std::string error;
    int firstScene = SetUpGame(setup, options.scene, error);
    if (firstScene < 0) {
        std::fprintf(stderr, "zemba: %s\n%s\n", error.c_str(), Usage().c_str());
        return 2;
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    world.LoadFirstScene(firstScene);
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    for (int frame = 0; !g_quit && (options.frames < 0 || frame < options.frames); ++frame) {
        double dt = options.fixedDt;
        if (dt <= 0.0) {
            // The null back end has no display to pace it: hold real-time runs near 60 frames a second.
            auto target = last + std::chrono::microseconds(16667);
            std::this_thread::sleep_until(target);
            auto now = Clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
        }
        world.Frame(dt);
    }
    ShutDownGame();

    if (!options.reportPath.empty() && !WriteReport(options.reportPath, world)) {
        std::fprintf(stderr, "zemba: could not write the report to '%s'\n", options.reportPath.c_str());
        return 1;
    }
    if (!options.screenshotPath.empty()) {
        std::fprintf(stderr, "zemba: no screenshot written to '%s': this build has no renderer yet\n",
                     options.screenshotPath.c_str());
        return 1;
    }
    return 0;
}
