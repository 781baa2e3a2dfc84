// The SDL back end as the machine speaks to it: a window that loses the focus or is minimised, and a
// phone app sent to the background, pause the current world, each until it comes back, and the game
// runs again only once all of them have.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Platform.h"

namespace zemba {
namespace {

class SdlPlatformTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        PlatformSettings s;
        s.mode = PlatformMode::Offscreen;
        s.width = 64;
        s.height = 64;
        std::string error;
        platform = Platform::CreateSdl(s, error).release();
        if (!platform) skipReason = error;
    }
    static void TearDownTestSuite() {
        delete platform;
        platform = nullptr;
    }
    void SetUp() override {
        if (!platform) GTEST_SKIP() << "no SDL video: " << skipReason;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    static void Window(std::uint8_t event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static void App(std::uint32_t type) {
        SDL_Event e{};
        e.type = type;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static inline Platform* platform = nullptr;
    static inline std::string skipReason;
    World world;
    InputSystem input;
};

TEST_F(SdlPlatformTest, TheWindowAndTheAppPauseTheWorldUntilEachComesBack) {
    std::vector<bool> heard;
    world.ApplicationPauseEvent.Add([&](bool paused) { heard.push_back(paused); });
    struct Step {
        void (*push)();
        bool applicationPaused;
    };
    const std::vector<Step> steps{
        {[] { Window(SDL_WINDOWEVENT_FOCUS_LOST); }, true},
        {[] { Window(SDL_WINDOWEVENT_MINIMIZED); }, true},
        {[] { Window(SDL_WINDOWEVENT_FOCUS_GAINED); }, true},  // the taskbar took the click, the window is still down
        {[] { Window(SDL_WINDOWEVENT_RESTORED); }, false},
        {[] { App(SDL_APP_WILLENTERBACKGROUND); }, true},
        {[] { App(SDL_APP_DIDENTERFOREGROUND); }, false},
        {[] { Window(SDL_WINDOWEVENT_MINIMIZED); }, true},
        {[] { Window(SDL_WINDOWEVENT_MAXIMIZED); }, false},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].push();
        platform->PumpEvents(input);
        EXPECT_EQ(world.isApplicationPaused(), steps[i].applicationPaused) << "step " << i;
    }
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_FALSE(world.isPaused());
}

}  // namespace
}  // namespace zemba
