// The battle flow: the countdown's beats, who wins when a car goes down, the respawn offer that
// freezes the game while its own UI keeps moving on real time, continue and respawn, and the
// battle's analytics.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RichTextLabel.h"
#include "game/battle/BattleFlowManager.h"
#include "game/battle/BattleFlowUi.h"
#include "game/battle/BattleCounter.h"
#include "game/battle/BattleStarterManager.h"
#include "game/framework/CanvasVisibilityController.h"
#include "tests/game/battle/BattleFlowFixture.h"

namespace zemba {
namespace {

using test::FRAME;
using Events = std::vector<std::string>;

// The tests build the flow's panel on the fixture's canvas, wreck cars, step frames and read back
// the offer, the time scale and the result of the level. The constructor hooks LevelEndedEvent, so
// outcomes records how often the level ended as well as how. StartBattle adds the opponents, runs
// one frame so that the cars register, and only then starts the level. Once an offer slows the
// game, game time and real time part, which is why waits are given in real seconds.
class BattleFlow : public test::BattleFlowFixture {
protected:
    BattleFlow() {
        flow = BattleFlowUi::RespawnPanel(canvas->transform());
        player = StandInCar("Player", true);
        game->LevelEndedEvent.Add([this] { outcomes.push_back(game->isLevelSuccessful ? "won" : "lost"); });
    }

    // The level running with the player's car and `opponents` others in play.
    void StartBattle(int opponents) {
        for (int i = 0; i < opponents; ++i) foes.push_back(StandInCar("Opponent " + std::to_string(i)));
        Frames(1);
        game->StartGame();
    }
    float PanelAlpha() const { return flow->visibility()->group()->alpha(); }
    float Scale(const Ref<Button>& button) const { return button->transform().localScale().x; }

