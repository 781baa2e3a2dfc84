// A reward is paid exactly once per rewarded ad that was watched, however the mediation SDK orders its
// answers: the reward before or after the close, answers repeated, a close without a reward (the
// timeout, also while the game is frozen), a failed display, an ad that is not ready, the SDK not yet
// started, and requests made from inside a callback. Every request is answered exactly once, never
// inside the call that made it; nothing is paid on a failure; the provider announces each show once.
//
// The whole chain runs: AdsManager -> MediationAdIntegrationProvider -> a scripted SDK whose events the
// test raises between frames, before the manager's update or after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "game/monetization/AdsManager.h"
#include "game/monetization/MediationAdIntegrationProvider.h"
#include "tests/engine/storage/TempFolder.h"
#include "tests/game/monetization/MonetizationFixture.h"
#include "tests/game/monetization/ScriptedAdMediationSdk.h"

namespace zemba {
namespace {

using test::FRAME;
using test::ScriptedAdMediationSdk;

constexpr float TIMEOUT = 0.5f;  // 30 frames

// How the SDK answers one show. Offsets are frames after the show was asked for.
enum class Order {
    // rewarded
    RewardThenClose,
    CloseThenRewardInTime,
    CloseWithoutReward,
    CloseThenRewardTooLate,
    DisplayFails,
    DisplayFailsThenCloses,
    RewardAndCloseTwice,
    RewardedNotReady,
    // interstitial
    DisplayedThenClosed,
    ClosedWithoutDisplayed,
    DisplayedTwiceThenFails,
    InterstitialDisplayFails,
    InterstitialNotReady,
};
constexpr Order REWARDED_ORDERS[] = {Order::RewardThenClose,    Order::CloseThenRewardInTime, Order::CloseWithoutReward,
                                     Order::CloseThenRewardTooLate, Order::DisplayFails,      Order::DisplayFailsThenCloses,
                                     Order::RewardAndCloseTwice, Order::RewardedNotReady};
constexpr Order INTERSTITIAL_ORDERS[] = {Order::DisplayedThenClosed, Order::ClosedWithoutDisplayed,
                                         Order::DisplayedTwiceThenFails, Order::InterstitialDisplayFails,
                                         Order::InterstitialNotReady};

bool Pays(Order o) {
    switch (o) {
        case Order::RewardThenClose:
        case Order::CloseThenRewardInTime:
        case Order::RewardAndCloseTwice:
        case Order::DisplayedThenClosed:
        case Order::ClosedWithoutDisplayed:
        case Order::DisplayedTwiceThenFails: return true;
        default: return false;
    }
}

// Where in the frame a scripted SDK event is raised.
enum class Moment { BeforeManagerUpdate, AfterManagerUpdate, BetweenFrames };

struct Step {
    std::uint64_t frame;
    Moment moment;
    std::function<void()> raise;
};

class StepRunner;

// Drives the chain and keeps the books every assertion compares against.
class Rig {
public:
    Rig(std::uint32_t seed, float timeScale);

    // Asks for an ad as a caller would. `order` says how the SDK will answer if the show reaches it.
    void Request(AdType type, Order order);
    // Runs frames, raising each scripted event at its moment, until `frames` have passed.
    void Run(int frames);
    // Raises every event still scripted for `type`: by now they concern a show that was answered.
    void FlushStale(AdType type);
    void StartSdk() {
        provider->StartSDK();
        sdk.SdkInitializedEvent.Invoke(true);
        sdkStarted = true;
    }
    void RaiseDue(Moment moment);

    struct Record {
        AdType type;
        std::string what;   // for failure messages
        AdResult expected;
        int callbacks = 0;
        AdResult got = AdResult::Fail;
    };
    std::vector<Record> records;
    int announcements = 0;  // by the provider
    int accepted = 0;       // requests the manager passed to the provider
    int grants = 0;         // successful rewarded callbacks: what a caller pays out
    int rewardedSuccessesExpected = 0;

