// The desktop's ad provider: fixed answers three frames later without a screen; with the stand-in
// screen, an interstitial may be closed at once and a rewarded ad pays only when watched to the end
// (the countdown runs on real time, so also while the game is frozen). The screen is UI data: here it
// is tapped through the UI event system with no renderer.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UiEventSystem.h"
#include "game/monetization/AdTestIntegration.h"
#include "game/monetization/AdsManager.h"
#include "tests/game/monetization/MonetizationFixture.h"

namespace zemba {
namespace {

using Lines = std::vector<std::string>;

// Tests build the scene through Make, ask for ads through Request and read the answers from got,
// in the order they arrived. The provider and screen pointers refer to components in the world,
// and screen stays null when Make is called without one.
class AdTestIntegrationTest : public test::MonetizationFixture {
protected:
    AdTestIntegrationTest() {
        world.AddSystem(&input);
        Screen::SetSize(1280, 720);
        GameObject::Create("EventSystem")->AddComponent<UiEventSystem>();
    }
    ~AdTestIntegrationTest() override {
        // The input system is a member of this class, so it is destroyed before the base fixture.
        // It has to be taken out of the world first, or the world would be left pointing at a dead
        // object.
        world.RemoveSystem(&input);
        // The time scale is global and the viewer test ends with it at 0, which would freeze the
        // tests that follow.
        Time::SetTimeScale(1.0f);
    }
    void Make(bool withScreen) {
        CreationBatch batch;
        GameObject* go = GameObject::Create("AdsManager");
        provider = go->AddComponent<AdTestIntegration>();
        // The two results differ on purpose: without a screen they tell the ad types apart. With a
        // screen the interstitial still succeeds, which shows that the viewer's action decides and
        // not this value.
        provider->interstitialResult = AdResult::Fail;
        provider->rewardedResult = AdResult::Success;
        if (withScreen) {
            screen = StandInAdScreen::Build(go->transform());
            screen->rewardedSeconds = 10.0f;
            screen->interstitialSeconds = 5.0f;
            provider->screen = screen;
        }
        go->AddComponent<AdsManager>()->minimumInterstitialDelay = 0.0f;
    }
    void Request(AdType type) {
        AdsManager::ShowAd(type, [this](AdResult r) { got.push_back(std::string(ToString(r))); });
    }
    // A finger down and up on the close button, as a player taps it.
    void TapClose() {
        // Corners 0 and 2 lie diagonally opposite, so their average is the centre. A failed
        // assertion here leaves only this helper, and the calling test runs on.
        std::array<glm::vec2, 4> corners{};
        ASSERT_TRUE(RectTransform::Require(screen->closeButton->gameObject()).GetScreenCorners(corners));
        const glm::vec2 centre = (corners[0] + corners[2]) * 0.5f;
        input.FingerDown(1, centre);
        Frames(1);
        input.FingerUp(1, centre);
        Frames(1);
    }
    // The trailing "Ad " in the prefix keeps the banner lines out.
    Lines AdsLines() const { return LogLines("AdsIntegration | Ad "); }