    BattleFlowManager* flow = nullptr;
    VehicleUnit* player = nullptr;
    std::vector<VehicleUnit*> foes;
    std::vector<std::string> outcomes;
};

// How much of the go image's word shows: its own alpha under the canvas groups above it.
float GoWordAlpha(const BattleStarterManager& starter) {
    const RichTextLabel* word = starter.goImage->GetComponentInChildren<RichTextLabel>();
    // A missing word also reads as 0, so a check for zero proves little alone; the countdown test
    // also waits for the value to rise above it.
    return word ? word->alpha() * CanvasGroup::GroupAlpha(word->gameObject()) : 0.0f;
}

TEST_F(BattleFlow, TheCountdownShowsItsImagesAtTheirBeatsAndStartsTheLevelWithTheGoImage) {
    BattleStarterManager* starter = BattleFlowUi::Countdown(canvas->transform());
    const float half = static_cast<float>(Screen::width()) * 0.5f;
    Image* images[] = {starter->oneImage.Get(), starter->twoImage.Get(), starter->threeImage.Get()};
    // Off screen means further from the centre than half the width: on a 720 wide screen, x = -100
    // is 460 from the centre at 360.
    for (Image* image : images) EXPECT_GT(std::fabs(image->transform().position().x - half), half) << "off screen";
    EXPECT_LT(images[0]->transform().position().x, 0.0f);
    EXPECT_GT(images[1]->transform().position().x, static_cast<float>(Screen::width()));
    EXPECT_EQ(GoWordAlpha(*starter), 0.0f) << "the word is hidden with its image";

    starter->Initialize();
    const double start = Time::time();
    // -1 means not seen yet; real readings are never negative, so the first one is kept and later
    // frames leave it alone.
    double moved[3] = {-1, -1, -1};
    double goShown = -1, started = -1;
    while (Time::time() - start < 3.5) {
        // Positions are taken before the frame and compared after it, so the very first movement
        // is caught, however small.
        const float x[3] = {images[0]->transform().position().x, images[1]->transform().position().x,
                            images[2]->transform().position().x};
        Frames(1);
        const double t = Time::time() - start;
        for (int i = 0; i < 3; ++i)
            if (moved[i] < 0 && images[i]->transform().position().x != x[i]) moved[i] = t;
        if (goShown < 0 && GoWordAlpha(*starter) > 0.0f) goShown = t;
        if (started < 0 && game->isLevelActive) started = t;
    }
    // Each beat lands within the frame after it.
    const double beats[] = {0.5, 1.25, 2.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(moved[i], beats[i]) << "image " << i;
        // Two frames of slack, about 0.033 s: one for the beat to fall between frames and one for
        // the slide to show its first movement.
        EXPECT_LE(moved[i], beats[i] + 2 * FRAME) << "image " << i;
        EXPECT_NEAR(images[i]->transform().position().x, half, 0.01f) << "each image stays where it lands";
    }
    // The beats are 0.75 s apart, so the start follows the third image at 2.0 + 0.75 = 2.75 s.
    EXPECT_GE(started, 2.75);
    EXPECT_LE(started, 2.75 + FRAME);
    // The tolerance lets the two be seen one frame apart, but not two.
    EXPECT_NEAR(goShown, started, 1.5 * FRAME) << "the go image and the start come together";
    // It fades out, word and all, 1 s after it flashed, over 0.5 s.
    while (Time::time() - start < 4.3) Frames(1);
    // The flash at 2.75 s plus 1 s of hold and 0.5 s of fade ends at 4.25 s, just before this
    // check.
    EXPECT_EQ(GoWordAlpha(*starter), 0.0f);
}

// Which car goes down, in order; "player" is the player's car, a number an opponent. Each step says
// what the battle is then.
struct DecisionCase {
    const char* name;
    int opponents;
    // A number is an index into the opponents in the order they were made. This list and
    // outcomeAfterEach are read with the same index, so they must have the same length.
    std::vector<std::string> wrecks;
    std::vector<std::string> outcomeAfterEach;  // "" while the battle goes on
};

TEST(BattleFlowDecision, TheLastOpponentDownWinsWhetherOrNotThePlayerIsDown) {
    const DecisionCase cases[] = {
        {"one opponent", 1, {"0"}, {"won"}},
        {"two opponents", 2, {"1", "0"}, {"", "won"}},
        {"player and last opponent down together", 1, {"player", "0"}, {"", "won"}},
        {"player down, one of two opponents left", 2, {"player", "0", "1"}, {"", "", "won"}},
    };
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::BattleFlowFixture battle;  // a fresh battle per case, in its own world
        BattleFlowManager* f = BattleFlowUi::RespawnPanel(battle.canvas->transform());
        VehicleUnit* p = battle.StandInCar("Player", true);
        std::vector<VehicleUnit*> others;
        for (int i = 0; i < c.opponents; ++i) others.push_back(battle.StandInCar("Opponent"));
        battle.Frames(1);
        battle.game->StartGame();
        // No frame runs between the wrecks, so they all fall within one instant and the player's
        // fail wait is still open when the last opponent goes down.
        for (std::size_t i = 0; i < c.wrecks.size(); ++i) {
            test::BattleFlowFixture::Wreck(c.wrecks[i] == "player" ? p : others[std::stoul(c.wrecks[i])]);
            const bool decided = !c.outcomeAfterEach[i].empty();
            EXPECT_EQ(!battle.game->isLevelActive, decided) << "after wreck " << i;
            if (decided) {
                EXPECT_EQ(battle.game->isLevelSuccessful, c.outcomeAfterEach[i] == "won");
            }
        }
        battle.RealSeconds(0.5);  // past the player's fail wait
        EXPECT_FALSE(f->IsOfferingRespawn()) << "a decided battle offers nothing";
        // Checked again after the wait because the player's own wreck must not turn a win into a
        // loss later.
        EXPECT_TRUE(battle.game->isLevelSuccessful);
    }
}

// Real time since the wreck at the checks is 0.2, 0.3, 1.05, 1.85, 2.15 and 2.75 s. The offer
// opens at about 0.25, time stands still from about 1.75, and the continue button appears at about
// 2.25, so each pair of checks brackets one change.
TEST_F(BattleFlow, TheRespawnOfferFreezesTheGameWhileItsOwnUiRunsOnRealTime) {
    StartBattle(2);
    Wreck(player);
    EXPECT_TRUE(flow->waitingForFail);
    RealSeconds(0.2);
    EXPECT_FALSE(flow->IsOfferingRespawn()) << "a quarter second of game time first";
    RealSeconds(0.1);
    ASSERT_TRUE(flow->IsOfferingRespawn());
    EXPECT_EQ(Scale(flow->continueButton), 0.0f);

    RealSeconds(0.75);
    EXPECT_GT(Time::timeScale(), 0.0f);
    EXPECT_LT(Time::timeScale(), 1.0f) << "slowing over 1.5 s";
    RealSeconds(0.8);
    EXPECT_EQ(Time::timeScale(), 0.0f);

    // Frozen: game time stands, while the panel, the pulse and the continue button move on.
    const float frozenAt = Time::time();
    EXPECT_EQ(PanelAlpha(), 1.0f);
    const float pulseBefore = Scale(flow->respawnButton);
    RealSeconds(0.3);
    EXPECT_EQ(Time::time(), frozenAt);
    EXPECT_NE(Scale(flow->respawnButton), pulseBefore);
    EXPECT_EQ(Scale(flow->continueButton), 0.0f) << "2 s after the offer";
    RealSeconds(0.6);
    EXPECT_FLOAT_EQ(Scale(flow->continueButton), 1.0f);
    EXPECT_EQ(Time::time(), frozenAt);
    EXPECT_TRUE(game->isLevelActive);
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(BattleFlow, ContinueEndsTheBattleAsLostAndBringsTimeBack) {
    StartBattle(1);
    flow->OnTapContinue();  // nothing to continue from while the player drives
    EXPECT_TRUE(game->isLevelActive);

    Wreck(player);
    RealSeconds(1.0);  // the offer is up, time half way down
    // Kept to show that after a continue, time climbs from where it was; a respawn starts it from
    // zero instead.
    const float scaleAtTap = Time::timeScale();
    ASSERT_GT(scaleAtTap, 0.0f);
    flow->continueButton->onClick.Invoke();
    EXPECT_EQ(outcomes, Events{"lost"});
    EXPECT_FALSE(flow->IsOfferingRespawn());
    RealSeconds(0.75);
    EXPECT_GT(Time::timeScale(), scaleAtTap);
    EXPECT_LT(Time::timeScale(), 1.0f);
    // Together with the 0.75 s before, this is 1.55 s, just past the 1.5 s rise.
    RealSeconds(0.8);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(PanelAlpha(), 0.0f);
    // Invoking onClick reaches the handler although the panel has faded out, so the flow itself
    // must ignore a late tap.
    flow->continueButton->onClick.Invoke();
    EXPECT_EQ(outcomes, Events{"lost"}) << "once";
}

TEST_F(BattleFlow, ARewardedRespawnIsOfferedOnceAndAFailedAdChangesNothing) {
    // The stored battle number comes back in the analytics event below as "respawned:3".
    Prefs::SetInt(BattleCounter::KEY, 3);
    test::AnsweringAdProvider* ads = InstallAds(AdResult::Fail);
    StartBattle(1);
    Wreck(player);
    // The 0.25 s wait and 1.5 s of slowing end at 1.75 s, so time is at a full stop by now.
    RealSeconds(2.0);
    ASSERT_EQ(Time::timeScale(), 0.0f);

    flow->respawnButton->onClick.Invoke();
    Frames(2);
    EXPECT_TRUE(flow->IsOfferingRespawn()) << "a failed ad leaves the offer up";
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_FALSE(player->IsValid());

    // The same battle is tried again: a failed ad must not use up its single respawn.
    ads->answer = AdResult::Success;
    flow->respawnButton->onClick.Invoke();
    Frames(1);
    EXPECT_FALSE(flow->IsOfferingRespawn());
    EXPECT_EQ(player->currentHP, player->maxHP);
    EXPECT_EQ(registry->GetPlayerVehicle(), player);
    EXPECT_EQ(AnalyticsEvents("respawned:"), Events{"respawned:3"});
    RealSeconds(0.75);
    EXPECT_GT(Time::timeScale(), 0.0f);
    EXPECT_LT(Time::timeScale(), 1.0f) << "time rises from a standstill";
    RealSeconds(0.8);
    EXPECT_EQ(Time::timeScale(), 1.0f);

    Wreck(player);
    // Enough for the 0.25 s fail wait only because the time scale is back at 1; that wait runs on
    // game time.
    RealSeconds(0.3);
    EXPECT_EQ(outcomes, Events{"lost"}) << "the second wreck ends the battle without a second offer";
    EXPECT_FALSE(flow->IsOfferingRespawn());
    // One request for the failed ad and one for the watched one; the second wreck asks for none.
    EXPECT_EQ(ads->requests, (std::vector<AdType>{AdType::Rewarded, AdType::Rewarded}));
}

TEST_F(BattleFlow, ARespawnWhileTimeIsSlowingStartsTimeAgainFromAStandstill) {
    StartBattle(1);
    Wreck(player);
    RealSeconds(1.0);
    ASSERT_GT(Time::timeScale(), 0.0f);
    flow->respawnButton->onClick.Invoke();  // no ads manager: the ad counts as watched at once
    // No frame has run since the tap, so the drop from a partly slowed scale to zero happens
    // inside the tap itself.
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(player->IsValid());
    RealSeconds(0.75);
    EXPECT_GT(Time::timeScale(), 0.0f);
    EXPECT_LT(Time::timeScale(), 1.0f);
    RealSeconds(0.8);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(BattleFlow, ABattleWonWhileTheOfferIsUpClosesItAndBringsTimeBack) {
    StartBattle(1);
    Wreck(player);
    // 0.25 s of waiting and 0.5 s of slowing, so the win arrives with the time scale somewhere
    // between 1 and 0.
    RealSeconds(0.75);  // offered, slowing
    ASSERT_TRUE(flow->IsOfferingRespawn());
    Wreck(foes[0]);
    EXPECT_EQ(outcomes, Events{"won"});
    EXPECT_FALSE(flow->IsOfferingRespawn());
    RealSeconds(1.6);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    flow->respawnButton->onClick.Invoke();
    Frames(1);
    EXPECT_FALSE(player->IsValid()) << "no respawn after the battle is decided";
}

TEST_F(BattleFlow, LeavingTheArenaLeavesTimeAtNormalSpeed) {
    StartBattle(1);
    Wreck(player);
    RealSeconds(1.0);
    ASSERT_LT(Time::timeScale(), 1.0f);
    // The panel goes away in the middle of the slowdown. After one frame the scale must be exactly
    // 1, with no 1.5 s rise, since nothing is left to drive one.
    Object::Destroy(&flow->gameObject());
    Frames(1);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(BattleFlow, TheBattleDurationIsReportedInWholeTensOfSeconds) {
    Prefs::SetInt(BattleCounter::KEY, 5);
    StartBattle(1);
    // 47.9 s holds four whole tens, so the event ends in 4; rounding to the nearest ten would give
    // 5. The 5 in the middle of the event is the battle number stored above.
    world.RunFrames(479, 0.1);  // 47.9 s
    Wreck(foes[0]);
    EXPECT_EQ(AnalyticsEvents("battleDuration:"), Events{"battleDuration:5:4"});
}

}  // namespace
}  // namespace zemba