    std::mt19937 rng;
    int nestChance = 0;  // out of 100: a callback asks for another ad

    ScriptedAdMediationSdk sdk;  // outlives the world, as the platform's SDK does
    World world;
    test::LogCapture log;
    MediationAdIntegrationProvider* provider = nullptr;
    AdsManager* manager = nullptr;
    bool sdkStarted = false;

private:
    void Script(AdType type, Order order);
    std::uint32_t Pick(std::uint32_t n) { return rng() % n; }
    Moment AnyMoment() { return static_cast<Moment>(Pick(3)); }

    std::array<std::deque<Step>, AD_TYPE_COUNT> steps;
    std::array<int, AD_TYPE_COUNT> inFlight{-1, -1};  // record index, as the caller sees it
};

class StepRunner : public Component {
public:
    Rig* rig = nullptr;
    Moment moment = Moment::BeforeManagerUpdate;
    void Update() override { rig->RaiseDue(moment); }
};

Rig::Rig(std::uint32_t seed, float timeScale) : rng(seed) {
    Time::SetTimeScale(timeScale);
    CreationBatch batch;
    GameObject::Create("Early")->AddComponent<StepRunner>()->rig = this;
    GameObject* go = GameObject::Create("AdsManager");
    provider = go->AddComponent<MediationAdIntegrationProvider>();
    provider->sdk = &sdk;
    provider->rewardedTimeoutDuration = TIMEOUT;
    manager = go->AddComponent<AdsManager>();
    manager->minimumInterstitialDelay = 0.0f;
    StepRunner* late = GameObject::Create("Late")->AddComponent<StepRunner>();
    late->rig = this;
    late->moment = Moment::AfterManagerUpdate;
    provider->AdFinishedEvent_ThreadUnsafe.Add([this](AdType, AdResult) { ++announcements; });
}

void Rig::Request(AdType type, Order order) {
    const auto slot = static_cast<std::size_t>(type);
    const bool busy = inFlight[slot] >= 0;
    if (!busy) FlushStale(type);
    const bool reachesSdk = !busy && sdkStarted && order != Order::RewardedNotReady && order != Order::InterstitialNotReady;
    const int index = static_cast<int>(records.size());
    records.push_back({type, std::string(ToString(type)) + " #" + std::to_string(index) + " order " +
                                 std::to_string(static_cast<int>(order)) + (busy ? " (busy)" : "") +
                                 (sdkStarted ? "" : " (before start)"),
                       reachesSdk && Pays(order) ? AdResult::Success : AdResult::Fail});
    if (type == AdType::Rewarded && records.back().expected == AdResult::Success) ++rewardedSuccessesExpected;
    if (!busy) {
        inFlight[slot] = index;
        ++accepted;
    }
    sdk.rewardedReady = order != Order::RewardedNotReady;
    sdk.interstitialReady = order != Order::InterstitialNotReady;
    // Counted by kind: the callback of a refused request runs inside ShowAd and may ask for the other kind.
    auto showsOfType = [&] { return std::count(sdk.shows.begin(), sdk.shows.end(), type); };
    const auto showsBefore = showsOfType();

    AdsManager::ShowAd(type, [this, index, type, slot](AdResult result) {
        Record& r = records[static_cast<std::size_t>(index)];
        ++r.callbacks;
        r.got = result;
        if (type == AdType::Rewarded && result == AdResult::Success) ++grants;
        if (nestChance > 0 && static_cast<int>(Pick(100)) < nestChance) {
            const AdType next = Pick(4) == 0 ? AdType::Interstitial : AdType::Rewarded;
            Request(next, next == AdType::Rewarded ? REWARDED_ORDERS[Pick(std::size(REWARDED_ORDERS))]
                                                   : INTERSTITIAL_ORDERS[Pick(std::size(INTERSTITIAL_ORDERS))]);
        }
        if (inFlight[slot] == index) inFlight[slot] = -1;
    });
    // A refusal is answered inside the call; anything the provider says waits for the manager's update.
    EXPECT_EQ(records[static_cast<std::size_t>(index)].callbacks, busy ? 1 : 0) << records[static_cast<std::size_t>(index)].what;
    if (showsOfType() > showsBefore) Script(type, order);
}

void Rig::Script(AdType type, Order order) {
    const std::uint64_t now = Time::frameCount();
    auto& queue = steps[static_cast<std::size_t>(type)];
    auto at = [&](std::uint64_t offset, std::function<void()> raise) {
        queue.push_back({now + offset, AnyMoment(), std::move(raise)});
    };
    ScriptedAdMediationSdk& s = sdk;
    const std::uint64_t a = 1 + Pick(6);  // from the next frame on, so no moment of it has passed
    switch (order) {
        case Order::RewardThenClose:
            at(a, [&s] { s.Raise(s.RewardReceivedEvent); });
            at(a + Pick(4), [&s] { s.Raise(s.RewardedHiddenEvent); });
            break;
        case Order::CloseThenRewardInTime:
            at(a, [&s] { s.Raise(s.RewardedHiddenEvent); });
            at(a + Pick(20), [&s] { s.Raise(s.RewardReceivedEvent); });
            break;
        case Order::CloseWithoutReward: at(a, [&s] { s.Raise(s.RewardedHiddenEvent); }); break;
        case Order::CloseThenRewardTooLate:
            at(a, [&s] { s.Raise(s.RewardedHiddenEvent); });
            at(a + 40 + Pick(20), [&s] { s.Raise(s.RewardReceivedEvent); });
            break;
        case Order::DisplayFails: at(a, [&s] { s.RaiseFailure(s.RewardedDisplayFailedEvent); }); break;
        case Order::DisplayFailsThenCloses:
            at(a, [&s] { s.RaiseFailure(s.RewardedDisplayFailedEvent); });
            at(a + Pick(3), [&s] { s.Raise(s.RewardedHiddenEvent); });
            break;
        case Order::RewardAndCloseTwice:
            at(a, [&s] { s.Raise(s.RewardReceivedEvent); });
            at(a + Pick(3), [&s] { s.Raise(s.RewardedHiddenEvent); });
            at(a + Pick(3), [&s] { s.Raise(s.RewardReceivedEvent); });
            at(a + 3 + Pick(3), [&s] { s.Raise(s.RewardedHiddenEvent); });
            break;
        case Order::DisplayedThenClosed:
            at(a, [&s] { s.Raise(s.InterstitialDisplayedEvent); });
            at(a + Pick(4), [&s] { s.Raise(s.InterstitialHiddenEvent); });
            break;
        case Order::ClosedWithoutDisplayed: at(a, [&s] { s.Raise(s.InterstitialHiddenEvent); }); break;
        case Order::DisplayedTwiceThenFails:
            at(a, [&s] { s.Raise(s.InterstitialDisplayedEvent); });
            at(a + Pick(3), [&s] { s.Raise(s.InterstitialDisplayedEvent); });
            at(a + Pick(3), [&s] { s.RaiseFailure(s.InterstitialDisplayFailedEvent); });
            at(a + 3, [&s] { s.Raise(s.InterstitialHiddenEvent); });
            break;
        case Order::InterstitialDisplayFails: at(a, [&s] { s.RaiseFailure(s.InterstitialDisplayFailedEvent); }); break;
        case Order::RewardedNotReady:
        case Order::InterstitialNotReady: break;
    }
    std::stable_sort(queue.begin(), queue.end(), [](const Step& x, const Step& y) { return x.frame < y.frame; });
}

// A scenario's events come in their scripted order: one waits for the moment of the one before it.
void Rig::RaiseDue(Moment moment) {
    const std::uint64_t now = Time::frameCount();
    for (auto& queue : steps) {
        while (!queue.empty() && queue.front().frame <= now && queue.front().moment == moment) {
            std::function<void()> raise = std::move(queue.front().raise);
            queue.pop_front();
            raise();  // may request another ad, which may script or flush this queue
        }
    }
}

void Rig::FlushStale(AdType type) {
    auto& queue = steps[static_cast<std::size_t>(type)];
    while (!queue.empty()) {
        std::function<void()> raise = std::move(queue.front().raise);
        queue.pop_front();
        raise();
    }
}

void Rig::Run(int frames) {
    for (int i = 0; i < frames; ++i) {
        RaiseDue(Moment::BetweenFrames);
        world.Frame(FRAME);
    }
}

void ExpectBooksBalance(const Rig& rig) {
    int successes = 0;
    for (const Rig::Record& r : rig.records) {
        EXPECT_EQ(r.callbacks, 1) << r.what;
        EXPECT_EQ(r.got, r.expected) << r.what;
        if (r.type == AdType::Rewarded && r.got == AdResult::Success) ++successes;
    }
    EXPECT_EQ(rig.grants, successes);
    EXPECT_EQ(rig.grants, rig.rewardedSuccessesExpected);
    EXPECT_EQ(rig.announcements, rig.accepted) << "the provider announced a request other than once";
}

// Each answer order alone, with the game running and with the game frozen (the respawn offer).
TEST(RewardedAnswerOrderTest, EachOrderIsAnsweredOnceAndPaysOnlyAWatchedAd) {
    for (float timeScale : {1.0f, 0.0f}) {
        SCOPED_TRACE(timeScale);
        Rig rig(7, timeScale);
        rig.StartSdk();
        for (Order order : REWARDED_ORDERS) {
            rig.Request(AdType::Rewarded, order);
            rig.Run(70);
        }
        for (Order order : INTERSTITIAL_ORDERS) {
            rig.Request(AdType::Interstitial, order);
            rig.Run(20);
        }
        for (AdType type : {AdType::Interstitial, AdType::Rewarded}) rig.FlushStale(type);
        rig.Run(40);
        ExpectBooksBalance(rig);
        EXPECT_EQ(rig.grants, 3);
    }
}

TEST(RewardedAnswerOrderTest, BeforeTheSdkHasStartedEveryRequestFailsOnce) {
    Rig rig(1, 1.0f);
    rig.Request(AdType::Rewarded, Order::RewardThenClose);
    rig.Request(AdType::Interstitial, Order::DisplayedThenClosed);
    rig.Run(3);
    ExpectBooksBalance(rig);
    EXPECT_TRUE(rig.sdk.shows.empty());
    EXPECT_EQ(rig.grants, 0);
}

// Random orders, moments and timings from many seeds, requests at random frames and from inside
// callbacks, the SDK starting part-way, half of the runs with the game frozen.
TEST(RewardedAnswerOrderTest, RandomAnswerOrdersFromManySeedsBalanceTheBooks) {
    for (std::uint32_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(seed);
        Rig rig(seed, seed % 2 ? 1.0f : 0.0f);
        rig.nestChance = 35;
        const int startFrame = static_cast<int>(rig.rng() % 20);
        for (int frame = 0; frame < 900; ++frame) {
            if (frame == startFrame) rig.StartSdk();
            if (rig.rng() % 12 == 0) {
                const AdType type = rig.rng() % 3 == 0 ? AdType::Interstitial : AdType::Rewarded;
                rig.Request(type, type == AdType::Rewarded ? REWARDED_ORDERS[rig.rng() % std::size(REWARDED_ORDERS)]
                                                           : INTERSTITIAL_ORDERS[rig.rng() % std::size(INTERSTITIAL_ORDERS)]);
            }
            rig.Run(1);
        }
        rig.Run(70);  // the last shows finish
        for (AdType type : {AdType::Interstitial, AdType::Rewarded}) rig.FlushStale(type);
        rig.Run(5);
        ExpectBooksBalance(rig);
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace
}  // namespace zemba
