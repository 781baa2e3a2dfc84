/*
 * Turns the mediation SDK's stream of events into one answer per ad request and keeps the next ad
 * loading. Awake picks the SDK and subscribes, StartSDK initialises it, and a successful start
 * requests the first ads. ShowAd moves a kind from None to Showing, and the SDK handlers or
 * RewardWaiter bring it back through Finish, which raises the finished event. Those two Show
 * states decide whether an SDK event belongs to a request, so they must be set before the SDK is
 * called. Loading runs on beside this: display, close and failure events each lead to another
 * load.
 */
#include "game/monetization/MediationAdIntegrationProvider.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/PlatformServices.h"
#include "engine/storage/PersistentFolder.h"
#include "engine/text/Format.h"
#include "game/monetization/AdsLogger.h"

namespace zemba {
namespace {

// Caps the delay at 2^6 = 64 seconds.
constexpr int MAX_RETRY_EXPONENT = 6;

// Adds a handler and stores the matching removal. The removal keeps a reference to the event, so
// the SDK must still exist when OnDestroy runs it.
template <class E, class H>
void Listen(std::vector<std::function<void()>>& unsubscribers, E& event, H handler) {
    const ListenerId id = event.Add(std::move(handler));
    unsubscribers.push_back([&event, id] { event.Remove(id); });
}

}  // namespace

// Doubles with each failure: 3 failures give 2^3 = 8 s, while 9 are clamped to 6 and give 64 s.
// Zero or a negative count gives 1 s.
float MediationAdIntegrationProvider::RetryDelay(int failures) {
    return std::exp2(static_cast<float>(std::clamp(failures, 0, MAX_RETRY_EXPONENT)));
}

void MediationAdIntegrationProvider::Awake() {
    activeInterstitialKey = androidInterstitialKey;
    activeRewardedKey = androidRewardedKey;
    initialized = false;
    rewardedSignal = false;
    interstitialRetryCount = 0;
    rewardedRetryCount = 0;
    AdsLogger::Log("Ad-mediation SDK start-up begins.");
    // An SDK assigned beforehand wins over the platform's.
    if (!sdk) {
        if (PlatformServices* services = PlatformServices::Current()) sdk = &services->AdMediation();
    }
    if (!sdk) {
        Debug::LogWarning(std::string(AdsLogger::PREFIX) + "No ad-mediation SDK on this platform; every ad request fails.");
        return;
    }
    sdk->SetHasUserConsent(true);
    sdk->SetDoNotSell(false);
    sdk->SetIsAgeRestrictedUser(false);
    sdk->SetDataProcessingOptions({"LDU"}, 0, 0);
    Subscribe();
}

void MediationAdIntegrationProvider::OnDestroy() {
    // The handlers capture a bare `this` and the SDK outlives the component, so a handler left
    // subscribed would run on a destroyed object.
    for (auto& unsubscribe : unsubscribers) unsubscribe();
    unsubscribers.clear();
}

void MediationAdIntegrationProvider::Subscribe() {
    AdMediationSdk& s = *sdk;
    using Unit = const std::string&;
    using Error = const AdError&;
    auto& u = unsubscribers;
    Listen(u, s.SdkInitializedEvent, [this](bool success) { OnSdkInitialized(success); });

    Listen(u, s.InterstitialLoadedEvent, [this](Unit) { interstitialRetryCount = 0; });
    Listen(u, s.InterstitialLoadFailedEvent, [this](Unit, Error) {
        // Counted before the delay is computed, so the first failure passes 1 and waits 2 s.
        ++interstitialRetryCount;
        StartRoutine(RetryLoad(AdType::Interstitial, RetryDelay(interstitialRetryCount)));
    });
    Listen(u, s.InterstitialDisplayedEvent, [this](Unit) {
        // The request is answered as soon as the ad appears. The later hidden event then finds
        // None and only loads again.
        if (interstitialShow != Show::None) Finish(AdType::Interstitial, AdResult::Success);
        sdk->LoadInterstitial(activeInterstitialKey);
    });
    Listen(u, s.InterstitialDisplayFailedEvent, [this](Unit, Error) {
        if (interstitialShow != Show::None) Finish(AdType::Interstitial, AdResult::Fail);
        sdk->LoadInterstitial(activeInterstitialKey);
    });
    Listen(u, s.InterstitialHiddenEvent, [this](Unit) {
        // An ad that closes was on screen, even if the SDK never said it was displayed.
        if (interstitialShow != Show::None) Finish(AdType::Interstitial, AdResult::Success);
        sdk->LoadInterstitial(activeInterstitialKey);
    });

    Listen(u, s.RewardedLoadedEvent, [this](Unit) { rewardedRetryCount = 0; });
    Listen(u, s.RewardedLoadFailedEvent, [this](Unit, Error) {
        ++rewardedRetryCount;
        StartRoutine(RetryLoad(AdType::Rewarded, RetryDelay(rewardedRetryCount)));
    });
    Listen(u, s.RewardedDisplayFailedEvent, [this](Unit, Error) {
        // Only a show that has not closed yet can fail to display; the waiter answers a closed one.
        if (rewardedShow == Show::Showing) Finish(AdType::Rewarded, AdResult::Fail);
        sdk->LoadRewarded(activeRewardedKey);
    });
    Listen(u, s.RewardReceivedEvent, [this](Unit) {
        // Only recorded here, even when the reward comes before the close; RewardWaiter turns it
        // into the answer once the ad is hidden.
        if (rewardedShow != Show::None) rewardedSignal = true;
    });
    Listen(u, s.RewardedHiddenEvent, [this](Unit) {
        // Leaving Showing here means a second hidden event cannot start a second waiter. If the
        // reward is already in, the waiter succeeds on its first check without waiting a frame.
        if (rewardedShow == Show::Showing) {
            rewardedShow = Show::AwaitingReward;
            StartRoutine(RewardWaiter());
        }
        sdk->LoadRewarded(activeRewardedKey);
    });
}

void MediationAdIntegrationProvider::StartSDK() {
    if (!sdk) return;
    PlatformServices* services = PlatformServices::Current();
    // An SDK assigned by hand can be used without platform services; the key then comes from the
    // settings in the persistent folder.
    sdk->Initialize(services ? services->AdSdkKey() : SdkKey::FromSettings(PersistentFolder::Path()));
}

void MediationAdIntegrationProvider::OnSdkInitialized(bool success) {
    initialized = success;
    if (!success) {
        AdsLogger::Log("Ad-mediation SDK failed to start; ad requests will fail.");
        return;
    }
    AdsLogger::Log("Ad-mediation SDK started.");
    if (debug) {
        AdsLogger::Log("Debug mode: opening the mediation debugger.");
        sdk->ShowMediationDebugger();
    }
    // Starts the loading cycle; from here on the event handlers request each following ad.
    sdk->LoadInterstitial(activeInterstitialKey);
    sdk->LoadRewarded(activeRewardedKey);
}

// A refused show raises the finished event inside this call, so the caller must be ready for its
// answer before ShowAd returns.
void MediationAdIntegrationProvider::ShowAd(AdType adType) {
    if (!IsAdType(adType)) return;
    if (!sdk || !initialized) {
        AdFinishedEvent_ThreadUnsafe.Invoke(adType, AdResult::Fail);
        return;
    }
    if (adType == AdType::Rewarded) {
        // AwaitingReward counts as busy too, so a new show cannot take over the signal of one
        // whose reward is still open.
        if (rewardedShow != Show::None || !sdk->IsRewardedReady(activeRewardedKey)) {
            AdFinishedEvent_ThreadUnsafe.Invoke(AdType::Rewarded, AdResult::Fail);
            return;
        }
        // The old signal is cleared and the state set before the SDK call. If the SDK reported a
        // failure from inside ShowRewarded, a state still at None would make the handler ignore it
        // and the request would go unanswered.
        rewardedSignal = false;
        rewardedShow = Show::Showing;
        sdk->ShowRewarded(activeRewardedKey);
        return;
    }
    if (interstitialShow != Show::None || !sdk->IsInterstitialReady(activeInterstitialKey)) {
        AdFinishedEvent_ThreadUnsafe.Invoke(AdType::Interstitial, AdResult::Fail);
        return;
    }
    interstitialShow = Show::Showing;
    sdk->ShowInterstitial(activeInterstitialKey);
}

void MediationAdIntegrationProvider::SetBanner(bool) {}

// The state returns to None before the event is raised, so a receiver that asks again at once does
// not find this kind busy.
void MediationAdIntegrationProvider::Finish(AdType adType, AdResult result) {
    (adType == AdType::Rewarded ? rewardedShow : interstitialShow) = Show::None;
    AdFinishedEvent_ThreadUnsafe.Invoke(adType, result);
}

// Makes a single attempt. If that load fails too, the load-failed handler raises the count and
// starts another routine with the longer delay.
Routine MediationAdIntegrationProvider::RetryLoad(AdType adType, float delay) {
    AdsLogger::Log("Loading the next " + std::string(ToString(adType)) + " ad in " + FormatGeneral(delay) + " s.");
    // Real time: the respawn offer freezes the game, and that is when a rewarded ad is wanted.
    co_await WaitForSecondsRealtime{delay};
    if (adType == AdType::Rewarded)
        sdk->LoadRewarded(activeRewardedKey);
    else
        sdk->LoadInterstitial(activeInterstitialKey);
}

Routine MediationAdIntegrationProvider::RewardWaiter() {
    // Real time too: a game frozen for the respawn offer must still time out.
    float timer = 0.0f;
    // The signal is tested before the timeout, so a reward arriving in the frame where time runs
    // out still succeeds. The comparison is strict: with a 1 s limit and 0.25 s frames, the fourth
    // frame reaches 1.0 and waits on, and the fifth reaches 1.25 and fails. `check > 0` grants at
    // least one frame whatever the limit.
    for (int check = 0;; ++check) {
        if (rewardedSignal) {
            Finish(AdType::Rewarded, AdResult::Success);
            co_return;
        }
        if (check > 0 && timer > rewardedTimeoutDuration) {
            Finish(AdType::Rewarded, AdResult::Fail);
            co_return;
        }
        co_await NextFrame{};
        timer += Time::unscaledDeltaTime();
    }
}

}  // namespace zemba
