#include "app/GameRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/BuildVersion.h"
#include "app/FrameTimer.h"
#include "app/StartupTimer.h"
#include "app/GameScenes.h"
#include "app/Replay.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/haptics/Haptics.h"
#include "engine/input/InputSystem.h"
#include "engine/jobs/Jobs.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/storage/File.h"
#include "game/autopilot/Autopilot.h"
#include "game/garage/GarageReport.h"
#include "game/sim/StateHash.h"

namespace zemba {
namespace {

std::atomic<bool> g_quit{false};
void OnSignal(int) { g_quit = true; }

constexpr int FIRST_ARENA_INDEX = 2;  // 0 the entry scene, 1 the garage

const char* ModeName(PlatformMode m) {
    switch (m) {
        case PlatformMode::Window: return "window";
        case PlatformMode::Offscreen: return "offscreen";
        case PlatformMode::Headless: return "headless";
    }
    return "headless";
}

// Feeds a replay's fingers to the input system. Positions are the recording screen's pixels; on a
// screen of another size (a window the desktop sized differently) they are scaled to it, and the run
// may then part from the recording, which the log says once.
class ReplayFeed {
public:
    explicit ReplayFeed(const Replay& r) : replay(r) { scaled.reserve(InputSystem::QUEUE_CAPACITY); }

    void Feed(int frame, InputSystem& input) {
        const std::span<const InputSystem::FingerEvent> events = replay.EventsOf(frame);
        const int w = Screen::width(), h = Screen::height();
        if (w == replay.header.screenWidth && h == replay.header.screenHeight) {
            input.Play(events);
            return;
        }
        if (!warned)
            Debug::LogWarning("Replay: recorded on a " + std::to_string(replay.header.screenWidth) + "x" +
                              std::to_string(replay.header.screenHeight) + " screen, playing on " + std::to_string(w) + "x" +
                              std::to_string(h) + ": touches are scaled and the run may part from the recording");
        warned = true;
        const glm::vec2 scale{static_cast<float>(w) / static_cast<float>(replay.header.screenWidth),
                              static_cast<float>(h) / static_cast<float>(replay.header.screenHeight)};
        scaled.assign(events.begin(), events.end());
        for (InputSystem::FingerEvent& e : scaled) e.position *= scale;
        input.Play(scaled);
    }

private:
    const Replay& replay;
    std::vector<InputSystem::FingerEvent> scaled;
    bool warned = false;
};

}  // namespace

int RunGame(const Options& given, const RunHooks& hooks) {
    // A replay brings the seed, the frame step and the scene it was recorded with, unless the command
    // line names its own; it runs as many frames as it holds (--frames may cut it short).
    Options options = given;
    std::unique_ptr<Replay> replay;
    if (!options.replayPath.empty()) {
        replay = std::make_unique<Replay>();
        std::string error;
        if (!Replay::Load(options.replayPath, *replay, error)) {
            std::fprintf(stderr, "zemba: %s\n", error.c_str());
            return 2;
        }
        if (options.fixedDt <= 0.0) options.fixedDt = replay->header.fixedDt;
        if (options.scene.empty()) options.scene = std::to_string(replay->header.scene);
        const int recorded = static_cast<int>(replay->frames.size());
        options.frames = options.frames < 0 ? recorded : std::min(options.frames, recorded);
    }
    if (options.workers > 0) Jobs::SetWorkerCount(options.workers);

    World world;

    // A window with a display; offscreen GL for a screenshot without one; otherwise headless.
    PlatformSettings settings;
    settings.mode = PlatformMode::Headless;
    if (replay) {
        settings.width = replay->header.screenWidth;
        settings.height = replay->header.screenHeight;
    }
    const char* driver = std::getenv("SDL_VIDEODRIVER");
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
        if (!platform && settings.mode == PlatformMode::Window && !options.screenshotPath.empty()) {
            std::fprintf(stderr, "zemba: %s; drawing offscreen instead.\n", error.c_str());
            settings.mode = PlatformMode::Offscreen;
            platform = Platform::CreateSdl(settings, error);
        }
        if (!platform) {
            std::fprintf(stderr, "zemba: %s; running headless.\n", error.c_str());
            settings.mode = PlatformMode::Headless;
        }
    }
    if (!platform) platform = Platform::CreateNull(settings.width, settings.height);

