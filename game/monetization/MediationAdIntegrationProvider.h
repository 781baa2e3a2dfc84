// The production ad provider: drives the platform's ad-mediation SDK. It keeps one interstitial and
// one rewarded ad loaded (failed loads are retried after 2, 4, 8, 16, 32, then 64 s of real time), and
// announces every show it starts exactly once:
//   interstitial  displayed (or closed without a word on display) -> Success; display failed -> Fail
//   rewarded      the reward confirmation (before or after the ad closes) -> Success; a failed
//                 display, or a close with no confirmation within rewardedTimeoutDuration -> Fail
// Announcements the SDK makes outside a show (a second hidden, a late reward, a failure after the ad
// has been answered) change nothing. Until the SDK has started (StartSDK, called by the analytics
// start-up) every request fails.
//
// The account key is not a field: it is read from the settings at StartSDK and handed straight to the
// SDK (see engine/services/SdkKey.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/services/AdMediationSdk.h"
#include "game/monetization/IAdsIntegrationProvider.h"

namespace zemba {

class MediationAdIntegrationProvider : public Component, public IAdsIntegrationProvider {
public:
    bool debug = false;                    // authored: open the SDK's mediation debugger after start-up
    float rewardedTimeoutDuration = 1.0f;  // authored, real seconds to wait for the reward after a close
    std::string androidInterstitialKey, androidRewardedKey;  // authored ad unit identifiers
    std::string iOSInterstitialKey, iOSRewardedKey;
    // The SDK to drive; when left empty, the platform services' one is taken on creation. Either way it
    // outlives this component (the platform services are destroyed after every scene object).
    AdMediationSdk* sdk = nullptr;

    bool initialized = false;
    bool rewardedSignal = false;  // the reward of the current rewarded show is confirmed
    int interstitialRetryCount = 0, rewardedRetryCount = 0;
    std::string activeInterstitialKey, activeRewardedKey;

    void StartSDK();
    void ShowAd(AdType adType) override;
    void SetBanner(bool active) override;

    void Awake() override;
    void OnDestroy() override;

    // Seconds before the next load after `failures` consecutive failed loads.
    static float RetryDelay(int failures);

private:
    enum class Show { None, Showing, AwaitingReward };

    void Subscribe();
    void OnSdkInitialized(bool success);
    void Finish(AdType adType, AdResult result);
    Routine RetryLoad(AdType adType, float delay);
    Routine RewardWaiter();

    Show interstitialShow = Show::None;
    Show rewardedShow = Show::None;
    std::vector<std::function<void()>> unsubscribers;  // one per SDK event handler
};

}  // namespace zemba
