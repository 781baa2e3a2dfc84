// The ads manager: the interstitial delay (authored, then the remote value), one request per ad kind in
// flight, answers handed over in the manager's own update, one callback per request whatever the
// provider announces, and success when there is no manager at all.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "game/monetization/AdsManager.h"
#include "game/monetization/RemoteConfigManager.h"
#include "tests/game/monetization/MonetizationFixture.h"

namespace zemba {
namespace {

using test::ScriptedProvider;

// Every callback a test's requests received, in order, as "name:Result".
struct Answers {
    // The delegate keeps a pointer to this object and its own copy of the name, so the Answers
    // object must stay in place for as long as a request may still be answered. An entry reads,
    // for example, "early:Fail".
    AdResultDelegate For(std::string name) {
        return [this, name](AdResult r) { got.push_back(name + ":" + std::string(ToString(r))); };
    }
    std::vector<std::string> got;
};
using Lines = std::vector<std::string>;

class AdsManagerTest : public test::MonetizationFixture {
protected:
    // The manager and a scripted provider on one object, the interstitial delay authored before creation.
    void Make(float interstitialDelay) {
        // The batch stays open until Make returns, so the delay is already written when the
        // manager comes to life. Setting it after creation would leave the first wait counted from
        // another value.
        CreationBatch batch;
        GameObject* go = GameObject::Create("AdsManager");
        // Both components sit on one object, and nothing else here links them: the manager works
        // with the provider it finds beside it. The test without a provider leaves this line out.
        provider = go->AddComponent<ScriptedProvider>();
        manager = go->AddComponent<AdsManager>();
        manager->minimumInterstitialDelay = interstitialDelay;
    }

