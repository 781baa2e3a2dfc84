// The mediation provider's own rules: what it hands the SDK on creation and at start-up, what a failed
// start-up means, the capped back-off of failed loads (on real time, so also while the game is frozen),
// and the reward that may come just after the ad closes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "game/monetization/MediationAdIntegrationProvider.h"
#include "tests/game/monetization/MonetizationFixture.h"

namespace zemba {
namespace {

using Results = std::vector<std::string>;

class MediationAdIntegrationProviderTest : public test::MonetizationFixture {
protected:
    // The batch closes at the end of this constructor, so the SDK, the timeout and both platform
    // keys are set before the provider comes to life and picks its key.
    MediationAdIntegrationProviderTest() {
        CreationBatch batch;
        provider = GameObject::Create("AdsManager")->AddComponent<MediationAdIntegrationProvider>();
        provider->sdk = &sdk;
        provider->rewardedTimeoutDuration = 1.0f;
        provider->androidRewardedKey = "android-rewarded";
        provider->iOSRewardedKey = "ios-rewarded";
        provider->AdFinishedEvent_ThreadUnsafe.Add([this](AdType t, AdResult r) {
            results.push_back(std::string(ToString(t)) + ":" + std::string(ToString(r)));
        });
    }
    // The time scale is global. A test that freezes it would otherwise leave later tests with a
    // stopped clock.
    ~MediationAdIntegrationProviderTest() override { Time::SetTimeScale(1.0f); }
    // The scripted SDK does not answer by itself, so the test raises the initialised event, with
    // the outcome it wants to see handled.
    void Start(bool success) {
        provider->StartSDK();
        sdk.SdkInitializedEvent.Invoke(success);
    }

    MediationAdIntegrationProvider* provider = nullptr;
    Results results;
};

TEST_F(MediationAdIntegrationProviderTest, CreationHandsOverThePrivacySettingsAndPicksTheAndroidUnits) {
    EXPECT_TRUE(sdk.privacy.hasUserConsent);
    EXPECT_FALSE(sdk.privacy.doNotSell);
    EXPECT_FALSE(sdk.privacy.ageRestrictedUser);
    EXPECT_EQ(sdk.privacy.dataProcessingOptions, std::vector<std::string>{"LDU"});
    EXPECT_EQ(sdk.privacy.dataProcessingCountry, 0);
    EXPECT_EQ(sdk.privacy.dataProcessingState, 0);
    EXPECT_EQ(provider->activeRewardedKey, "android-rewarded");
}

TEST_F(MediationAdIntegrationProviderTest, StartUpHandsOverTheKeyFromTheSettingsThenLoadsOneOfEach) {
    // A key from the environment would be handed over in place of the one in the file, and the
    // comparison below would fail.
    if (std::getenv("ZEMBA_AD_SDK_KEY")) GTEST_SKIP() << "the environment supplies a key";
    // Writing the file after creation is early enough, because the key is looked up when the SDK
    // is started.
    test::WriteBytes(folder / SdkKey::SETTINGS_FILE, R"({"sdkKey":"publisher-key"})");
    provider->debug = true;
    EXPECT_EQ(sdk.initializeCalls, 0) << "the SDK waits for the analytics start-up";
    Start(true);
    EXPECT_EQ(sdk.keyHandedOver, "publisher-key");
    EXPECT_TRUE(provider->initialized);
    EXPECT_EQ(sdk.debuggerOpened, 1);
    EXPECT_EQ(sdk.interstitialLoads, 1);
    EXPECT_EQ(sdk.rewardedLoads, 1);
}

TEST_F(MediationAdIntegrationProviderTest, AfterAFailedStartUpEveryRequestFails) {
    Start(false);
    EXPECT_FALSE(provider->initialized);
    EXPECT_EQ(sdk.rewardedLoads, 0);
    // No frame runs before the check: this provider announces the failure inside ShowAd. Holding
    // answers back until an update is the ads manager's part.
    provider->ShowAd(AdType::Rewarded);
    provider->ShowAd(AdType::Interstitial);
    EXPECT_EQ(results, (Results{"Rewarded:Fail", "Interstitial:Fail"}));
    EXPECT_TRUE(sdk.shows.empty());
}

TEST_F(MediationAdIntegrationProviderTest, FailedLoadsAreRetriedAfterACappedDoublingDelayOnRealTime) {
    Start(true);
    Time::SetTimeScale(0.0f);  // frozen for the respawn offer: loads still retry
    // The wait starts at 2 s and doubles with each failure in a row. The sixth failure reaches 64
    // s, and the seventh stays there instead of going to 128.
    const float expected[] = {2, 4, 8, 16, 32, 64, 64};
    for (float delay : expected) {
        const int loads = sdk.rewardedLoads;
        sdk.RaiseFailure(sdk.RewardedLoadFailedEvent);
        // Measured on the unscaled clock, since game time stands still at scale zero. The 100 s
        // limit in the loop is above the longest wait and ends the loop if no retry comes.
        const double start = world.clock.unscaledTime;
        while (sdk.rewardedLoads == loads && world.clock.unscaledTime - start < 100.0) world.Frame(0.05);
        // Frames advance by 0.05 s, so a retry can be seen up to one step late; 0.051 allows for
        // that step and a little rounding.
        EXPECT_NEAR(world.clock.unscaledTime - start, delay, 0.051) << "after failure " << provider->rewardedRetryCount;
    }
    // A successful load clears the count, so the next failure is number one again and waits 2 s.
    sdk.Raise(sdk.RewardedLoadedEvent);
    EXPECT_EQ(provider->rewardedRetryCount, 0);
    EXPECT_FLOAT_EQ(MediationAdIntegrationProvider::RetryDelay(1), 2.0f);
}

TEST_F(MediationAdIntegrationProviderTest, ARewardJustAfterTheCloseCountsAndNoRewardFailsOnceTheTimeoutHasPassed) {
    Start(true);
    provider->ShowAd(AdType::Rewarded);
    // The close comes before any reward. The provider must hold the result open for the timeout,
    // set to 1 s in this fixture, instead of reporting a failure at once.
    sdk.Raise(sdk.RewardedHiddenEvent);
    world.RunFrames(6, 1.0 / 60.0);  // 0.1 s
    EXPECT_TRUE(results.empty());
    sdk.Raise(sdk.RewardReceivedEvent);
    // The reward event alone is not checked for a result; a frame runs first so that the provider
    // can announce it.
    world.Frame(1.0 / 60.0);
    EXPECT_EQ(results, Results{"Rewarded:Success"});

    results.clear();
    provider->ShowAd(AdType::Rewarded);
    sdk.Raise(sdk.RewardedHiddenEvent);
    world.RunFrames(55, 1.0 / 60.0);  // 0.92 s: still waiting
    EXPECT_TRUE(results.empty());
    // 55 + 10 = 65 frames are about 1.08 s, past the 1 s timeout. The single entry shows that the
    // missing reward is reported once.
    world.RunFrames(10, 1.0 / 60.0);
    EXPECT_EQ(results, Results{"Rewarded:Fail"});
}

}  // namespace
}  // namespace zemba
