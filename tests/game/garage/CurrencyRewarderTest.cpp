// The currency bonus: ready on a first run, the "mm:ss" countdown and its boundary, a claim through a
// scripted ad answer, the claim time stored with the reward once it has landed, a clock that moves, and
// stored ticks that do not parse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "game/garage/CurrencyRewarder.h"
#include "tests/game/garage/EconomyFixture.h"

namespace zemba {
namespace {

using test::NOW;
using test::SECOND;
// These tests run the bonus button against a pinned wall clock, so the time left changes only when
// a test moves the clock. Stored state has to be written before Make, which builds the counter and
// the button and runs a frame for the button to take it up. A claim then passes through the ad
// answer, the flying coins and their landing, and the tests check memory and disk separately along
// that path. Tests that build no ads manager have each request succeed at once.
constexpr const char* KEY = "kx_lastCurrencyBonusClaimTimestamp";
constexpr const char* READY = "TAP TO CLAIM\n100<sprite index=0>";

class CurrencyRewarderTest : public test::EconomyFixture {
protected:
    CurrencyRewarder* Make(float cooldown = 600.0f) {
        money = BuildMoney(0);
        CurrencyBonusSettings settings;
        settings.cooldown = cooldown;
        settings.reward = 100;
        settings.iconCount = 4;
        rewarder = CurrencyRewarder::Build(canvas->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {300, 160}, {0, 0}}, settings, {0, 0, 0});
        Frames(1);
        return rewarder;
    }
    void StoreNext(std::int64_t ticks) { Prefs::SetString(KEY, WallClock::Format(ticks)); }
    std::string Label() const { return rewarder->label->text(); }
    bool Interactable() const { return rewarder->button->interactable(); }
    // The scene ends: the bonus and the counter go.
    void DestroyAll() {
        // DestroyMoney runs a frame after both destroy calls, so a test can call Make again
        // straight afterwards without two bonuses or counters side by side.
        Object::Destroy(&rewarder->gameObject());
        DestroyMoney();
    }
    // Until the coins have landed in the counter.
    void LetCoinsLand() { Seconds(1.5); }

    ResourceController* money = nullptr;
    CurrencyRewarder* rewarder = nullptr;
};

TEST_F(CurrencyRewarderTest, AFirstRunIsReadyAtOnce) {
    Make();
    EXPECT_TRUE(rewarder->IsReady());
    EXPECT_TRUE(Interactable());
    EXPECT_EQ(Label(), READY);
    EXPECT_EQ(rewarder->label->alpha(), 1.0f);
    EXPECT_EQ(rewarder->rwIcon->alpha(), 1.0f);
    // A missing key is the normal first run and must stay silent, unlike a stored text that does
    // not parse, which logs a warning.
    EXPECT_TRUE(LogLines("Preference", LogType::Warning).empty());
}

TEST_F(CurrencyRewarderTest, TheCountdownShowsMinutesAndSecondsOnly) {
    struct Case {
        std::int64_t remaining;  // ticks
        const char* label;
    };
    // Hours are dropped and fractions cut: 3909 s is 1:05:09 and shows 05:09, while 599.5 s shows
    // 09:59 and 59.9 s shows 00:59.
    for (const Case c : {Case{(3600 + 5 * 60 + 9) * SECOND, "05:09"}, Case{599 * SECOND + SECOND / 2, "09:59"},
                         Case{59 * SECOND + 9 * SECOND / 10, "00:59"}, Case{0, "00:00"}}) {
        Prefs::DeleteAll();
        StoreNext(NOW + c.remaining);
        // The cooldown has to exceed the longest case, 3909 s. With the default 600 s the cap on
        // the wait would turn that case into 10:00.
        Make(7200.0f);
        EXPECT_EQ(Label(), c.label);
        EXPECT_FALSE(Interactable()) << c.label << ": exactly 0 left is still cooling down";
        EXPECT_EQ(rewarder->label->alpha(), CurrencyRewarder::COOLING_ALPHA);
        EXPECT_EQ(rewarder->rwIcon->alpha(), CurrencyRewarder::COOLING_ALPHA);
        EXPECT_EQ(rewarder->transform().localScale(), glm::vec3(CurrencyRewarder::COOLING_SCALE));
        DestroyAll();
    }
}

TEST_F(CurrencyRewarderTest, AReadyButtonPulses) {
    Make();
    std::vector<float> scales;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        scales.push_back(rewarder->transform().localScale().x);
        const float expected = 0.06f * std::sin(Time::time() * 4.0f) + 1.0f;
        EXPECT_NEAR(scales.back(), expected, 1e-5f);
    }
    // Shows that the scale really moved: if game time stood still, the comparison in the loop
    // would pass with a constant scale. The full swing of the sine is 0.12.
    EXPECT_GT(*std::max_element(scales.begin(), scales.end()) - *std::min_element(scales.begin(), scales.end()), 0.05f);
}