    // Input first: the frame's finger list is up to date before any UI pointer event is heard.
    InputSystem input;
    input.SetPlayback(replay != nullptr);
    world.AddSystem(&input);
    std::unique_ptr<Renderer> renderer = Renderer::Create(platform->hasGraphics() ? RendererBackend::Gl : RendererBackend::Null);
    world.AddSystem(renderer.get());
    AudioSystem audio(settings.mode == PlatformMode::Window);
    world.AddSystem(&audio);

    GameSetup setup;
    setup.dataDir = options.dataDir;
    setup.car = options.car;
    if (given.seed) setup.seed = *given.seed;
    else if (replay) setup.seed = replay->header.seed;
    std::string error;
    const int firstScene = SetUpGame(setup, options.scene, error);
    if (firstScene < 0) {
        std::fprintf(stderr, "zemba: %s\n%s\n", error.c_str(), Usage().c_str());
        return 2;
    }

    StateHash& stateHash = StateHash::Install();
    if (options.hashEvery > 0) {
        // Room for every sample of a run whose length is known; an endless one grows its list now and then.
        const double steps = options.frames > 0 && options.fixedDt > 0.0 ? options.frames * options.fixedDt / Time::FIXED_DELTA_TIME : 0.0;
        stateHash.KeepEvery(options.hashEvery, static_cast<std::size_t>(steps / options.hashEvery) + 64);
    }