    InputSystem input;
    AdTestIntegration* provider = nullptr;
    StandInAdScreen* screen = nullptr;
    Lines got;
};

TEST_F(AdTestIntegrationTest, WithoutAScreenTheAuthoredResultComesThreeFramesLater) {
    Make(false);
    Request(AdType::Interstitial);
    Request(AdType::Rewarded);
    int announcedAfter = 0;
    provider->AdFinishedEvent_ThreadUnsafe.Add([&](AdType, AdResult) {
        // Zero stands for "not announced yet", so the second announcement does not overwrite the
        // frame noted for the first.
        if (!announcedAfter) announcedAfter = static_cast<int>(Time::frameCount());
    });
    Frames(3);
    EXPECT_EQ(announcedAfter, 3);
    // Announcing and handling are separate steps: the log below has both "finished" lines before
    // the first "handled" line. The callers' answers are therefore checked one frame later.
    Frames(1);
    EXPECT_EQ(got, (Lines{"Fail", "Success"}));
    EXPECT_EQ(AdsLines(), (Lines{"AdsIntegration | Ad request received: Interstitial",
                                 "AdsIntegration | Ad request received: Rewarded",
                                 "AdsIntegration | Ad finished with result: Interstitial | Fail",
                                 "AdsIntegration | Ad finished with result: Rewarded | Success",
                                 "AdsIntegration | Ad result handled: Interstitial, Fail",
                                 "AdsIntegration | Ad result handled: Rewarded, Success"}));
}

TEST_F(AdTestIntegrationTest, TheBannerCallIsOnlyLogged) {
    Make(false);
    AdsManager::SetBanner(true);
    AdsManager::SetBanner(false);
    EXPECT_EQ(LogLines("AdsIntegration | banner"),
              (Lines{"AdsIntegration | banner is set as: True", "AdsIntegration | banner is set as: False"}));
}

// What the viewer does, and what the caller is told.
TEST_F(AdTestIntegrationTest, TheViewerDecidesARewardedAdByWatchingItToTheEnd) {
    enum class Viewer { TapsCloseAtOnce, TapsCloseHalfWay, WatchesToTheEnd, ScriptedToTheEnd };
    struct Case {
        AdType type;
        Viewer viewer;
        float timeScale;
        const char* expected;
    };
    const Case cases[] = {
        {AdType::Interstitial, Viewer::TapsCloseAtOnce, 1.0f, "Success"},
        {AdType::Interstitial, Viewer::WatchesToTheEnd, 1.0f, "Success"},
        {AdType::Rewarded, Viewer::TapsCloseAtOnce, 1.0f, "Fail"},
        {AdType::Rewarded, Viewer::TapsCloseHalfWay, 1.0f, "Fail"},
        {AdType::Rewarded, Viewer::WatchesToTheEnd, 1.0f, "Success"},
        {AdType::Rewarded, Viewer::WatchesToTheEnd, 0.0f, "Success"},  // the respawn offer freezes the game
        {AdType::Rewarded, Viewer::ScriptedToTheEnd, 0.0f, "Success"},
    };
    // All the cases share one screen, so each also shows that it can be opened again after the
    // previous ad was closed.
    Make(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ToString(c.type)) + " viewer " + std::to_string(static_cast<int>(c.viewer)) +
                     " scale " + std::to_string(c.timeScale));
        got.clear();
        Time::SetTimeScale(c.timeScale);
        Request(c.type);
        Frames(1);
        ASSERT_TRUE(screen->IsShowing());
        EXPECT_TRUE(screen->gameObject().activeInHierarchy());
        switch (c.viewer) {
            case Viewer::TapsCloseAtOnce: TapClose(); break;
            case Viewer::TapsCloseHalfWay:
                // 300 frames are 5 s, half of the rewarded ad's 10 s.
                Frames(300);
                TapClose();
                break;
            // The full lengths are 10 s = 600 frames and 5 s = 300 frames. The 5 extra frames keep
            // rounding in the summed time from leaving the ad a moment short of its end.
            case Viewer::WatchesToTheEnd: Frames(c.type == AdType::Rewarded ? 605 : 305); break;
            case Viewer::ScriptedToTheEnd: screen->FinishNow(); break;
        }
        // One more frame lets the result reach the caller after the screen has gone.
        Frames(1);
        EXPECT_FALSE(screen->IsShowing());
        EXPECT_FALSE(screen->gameObject().activeInHierarchy());
        EXPECT_EQ(got, Lines{c.expected});
    }
}

TEST_F(AdTestIntegrationTest, TheCountdownShowsWholeSecondsLeft) {
    Make(true);
    Request(AdType::Rewarded);
    // No frame has run yet, so the screen must open with its labels filled in during the request
    // itself.
    EXPECT_EQ(screen->countdownLabel->text(), "Reward in 10 s");
    EXPECT_EQ(screen->closeLabel->text(), "SKIP (NO REWARD)");
    Frames(150);
    // 150 frames are 2.5 s, which leaves 7.5 s. The label rounds up, so it reads 8.
    EXPECT_EQ(screen->countdownLabel->text(), "Reward in 8 s");
    EXPECT_NEAR(screen->SecondsLeft(), 7.5f, 1e-3f);
}

TEST_F(AdTestIntegrationTest, AnAdAskedForWhileAnotherShowsFailsAndTheFirstRunsOn) {
    Make(true);
    Request(AdType::Rewarded);
    Request(AdType::Interstitial);
    Frames(1);
    // The refusal reaches its own caller at once, while the rewarded ad keeps its screen and gives
    // its answer later. That is why "Fail" comes first in the list.
    EXPECT_EQ(got, Lines{"Fail"});
    EXPECT_TRUE(screen->IsShowing());
    EXPECT_EQ(screen->ShowingType(), AdType::Rewarded);
    screen->FinishNow();
    Frames(1);
    EXPECT_EQ(got, (Lines{"Fail", "Success"}));
}

}  // namespace
}  // namespace zemba