TEST_F(CurrencyRewarderTest, AWatchedAdPaysTheRewardAndStartsTheCooldown) {
    // The battle number is the 3 that comes back in the analytics events below.
    Prefs::SetInt("kx_nextBattleKey", 3);
    test::ScriptedProvider* ads = BuildAds();
    Make();
    ASSERT_TRUE(Tap(*rewarder));
    EXPECT_EQ(ads->requests, std::vector<AdType>{AdType::Rewarded});
    ads->Announce(AdType::Rewarded, AdResult::Success);
    Frames(1);
    // The new claim time holds in memory as soon as the ad answer is handled, so the button locks
    // while the coins fly, although the disk has no record yet.
    EXPECT_EQ(rewarder->NextValidClaimTicks(), NOW + 600 * SECOND);
    Frames(1);
    EXPECT_EQ(Label(), "10:00");
    EXPECT_FALSE(Interactable());
    EXPECT_EQ(money->GetResource(), 0) << "the reward is still flying";
    EXPECT_EQ(OnDiskString(KEY), "<absent>") << "nothing is recorded before it lands";
    LetCoinsLand();
    EXPECT_EQ(money->GetResource(), 100);
    EXPECT_EQ(OnDiskString(KEY), WallClock::Format(NOW + 600 * SECOND));
    EXPECT_EQ(OnDisk("n_Money_count"), 100) << "stored with the reward, in one commit";
    EXPECT_EQ(Events(), (std::vector<std::string>{"currencyClaimed:3", "firstRewarded:currencyClaimed:3:0"}));

    WallClock::SetFixedNow(NOW + 599 * SECOND);
    Frames(1);
    EXPECT_EQ(Label(), "00:01");
    Tap(*rewarder);
    // Calls the handler directly, past the button's own locked state, so OnClaimTapped must check
    // the cooldown itself.
    rewarder->OnClaimTapped();
    EXPECT_EQ(ads->requests.size(), 1u) << "a tap while cooling down asks for nothing";
    // No frame runs after this change. The handler therefore has to compare with the clock at the
    // moment of the tap and not rely on what the last frame worked out.
    WallClock::SetFixedNow(NOW + 600 * SECOND);
    rewarder->OnClaimTapped();  // exactly 0 left: the tap is taken
    EXPECT_EQ(ads->requests.size(), 2u);
}

TEST_F(CurrencyRewarderTest, AFailedAdPaysNothingAndKeepsTheClaimTime) {
    test::ScriptedProvider* ads = BuildAds();
    Make();
    rewarder->OnClaimTapped();
    ads->Announce(AdType::Rewarded, AdResult::Fail);
    Frames(2);
    // Waits as long as a paid reward would need to land, so that a wrong payment would show in the
    // count.
    LetCoinsLand();
    EXPECT_TRUE(rewarder->IsReady());
    EXPECT_EQ(money->GetResource(), 0);
    EXPECT_TRUE(Events().empty());
}

TEST_F(CurrencyRewarderTest, WithoutABattleCounterTheClaimReportsBattleZero) {
    Make();  // no ads manager: the ad counts as watched at once
    rewarder->OnClaimTapped();
    EXPECT_EQ(Events().front(), "currencyClaimed:0");
}

