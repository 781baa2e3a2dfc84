// The results screen: the payout drawn in [x, y) and saved one frame after the level ends, the claim
// that doubles it for a rewarded ad, a defeat's payout or retry, and the buttons that leave the arena.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/random/Random.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "game/battle/ArenaInitializer.h"
#include "game/battle/BattleFlowUi.h"
#include "game/battle/BattleResultsManager.h"
#include "game/battle/BattleCounter.h"
#include "tests/game/battle/BattleFlowFixture.h"

namespace zemba {
namespace {

using Events = std::vector<std::string>;
// Ends a level in a small arena scene with a win or a defeat, lets frames or real seconds pass,
// then reads the saved file, the gain line and the button scales. Each scene test calls Build
// first, because the scene callback creates the objects the test then uses. The waits matter,
// since the save, the banner, the gain line and the buttons come one after another. The payout
// draw is tested apart, without a scene.
constexpr int ARENA_INDEX = 2;

TEST(BattlePayout, IsAnIntegerFromTheBottomUpToButNotIncludingTheTop) {
    // A fixed seed makes the draws the same on every run.
    Random::InitState(11);
    // {100, 200} must reach 100 and 199 but not 200. The empty range {50, 50} and the reversed
    // {70, 60} give their x, 50 and 70.
    const struct {
        glm::ivec2 limits;
        int lowest, highest;
    } cases[] = {{{100, 200}, 100, 199}, {{50, 50}, 50, 50}, {{0, 1}, 0, 0}, {{70, 60}, 70, 70}};
    for (const auto& c : cases) {
        std::set<int> drawn;
        // With 100 equally likely values, the chance that 3000 draws miss a given end is
        // 0.99^3000, about 1 in 10^13. The set is sorted, so its first and last elements are the
        // lowest and highest draw.
        for (int i = 0; i < 3000; ++i) drawn.insert(BattleResultsManager::DrawPayout(PayoutConfig{c.limits}));
        EXPECT_EQ(*drawn.begin(), c.lowest) << c.limits.x << ".." << c.limits.y;
        EXPECT_EQ(*drawn.rbegin(), c.highest) << c.limits.x << ".." << c.limits.y;
    }
}

// An arena scene, registered at build index 2 and loaded (so the retry can reload it), with the
// results screen, an ads manager whose ads answer as the test says, and a running level whose payouts
// the test chooses.
class BattleResults : public test::BattleFlowFixture {
public:
    // Limits one apart make the random payout certain: {120, 121} can only give 120.
    void Build(bool showRetryOnFail, glm::ivec2 win, glm::ivec2 lose) {
        SceneManager::Register(1, "Garage", [] {});
        // The callback runs again on a retry, after Build has returned, so it holds copies of the
        // limits and the retry flag.
        SceneManager::Register(ARENA_INDEX, "Arena", [=, this] {
            game = GameObject::Create("GameManager")->AddComponent<GameManager>();
            canvas = UiBuilder::ScreenCanvas("BattleCanvas", 10);
            // Ads fail unless a test changes the answer, so a claim succeeds only where the test
            // asks for it.
            ads = InstallAds(AdResult::Fail);
            arena = GameObject::Create("Arena")->AddComponent<ArenaInitializer>();
            arena->SetEnabled(false);  // holds the battle's configuration; no cars in these tests
            arena->config.levelData.winPayout.limits = win;
            arena->config.levelData.losePayout.limits = lose;
            results = BattleFlowUi::ResultsScreen(canvas->transform(), showRetryOnFail);
        });
        world.LoadFirstScene(ARENA_INDEX);  // in place of the fixture's own objects
        Frames(1);
        game->StartGame();
    }
    std::string ResultFile() const { return test::ReadBytes(folder / "lastLevelResult.zemba"); }
    // Buttons appear by growing, so a scale of 0 means not shown yet and 1 means fully shown.
    float Scale(const Ref<RectTransform>& rect) const { return rect->transform().localScale().x; }
    Button* ButtonOf(const Ref<RectTransform>& rect) const { return rect->GetComponent<Button>(); }
    std::string Gain() const { return results->totalGain->text(); }