    ScriptedProvider* provider = nullptr;
    AdsManager* manager = nullptr;
    Answers answers;
};

TEST_F(AdsManagerTest, WithNoManagerEveryRequestSucceedsAtOnce) {
    for (AdType type : {AdType::Interstitial, AdType::Rewarded}) {
        answers.got.clear();
        AdsManager::ShowAd(type, answers.For("ad"));
        // The answer is there as soon as ShowAd returns. No frame has run, and without a manager
        // there is no update that could deliver it later.
        EXPECT_EQ(answers.got, Lines{"ad:Success"}) << ToString(type);
        AdsManager::ShowAd(type, nullptr);  // an empty callback is allowed
    }
    // Two kinds with two calls each give four lines, so the calls with an empty callback are
    // logged as well.
    EXPECT_EQ(LogLines("AdsIntegration | ").size(), 4u);
    EXPECT_EQ(LogLines("AdsIntegration | ").front(), "AdsIntegration | AdsManager instance is null, assuming success.");
}

TEST_F(AdsManagerTest, AnInterstitialWaitsForTheDelayFromCreation) {
    Make(2.0f);
    AdsManager::ShowAd(AdType::Interstitial, answers.For("early"));
    EXPECT_EQ(answers.got, Lines{"early:Fail"});
    // No frame has run since creation, so the whole 2 s are still to go. The refusal is answered
    // inside the call, unlike a result that comes from the provider.
    EXPECT_EQ(LogLines("AdsIntegration | "), Lines{"AdsIntegration | Can't show interstitial yet. Time remaining: 2"});
    EXPECT_TRUE(provider->requests.empty());

    Frames(150);  // 2.5 s
    AdsManager::ShowAd(AdType::Interstitial, answers.For("later"));
    EXPECT_EQ(provider->requests, std::vector<AdType>{AdType::Interstitial});
    // The announcement alone calls nobody back. The manager hands the answer over in the update of
    // the next frame, which is why one frame must run before the check.
    provider->Announce(AdType::Interstitial, AdResult::Success);
    Frames(1);
    EXPECT_EQ(answers.got, (Lines{"early:Fail", "later:Success"}));
}

TEST_F(AdsManagerTest, EveryAdRestartsTheInterstitialDelay) {
    Make(2.0f);
    // 180 frames are 3 s, more than the 2 s counted from creation. A refusal after this point can
    // therefore come only from the wait that the rewarded ad restarts.
    Frames(180);  // past the first wait
    AdsManager::ShowAd(AdType::Rewarded, answers.For("rewarded"));
    provider->Announce(AdType::Rewarded, AdResult::Fail);  // a failed ad restarts it too
    Frames(60);                                            // 1 s after the rewarded ad finished
    AdsManager::ShowAd(AdType::Interstitial, answers.For("1s"));
    Frames(75);  // 2.25 s after
    // 60 + 75 = 135 frames, or 2.25 s, have passed since the rewarded ad, so the 2 s are over.
    // This request is left unanswered on purpose: its place in the provider's requests shows that
    // it got through.
    AdsManager::ShowAd(AdType::Interstitial, answers.For("2.25s"));
    EXPECT_EQ(answers.got, (Lines{"rewarded:Fail", "1s:Fail"}));
    EXPECT_EQ(provider->requests, (std::vector<AdType>{AdType::Rewarded, AdType::Interstitial}));
}

TEST_F(AdsManagerTest, ASecondRequestOfAKindInFlightIsRefusedAndTheFirstKeepsItsAnswer) {
    // A zero delay takes the interstitial wait out of play, so a refusal here comes from the slot
    // that is in use.
    Make(0.0f);
    AdsManager::ShowAd(AdType::Rewarded, answers.For("first"));
    AdsManager::ShowAd(AdType::Rewarded, answers.For("second"));
    AdsManager::ShowAd(AdType::Interstitial, answers.For("other kind"));  // its own slot
    // The refusal is delivered inside the call and leaves the first request's callback in its
    // slot. Were the callback replaced, "first" would get no answer further down.
    EXPECT_EQ(answers.got, Lines{"second:Fail"});
    EXPECT_EQ(LogLines("AdsIntegration | "), Lines{"AdsIntegration | Ad is already processing, can't show it yet: Rewarded"});
    EXPECT_TRUE(manager->IsProcessing(AdType::Rewarded));
    // The rewarded ad is announced first, yet the interstitial's answer arrives first below:
    // delivery follows the manager's slots and not the order of the announcements.
    provider->Announce(AdType::Rewarded, AdResult::Success);
    provider->Announce(AdType::Interstitial, AdResult::Success);
    Frames(1);
    EXPECT_EQ(answers.got, (Lines{"second:Fail", "other kind:Success", "first:Success"}));  // slots in enum order
    EXPECT_EQ(provider->requests, (std::vector<AdType>{AdType::Rewarded, AdType::Interstitial}));
    EXPECT_FALSE(manager->IsProcessing(AdType::Rewarded));
}

TEST_F(AdsManagerTest, AnAnswerGivenInsideTheProvidersCallIsDeliveredInTheManagersUpdate) {
    Make(0.0f);
    // The provider now announces while the manager is still inside its own ShowAd. The manager has
    // to have the request registered by then, or the announcement would find nothing in flight and
    // be lost.
    provider->answerInsideShowAd = AdResult::Success;
    AdsManager::ShowAd(AdType::Rewarded, answers.For("ad"));
    // Even an immediate answer waits for the update, so a caller is not called back for an
    // accepted request before ShowAd has returned.
    EXPECT_TRUE(answers.got.empty());
    Frames(1);
    EXPECT_EQ(answers.got, Lines{"ad:Success"});
    EXPECT_EQ(LogLines("AdsIntegration | "), Lines{"AdsIntegration | Ad result handled: Rewarded, Success"});
}

TEST_F(AdsManagerTest, ARequestFromInsideACallbackIsRefusedForTheSameKindOnly) {
    // With a zero delay the rewarded ad that has just finished does not hold back the interstitial
    // requested from its callback.
    Make(0.0f);
    AdsManager::ShowAd(AdType::Rewarded, [this](AdResult r) {
        answers.got.push_back(std::string("outer:") + std::string(ToString(r)));
        // The rewarded slot stays taken while its callback runs, so this request fails inside the
        // call, and its entry follows "outer:Success" directly. A caller that wants another ad of
        // the same kind has to ask after the callback has returned.
        AdsManager::ShowAd(AdType::Rewarded, answers.For("same kind"));
        AdsManager::ShowAd(AdType::Interstitial, answers.For("other kind"));
    });
    provider->Announce(AdType::Rewarded, AdResult::Success);
    Frames(1);
    EXPECT_EQ(answers.got, (Lines{"outer:Success", "same kind:Fail"}));
    // The nested interstitial was really accepted and is in flight, so it needs an announcement
    // and an update of its own, like a request made from outside.
    provider->Announce(AdType::Interstitial, AdResult::Fail);
    Frames(1);
    EXPECT_EQ(answers.got, (Lines{"outer:Success", "same kind:Fail", "other kind:Fail"}));
    EXPECT_EQ(provider->requests, (std::vector<AdType>{AdType::Rewarded, AdType::Interstitial}));
}

// However often and in whatever order a provider announces, a request is answered once, with the first
// announcement made while it was in flight; announcements with no request in flight reach nobody.
TEST_F(AdsManagerTest, EachRequestGetsOneCallbackWithTheFirstAnnouncement) {
    using R = AdResult;
    struct Case {
        const char* name;
        std::vector<R> before;  // announced before the request
        std::vector<R> during;  // announced while it is in flight, all before the manager's update
        std::vector<R> after;   // announced after it was answered
        const char* expected;
    };
    // Two rows trace the rule. In "success then fail" both announcements come before the update
    // and the first one stands, giving "ad:Success". In "stale success first" the early Success
    // belongs to no request, so the Fail announced during the request decides.
    const Case cases[] = {
        {"once", {}, {R::Success}, {}, "ad:Success"},
        {"success twice", {}, {R::Success, R::Success}, {}, "ad:Success"},
        {"success then fail", {}, {R::Success, R::Fail}, {}, "ad:Success"},
        {"fail then success", {}, {R::Fail, R::Success}, {}, "ad:Fail"},
        {"stale success first", {R::Success}, {R::Fail}, {}, "ad:Fail"},
        {"late repeats", {}, {R::Fail}, {R::Success, R::Success}, "ad:Fail"},
    };
    // One manager serves all the rows, so each row must leave the rewarded slot free for the next.
    // The IsProcessing check at the end of the loop guards that.
    Make(0.0f);
    for (const Case& c : cases) {
        answers.got.clear();
        // These come with no request in flight. If the manager kept them, the request below would
        // be answered with a stale result.
        for (R r : c.before) provider->Announce(AdType::Rewarded, r);
        Frames(1);
        AdsManager::ShowAd(AdType::Rewarded, answers.For("ad"));
        for (R r : c.during) provider->Announce(AdType::Rewarded, r);
        Frames(1);
        for (R r : c.after) provider->Announce(AdType::Rewarded, r);
        // Two more frames give a late repeat the chance to cause a second callback, which would
        // show up as an extra entry in the list.
        Frames(2);
        EXPECT_EQ(answers.got, Lines{c.expected}) << c.name;
        EXPECT_FALSE(manager->IsProcessing(AdType::Rewarded)) << c.name;
    }
}

TEST_F(AdsManagerTest, WithoutAProviderEveryRequestFailsOnceInTheNextUpdate) {
    {
        // The inner scope closes the batch, so creation is complete before the warning is counted.
        CreationBatch batch;
        manager = GameObject::Create("AdsManager")->AddComponent<AdsManager>();
        manager->minimumInterstitialDelay = 0.0f;
    }
    EXPECT_EQ(log.Lines(LogType::Warning).size(), 1u);
    AdsManager::ShowAd(AdType::Rewarded, answers.For("ad"));
    // The request is accepted and fails later, in the update. With no manager at all, the answer
    // comes inside the call and is a success.
    EXPECT_TRUE(answers.got.empty());
    // One frame would be enough for the answer; the further two would reveal a failure delivered
    // more than once.
    Frames(3);
    EXPECT_EQ(answers.got, Lines{"ad:Fail"});
}

TEST_F(AdsManagerTest, AnUnknownAdTypeFailsAtOnce) {
    Make(0.0f);
    // The cast makes a value that names no kind. The delay is zero, so the failure does not come
    // from the wait, and the request is turned away before it reaches the provider.
    AdsManager::ShowAd(static_cast<AdType>(7), answers.For("ad"));
    EXPECT_EQ(answers.got, Lines{"ad:Fail"});
    EXPECT_TRUE(provider->requests.empty());
}

// ---------------------------------------------------------------------------------------------------
// The remote interstitial delay

class AdsManagerRemoteDelayTest : public AdsManagerTest {
protected:
    void MakeWithRemoteConfig() {
        // The remote-config manager is created first, so it already exists when the ads manager
        // comes to life with its authored 5 s.
        GameObject::Create("RemoteConfigManager")->AddComponent<RemoteConfigManager>();
        Make(5.0f);
    }
    // Frames until the remote configuration has loaded (the dependency check answers from a thread).
    void LoadRemoteConfig() {
        // Joining the worker before each frame makes the result independent of thread timing. The
        // limit of 600 frames, 10 s of game time, ends the loop if the load fails, so reaching the
        // end does not prove that it loaded.
        for (int i = 0; i < 600 && !RemoteConfigManager::instance()->remoteConfigInitialized; ++i) {
            services.RemoteConfig().JoinDependencyWorker();
            Frames(1);
        }
    }
};

TEST_F(AdsManagerRemoteDelayTest, TheRemoteValueReplacesTheAuthoredDelayAndRestartsTheWait) {
    test::WriteBytes(folder / LocalRemoteConfig::FILE_NAME, R"({"interstitial_delay": 30})");
    MakeWithRemoteConfig();
    EXPECT_FLOAT_EQ(manager->minimumInterstitialDelay, 5.0f);
    LoadRemoteConfig();
    ASSERT_TRUE(RemoteConfigManager::instance()->remoteConfigInitialized);
    EXPECT_FLOAT_EQ(manager->minimumInterstitialDelay, 30.0f);
    // The new wait is counted from the moment the value arrives and not from creation. The
    // comparison with the current time works because LoadRemoteConfig stops right after the frame
    // that finished the load.
    EXPECT_FLOAT_EQ(manager->nextValidInterstitialTimestamp, Time::time() + 30.0f);
}

TEST_F(AdsManagerRemoteDelayTest, WithNoRemoteValueTheDelayIsTheDefault240) {
    MakeWithRemoteConfig();
    LoadRemoteConfig();
    // The authored delay was 5 s, so 240 shows both that the load finished and that its default
    // replaced the authored value.
    EXPECT_FLOAT_EQ(manager->minimumInterstitialDelay, 240.0f);
}

TEST_F(AdsManagerRemoteDelayTest, WhenTheRemoteConfigurationNeverLoadsTheAuthoredDelayStays) {
    // Set before the manager is created, so that its check meets this status however early it
    // asks.
    services.RemoteConfig().SetDependencyStatus(DependencyStatus::UnavailableMissing);
    MakeWithRemoteConfig();
    for (int i = 0; i < 10; ++i) {
        services.RemoteConfig().JoinDependencyWorker();
        Frames(1);
    }
    EXPECT_FLOAT_EQ(manager->minimumInterstitialDelay, 5.0f);
    // With the ten frames above this makes 310 frames, about 5.17 s, just past the authored 5 s.
    // Under the 240 s default the request would still be refused.
    Frames(300);  // 5 s in all
    AdsManager::ShowAd(AdType::Interstitial, answers.For("ad"));
    EXPECT_EQ(provider->requests, std::vector<AdType>{AdType::Interstitial});
}

}  // namespace
}  // namespace zemba