TEST_F(CurrencyRewarderTest, TapsTogetherClaimOnce) {
    Make();  // no ads manager: every request succeeds at once, the harshest case for repeats
    rewarder->OnClaimTapped();
    rewarder->OnClaimTapped();
    Frames(1);
    // The first two taps share a frame and this one comes a frame later, with the coins still in
    // the air; both kinds of repeat must be refused.
    rewarder->OnClaimTapped();
    LetCoinsLand();
    EXPECT_EQ(money->GetResource(), 100);
    EXPECT_EQ(Events().front(), "currencyClaimed:0");
    // The log prefix is part of the search, so the firstRewarded event, which also carries this
    // name, is not counted.
    EXPECT_EQ(LogLines("(Analytics - Not Initialized) currencyClaimed").size(), 1u);
}

TEST_F(CurrencyRewarderTest, AClockChangeMovesTheBoundaryButNeverPastTheCooldown) {
    StoreNext(NOW + 300 * SECOND);
    Make();
    EXPECT_EQ(Label(), "05:00");
    // One second beyond the stored time, since at exactly 0 left the button still shows as cooling
    // down.
    WallClock::SetFixedNow(NOW + 301 * SECOND);  // the clock jumps forward
    Frames(1);
    EXPECT_TRUE(Interactable());
    EXPECT_EQ(Label(), READY);

    WallClock::SetFixedNow(NOW - 365LL * 24 * 3600 * SECOND);  // set back a year while the game runs
    Frames(1);
    EXPECT_EQ(Label(), "10:00") << "the wait is the cooldown, not a year";
    EXPECT_EQ(OnDiskString(KEY), WallClock::Format(NOW - 365LL * 24 * 3600 * SECOND + 600 * SECOND))
        << "the capped time replaces the far one, so the next start does not find it again";
}

TEST_F(CurrencyRewarderTest, AFarClaimTimeFoundAtStartIsCappedAtTheCooldown) {
    StoreNext(NOW + 365LL * 24 * 3600 * SECOND);
    Make();
    EXPECT_EQ(Label(), "10:00");
    EXPECT_EQ(rewarder->NextValidClaimTicks(), NOW + 600 * SECOND);
    EXPECT_EQ(LogLines("Currency bonus: ").size(), 1u);
}

TEST_F(CurrencyRewarderTest, StoredTicksThatDoNotParseReadAsNow) {
    // Covers plain text, digits with a trailing letter, a negative number, a number too large for
    // 64 bits, and one that fits 64 bits but is still refused as a date.
    for (const char* stored : {"", "abc", "12x", "-5", "99999999999999999999", "3155378976000000000"}) {
        Prefs::DeleteAll();
        // Cleared on each pass, because the check below compares the whole list of warnings and
        // expects just this pass's one.
        Debug::Clear();
        Prefs::SetString(KEY, stored);
        Make();
        // The fallback differs from a stored time equal to now: that one shows 00:00 and stays
        // locked, whereas here the button is open.
        EXPECT_TRUE(Interactable()) << '"' << stored << '"';
        EXPECT_EQ(log.Lines(LogType::Warning),
                  std::vector<std::string>{"Preference \"kx_lastCurrencyBonusClaimTimestamp\" holds \"" + std::string(stored) +
                                           "\", not a tick count of a date; using the current time."});
        DestroyAll();
    }
}

TEST_F(CurrencyRewarderTest, AGameThatEndsWhileTheCoinsFlyNeitherPaysNorLocksTheBonus) {
    Make();
    rewarder->OnClaimTapped();
    // Well short of the 1.5 s that LetCoinsLand allows, so the reward is still in the air when the
    // scene ends.
    Seconds(0.3);
    DestroyAll();
    // OnDisk gives -1 for a missing key, so 0 means the starting count was committed and the
    // reward was not.
    EXPECT_EQ(OnDisk("n_Money_count"), 0);
    EXPECT_EQ(OnDiskString(KEY), "<absent>");
    Make();
    EXPECT_TRUE(rewarder->IsReady());
}

}  // namespace
}  // namespace zemba