    // Set by the scene callback: null before Build, and pointing at new objects after a reload.
    ArenaInitializer* arena = nullptr;
    BattleResultsManager* results = nullptr;
    test::AnsweringAdProvider* ads = nullptr;
};

TEST_F(BattleResults, AWinIsSavedOneFrameAfterTheEndThenShownWithItsButtons) {
    Build(false, {120, 121}, {10, 11});
    EXPECT_FALSE(results->parentCanvas->activeSelf());
    game->EndGame(true);
    EXPECT_EQ(ResultFile(), "<absent>");
    Frames(1);
    EXPECT_EQ(ResultFile(), R"({"data":{"isSuccessful":true,"currencyGain":120}})");
    EXPECT_FALSE(results->parentCanvas->activeSelf()) << "saved before the screen shows anything";

    // Counted from the saving frame, the banner is up by 0.55 s, the gain line by 1.05 s with the
    // home button still at 0, and the buttons by 1.85 s.
    RealSeconds(0.55);
    EXPECT_TRUE(results->parentCanvas->activeSelf());
    EXPECT_TRUE(results->winText->activeSelf());
    EXPECT_FALSE(results->loseText->activeSelf());
    EXPECT_EQ(Gain(), "") << "the line comes after the banner";
    RealSeconds(0.5);
    EXPECT_EQ(Gain(), "- Performance Bonus -\n\n<color=white>120</color> <sprite index=0>");
    EXPECT_EQ(Scale(results->homeButtonRect), 0.0f);
    RealSeconds(0.8);
    EXPECT_FLOAT_EQ(Scale(results->homeButtonRect), 1.0f);
    EXPECT_GT(Scale(results->claimButtonRect), 0.8f) << "popped, then pulsing";
    EXPECT_EQ(Scale(results->retryButtonRect), 0.0f);
}

TEST_F(BattleResults, ASuccessfulClaimDoublesTheSavedGainOnceAndAFailedOneChangesNothing) {
    // This count comes back as the last part of the analytics events below.
    Prefs::SetInt(BattleCounter::KEY, 2);
    Build(false, {120, 121}, {10, 11});
    game->EndGame(true);
    // Past the 1.85 s by which the win test finds the buttons shown.
    RealSeconds(2.0);
    Button* claim = ButtonOf(results->claimButtonRect);

    claim->onClick.Invoke();
    Frames(1);
    EXPECT_EQ(ResultFile(), R"({"data":{"isSuccessful":true,"currencyGain":120}})");
    EXPECT_TRUE(results->claimButtonRect->gameObject().activeSelf()) << "the button stays for another try";

    ads->answer = AdResult::Success;
    claim->onClick.Invoke();
    Frames(1);
    EXPECT_EQ(ResultFile(), R"({"data":{"isSuccessful":true,"currencyGain":240}})");
    EXPECT_EQ(Gain(), "<wave>- Performance Bonus -\n\n<color=green>240</color> <sprite index=0></wave>");
    EXPECT_FALSE(results->claimButtonRect->gameObject().activeSelf());
    // The failed attempt is reported as well as the successful one.
    EXPECT_EQ(AnalyticsEvents("doubleCurrencyClaimed:"),
              (Events{"doubleCurrencyClaimed:Fail:2", "doubleCurrencyClaimed:Success:2"}));

    // Called directly because the button is now inactive. The ad would still succeed, so doubling
    // again would give 480.
    results->OnTapClaim();
    Frames(1);
    EXPECT_EQ(ResultFile(), R"({"data":{"isSuccessful":true,"currencyGain":240}})") << "a claim succeeds once";
}

TEST_F(BattleResults, ADefeatWithoutRetryPaysFromTheLosingRangeWithTheDefeatBanner) {
    // The two ranges are far apart, so a saved 15 can only come from the losing one.
    Build(false, {120, 121}, {15, 16});
    game->EndGame(false);
    RealSeconds(2.0);
    EXPECT_EQ(ResultFile(), R"({"data":{"isSuccessful":false,"currencyGain":15}})");
    EXPECT_TRUE(results->loseText->activeSelf());
    EXPECT_FALSE(results->winText->activeSelf());
    EXPECT_EQ(Gain(), "- Performance Bonus -\n\n<color=white>15</color> <sprite index=0>");
    EXPECT_FLOAT_EQ(Scale(results->homeButtonRect), 1.0f);
    EXPECT_GT(Scale(results->claimButtonRect), 0.8f);
}

TEST_F(BattleResults, ADefeatWithRetryPaysNothingAndTheRetryReloadsTheArena) {
    Build(true, {120, 121}, {15, 16});
    game->EndGame(false);
    // Retry is at full size after 1.0 s, while a win's home button is still at 0 at 1.05 s.
    RealSeconds(1.0);
    EXPECT_EQ(ResultFile(), "<absent>");
    EXPECT_TRUE(results->loseText->activeSelf());
    EXPECT_FLOAT_EQ(Scale(results->retryButtonRect), 1.0f);
    EXPECT_EQ(Scale(results->homeButtonRect), 0.0f);
    EXPECT_EQ(Scale(results->claimButtonRect), 0.0f);
    results->OnTapClaim();  // nothing to double
    Frames(1);
    EXPECT_EQ(ResultFile(), "<absent>");

    // The history already holds the first load, so the retry is measured as exactly one more
    // entry.
    const std::size_t loads = world.sceneHistory().size();
    ButtonOf(results->retryButtonRect)->onClick.Invoke();
    Frames(1);
    ASSERT_EQ(world.sceneHistory().size(), loads + 1);
    EXPECT_EQ(world.sceneHistory().back().buildIndex, ARENA_INDEX);
}

TEST_F(BattleResults, HomeAsksForAnInterstitialAndLoadsTheGarageAtOnce) {
    Build(false, {120, 121}, {15, 16});
    game->EndGame(true);
    RealSeconds(2.0);
    ButtonOf(results->homeButtonRect)->onClick.Invoke();
    // Checked before any frame passes: the request goes out within the click itself.
    EXPECT_EQ(ads->requests, std::vector<AdType>{AdType::Interstitial});
    // The ad answers Fail here, so reaching the garage doesn't depend on the ad succeeding.
    Frames(1);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
}

}  // namespace
}  // namespace zemba