    ReplayWriter recording;
    if (!options.recordPath.empty()) {
        ReplayHeader header;
        header.build = BuildVersion();
        header.seed = setup.seedUsed;
        header.fixedDt = options.fixedDt;
        header.scene = firstScene;
        header.screenWidth = Screen::width();
        header.screenHeight = Screen::height();
        if (!recording.Open(options.recordPath, header, error)) {
            std::fprintf(stderr, "zemba: could not write the recording to '%s': %s\n", options.recordPath.c_str(), error.c_str());
            ShutDownGame();
            return 1;
        }
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    using Clock = std::chrono::steady_clock;
    FrameTimer timer;
    RenderStats drawn;
    long long drawCallTotal = 0;
    double loopSeconds = 0.0;
    int played = 0;
    RunReport::AddSection("performance", [&] {
        nlohmann::ordered_json j = timer.Report();
        j["platform"] = ModeName(settings.mode);
        j["screen"] = {Screen::width(), Screen::height()};
        const int frames = std::max(1, timer.frames());
        j["drawCallsPerFrame"] = static_cast<double>(drawCallTotal) / frames;
        j["lastFrame"] = {{"drawCalls", drawn.drawCalls}, {"triangles", drawn.triangles}, {"meshDraws", drawn.meshDraws},
                          {"uiDraws", drawn.uiDraws}, {"shaderErrors", drawn.shaderErrors}};
        return j;
    });
    GarageReport::ClearVisits();
    StartupTimer startup;
    RunReport::AddSection("startup", [&] { return startup.Report(); });
    RunReport::AddSection("haptics", [] {
        return nlohmann::ordered_json{{"light", Haptics::Count(HapticImpact::Light)},
                                      {"medium", Haptics::Count(HapticImpact::Medium)},
                                      {"heavy", Haptics::Count(HapticImpact::Heavy)}};
    });
    RunReport::AddSection("stateHash", [&] { return nlohmann::ordered_json(StateHash::ToHex(stateHash.value())); });
    if (options.hashEvery > 0)
        RunReport::AddSection("stateHashes", [&] {
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (const StateHash::Sample& s : stateHash.samples())
                list.push_back({{"step", s.step}, {"hash", StateHash::ToHex(s.hash)}});
            return list;
        });
    RunReport::AddSection("simulation", [&] {
        const double simulated = world.clock.time;
        nlohmann::ordered_json j;
        j["simulatedSeconds"] = simulated;
        j["fixedSteps"] = stateHash.steps();
        j["wallSeconds"] = loopSeconds;
        j["simulatedPerWallSecond"] = loopSeconds > 0.0 ? nlohmann::ordered_json(simulated / loopSeconds) : nlohmann::ordered_json();
        j["workers"] = Jobs::WorkerCount();
        j["build"] = BuildVersion();
        return j;
    });
    // The recording's hash is the one to match only when all of it was played as recorded.
    const auto playedAsRecorded = [&] {
        return replay && played == static_cast<int>(replay->frames.size()) && !given.seed && given.fixedDt <= 0.0 &&
               given.scene.empty();
    };
    if (replay)
        RunReport::AddSection("replay", [&] {
            nlohmann::ordered_json j;
            j["file"] = options.replayPath;
            j["frames"] = replay->frames.size();
            j["playedFrames"] = played;
            j["recordedStateHash"] = replay->stateHash;
            j["matches"] = playedAsRecorded() ? nlohmann::ordered_json(StateHash::ToHex(stateHash.value()) == replay->stateHash)
                                      : nlohmann::ordered_json();
            return j;
        });

    // A replay's recorded fingers are the autopilot's own: it joins no replay, not even in a scene that
    // always has one, so a replay shows that everything it did went through fingers. A run that starts
    // past the garage (an arena, a fight scene) is over once the autopilot has nothing left to do there.
    const bool endsByItself = firstScene >= FIRST_ARENA_INDEX;
    Autopilot::SetReplaying(replay != nullptr);
    if (options.autopilot) Autopilot::Ensure({setup.seedUsed, endsByItself});

    std::optional<ReplayFeed> feed;
    if (replay) feed.emplace(*replay);
    world.LoadFirstScene(firstScene);
    const auto loopStart = Clock::now();
    auto last = loopStart;
    for (int frame = 0; !g_quit && (options.frames < 0 || frame < options.frames); ++frame) {
        platform->PumpEvents(input);
        if (platform->quitRequested()) break;
        if (hooks.afterPump) hooks.afterPump(frame, input);
        if (feed) feed->Feed(frame, input);
        platform->SetVSync(Application::vSyncCount());
        double dt = options.fixedDt;
        auto now = Clock::now();
        if (!platform->hasGraphics() && options.fixedDt <= 0.0 && !replay) {
            // Nothing is presented, so no display paces the loop: hold real-time runs near 60 frames a second.
            std::this_thread::sleep_until(last + std::chrono::microseconds(16667));
            now = Clock::now();
        } else if (platform->hasGraphics() && Application::targetFrameRate() > 0 && Application::targetFrameRate() < 999) {
            // A frame-rate cap the game asked for (999 means as fast as possible).
            std::this_thread::sleep_until(last + std::chrono::microseconds(1000000 / Application::targetFrameRate()));
            now = Clock::now();
        }
        const double real = std::chrono::duration<double>(now - last).count();
        last = now;
        if (dt <= 0.0) dt = replay ? replay->frames[static_cast<std::size_t>(frame)].dt : frame == 0 ? 1.0 / 60.0 : real;
        if (frame > 0) timer.Add(real);
        if (frame + 1 == options.frames && !options.screenshotPath.empty()) renderer->RequestCapture();
        world.Frame(dt);
        startup.AfterFrame();
        recording.WriteFrame(dt, input.AppliedEvents());
        played = frame + 1;
        drawn = renderer->lastFrame();
        drawCallTotal += drawn.drawCalls;
        platform->Present();
        if (options.autopilot && !replay && endsByItself && Autopilot::instance() && Autopilot::instance()->runGoalReached()) break;
    }
    loopSeconds = std::chrono::duration<double>(Clock::now() - loopStart).count();
    if (playedAsRecorded() && StateHash::ToHex(stateHash.value()) != replay->stateHash)
        Debug::LogWarning("Replay: the state hash " + StateHash::ToHex(stateHash.value()) + " differs from the recording's " +
                          replay->stateHash + ": this run parted from it");
    // A run stopped early (a closed window, a signal) still shows its last frame.
    if (!options.screenshotPath.empty() && !renderer->hasCapture()) {
        renderer->RequestCapture();
        world.Frame(0.0);
    }
    ShutDownGame();

    int exitCode = 0;
    if (!recording.Close(stateHash.value(), error)) {
        std::fprintf(stderr, "zemba: could not write the recording to '%s': %s\n", options.recordPath.c_str(), error.c_str());
        exitCode = 1;
    }
    if (exitCode == 0 && !options.reportPath.empty() &&
        !File::WriteAllBytes(options.reportPath, RunReport::Build(world).dump(2) + '\n', &error)) {
        std::fprintf(stderr, "zemba: could not write the report to '%s': %s\n", options.reportPath.c_str(), error.c_str());
        exitCode = 1;
    }
    if (exitCode == 0 && !options.screenshotPath.empty()) {
        std::string why;
        if (!renderer->WriteCapture(options.screenshotPath, why)) {
            std::fprintf(stderr, "zemba: no screenshot written to '%s': %s\n", options.screenshotPath.c_str(), why.c_str());
            exitCode = 1;
        } else {
            std::fprintf(stderr, "zemba: screenshot written to '%s'\n", options.screenshotPath.c_str());
        }
    }
    // The sections read this run's locals.
    RunReport::ClearSections();
    return exitCode;
}

}  // namespace zemba
