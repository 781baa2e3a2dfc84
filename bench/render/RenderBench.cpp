// The renderer on the software rasteriser, offscreen at 1280 x 720: one whole frame of the sandbox
// (simulation, the voxel bodies, toon and outline passes, sky, the cavity pass, the UI), waited on
// until the GPU is done; and the UI geometry of the UI test scene on its own.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/GameScenes.h"
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiDrawList.h"

namespace zemba {
namespace {

// A whole game on an offscreen GL surface, set up with a fixed seed so runs are comparable. If the
// surface cannot be opened, the renderer stays null and the error holds the reason, so callers
// test the renderer before using it.
struct OffscreenGame {
    explicit OffscreenGame(const std::string& scene) {
        PlatformSettings s;
        s.mode = PlatformMode::Offscreen;
        s.width = 1280;
        s.height = 720;
        s.vSyncCount = 0;
        std::string error;
        platform = Platform::CreateSdl(s, error);
        if (!platform) {
            this->error = error;
            return;
        }
        Screen::SetSize(1280, 720);
        world.AddSystem(&input);
        renderer = Renderer::Create(RendererBackend::Gl);
        world.AddSystem(renderer.get());
        GameSetup setup;
        setup.seed = 1;
        const int index = SetUpGame(setup, scene, this->error);
        if (index < 0) return;
        world.LoadFirstScene(index);
        // Half a second of game time is run before any timing, which keeps first-use costs out of
        // the results. The wait that follows stops leftover GPU work from being charged to the
        // first timed frame.
        for (int i = 0; i < 30; ++i) world.Frame(1.0 / 60.0);
        renderer->Finish();
    }
    ~OffscreenGame() {
        // The world holds a plain pointer to the renderer, so it is taken out before the renderer
        // is destroyed. The renderer goes while the platform that carries its GL context is still
        // alive.
        if (renderer) world.RemoveSystem(renderer.get());
        renderer.reset();
        ShutDownGame();
    }
    World world;
    InputSystem input;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Renderer> renderer;
    std::string error;
};

void BM_RenderSandboxFrame(benchmark::State& state) {
    OffscreenGame game("sandbox-demo");
    if (!game.renderer) {
        state.SkipWithError(("no offscreen GL context: " + game.error).c_str());
        return;
    }
    for (auto _ : state) {
        game.world.Frame(1.0 / 60.0);
        // Without this wait the loop would time only the handing over of GL commands, not the
        // drawing.
        game.renderer->Finish();
    }
    // These counters describe the last frame alone, not an average.
    const RenderStats& s = game.renderer->lastFrame();
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["meshDraws"] = s.meshDraws;
    state.counters["triangles"] = s.triangles;
    state.counters["uiDraws"] = s.uiDraws;
    // A rate counter is divided by the elapsed time: 300 frames in 3 seconds reads as 100.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderSandboxFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Needs no platform or renderer. The world is stepped once and then left still, so each iteration
// builds from the same UI state into the same list.
void BM_UiDrawListBuild(benchmark::State& state) {
    World world;
    GameSetup setup;
    setup.seed = 1;
    std::string error;
    const int index = SetUpGame(setup, "ui-test", error);
    world.LoadFirstScene(index);
    world.Frame(1.0 / 60.0);
    UiDrawList list;
    for (auto _ : state) {
        list.Build(0.0f);
        // Keeps the compiler from dropping a result that nothing else in the loop reads.
        benchmark::DoNotOptimize(list.vertices().data());
    }
    state.counters["vertices"] = static_cast<double>(list.vertices().size());
    state.counters["batches"] = static_cast<double>(list.batches().size());
    ShutDownGame();
}
BENCHMARK(BM_UiDrawListBuild)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zemba
