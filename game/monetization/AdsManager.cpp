/*
 * Lets callers request an ad and brings each accepted request its result later through a callback.
 * ShowAd refuses at once what can't run now, and otherwise Request fills the slot of that ad type
 * and asks the provider. The provider's announcement goes through OnAdFinished, which only stores
 * the result in the slot, and Update then delivers it and frees the slot. A timestamp shared by
 * both ad types keeps interstitials apart.
 */
#include "game/monetization/AdsManager.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Time.h"
#include "engine/text/Format.h"
#include "game/monetization/AdsLogger.h"
#include "game/monetization/RemoteConfigManager.h"

namespace zemba {
namespace {

std::size_t SlotOf(AdType type) { return static_cast<std::size_t>(type); }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] request slot

void AdParamsWrapper::SetCallback(AdResultDelegate newCallback) {
    callback = std::move(newCallback);
    // Kept apart from the callback itself, so a request made with an empty callback still occupies
    // the slot.
    callbackIsSet = true;
}

bool AdParamsWrapper::SetResultForHandling(AdResult result) {
    // Takes one result per request: if Fail is stored and Success arrives before Update, the Fail
    // stands and the caller gets false.
    if (!callbackIsSet || shouldHandle) return false;
    lastResult = result;
    shouldHandle = true;
    return true;
}

void AdParamsWrapper::TryHandle() {
    if (!shouldHandle) return;
    // Moved to a local first, so the callable being run is not the slot's own member.
    AdResultDelegate deliver = std::move(callback);
    if (deliver) deliver(lastResult);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    callback = nullptr;
    // The flags fall only after the callback has returned, so a result announced from inside it is
    // refused and can't replace the one being delivered.
    shouldHandle = false;
    callbackIsSet = false;
    AdsLogger::Log("Ad result handled: " + std::string(ToString(adType)) + ", " + std::string(ToString(lastResult)));
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] manager

void AdsManager::ShowAd(AdType adType, AdResultDelegate callback) {
    // The checks run from general to specific, and each refusal calls the callback before ShowAd
    // returns. An accepted request is answered from Update instead, so callers must cope with both
    // timings.
    AdsManager* manager = instance();
    if (!manager) {
        AdsLogger::Log("AdsManager instance is null, assuming success.");
        if (callback) callback(AdResult::Success);
        return;
    }
    // Must come before the slot lookup, since SlotOf is a bare cast and a value such as 2 would
    // index past the two slots.
    if (!IsAdType(adType)) {
        AdsLogger::Log("Unknown ad type " + FormatInt(static_cast<int>(adType)) + ", can't show it.");
        if (callback) callback(AdResult::Fail);
        return;
    }
    const float remaining = manager->nextValidInterstitialTimestamp - Time::time();
    // Only interstitials wait. With a 30 s delay and an ad that ended at 100 s, a request at 120 s
    // has 10 s remaining and fails, while one at 130 s passes.
    if (adType == AdType::Interstitial && remaining > 0.0f) {
        AdsLogger::Log("Can't show interstitial yet. Time remaining: " + FormatGeneral(remaining));
        if (callback) callback(AdResult::Fail);
        return;
    }
    if (!manager->adWrappers[SlotOf(adType)].IsAvailable()) {
        AdsLogger::Log("Ad is already processing, can't show it yet: " + std::string(ToString(adType)));
        if (callback) callback(AdResult::Fail);
        return;
    }
    manager->Request(adType, std::move(callback));
}

void AdsManager::SetBanner(bool active) {
    if (AdsManager* manager = instance(); manager && manager->provider) manager->provider->SetBanner(active);
}

bool AdsManager::IsProcessing(AdType adType) const {
    return IsAdType(adType) && !adWrappers[SlotOf(adType)].IsAvailable();
}

void AdsManager::Request(AdType adType, AdResultDelegate callback) {
    AdParamsWrapper& slot = adWrappers[SlotOf(adType)];
    // The slot is marked before the provider is asked: a provider may answer inside ShowAd.
    slot.SetCallback(std::move(callback));
    // With no provider the Fail is put in the slot rather than handed over here, so it reaches the
    // caller by way of Update like other results.
    if (provider)
        provider->ShowAd(adType);
    else
        slot.SetResultForHandling(AdResult::Fail);
}

void AdsManager::Awake() {
    MonoSingleton::Awake();
    provider = GetComponent<IAdsIntegrationProvider>();
    if (provider)
        provider->AdFinishedEvent_ThreadUnsafe.Add(this, &AdsManager::OnAdFinished);
    else
        Debug::LogWarning(std::string(AdsLogger::PREFIX) + "AdsManager on \"" + gameObject().name() +
                          "\" has no ad provider on its object; every ad request fails.");
    // The slot index equals the enumerator's value, which SlotOf relies on: 0 is Interstitial and
    // 1 is Rewarded.
    for (int i = 0; i < AD_TYPE_COUNT; ++i) adWrappers[static_cast<std::size_t>(i)].adType = static_cast<AdType>(i);
    // The wait starts here too, so the first interstitial is held back by the full delay.
    nextValidInterstitialTimestamp = Time::time() + minimumInterstitialDelay;
}

void AdsManager::Start() {
    if (RemoteConfigManager* remote = RemoteConfigManager::instance()) {
        // The Ref lets the notification arrive after this manager is gone and then do nothing.
        remote->NotifyWhenRemoteValuesLoaded([self = Ref<AdsManager>(this)] {
            if (self) self->ApplyRemoteDelay();
        });
    }
}

void AdsManager::ApplyRemoteDelay() {
    RemoteConfigManager* remote = RemoteConfigManager::instance();
    if (!remote) return;
    const float delay = remote->GetRemoteFloat(RemoteConfigManager::DefaultKeys::interstitialDelay);
    // NaN would pass the comparison with 0, so finiteness is tested as well. A delay of 0 is
    // accepted and means no wait.
    if (!std::isfinite(delay) || delay < 0.0f) {
        AdsLogger::Log("Remote \"" + std::string(RemoteConfigManager::DefaultKeys::interstitialDelay) + "\" = " +
                       FormatGeneral(delay) + " is not a delay; keeping " + FormatGeneral(minimumInterstitialDelay) + " s.");
        return;
    }
    minimumInterstitialDelay = delay;
    // The wait restarts from now instead of being adjusted: if it was to end at 40 s and a delay
    // of 30 arrives at 25 s, it now ends at 55 s.
    nextValidInterstitialTimestamp = Time::time() + minimumInterstitialDelay;
}

// Runs inside the provider's announcement, possibly while Request is still in its ShowAd call, so
// it stores the result and leaves the callback to Update. The wait restarts before the type check,
// so even an unknown type postpones the next interstitial.
void AdsManager::OnAdFinished(AdType adType, AdResult result) {
    // Every announcement restarts the interstitial wait, answered or not: an ad was on screen.
    nextValidInterstitialTimestamp = Time::time() + minimumInterstitialDelay;
    if (!IsAdType(adType)) {
        AdsLogger::Log("Result for an unknown ad type " + FormatInt(static_cast<int>(adType)) + " ignored.");
        return;
    }
    AdParamsWrapper& slot = adWrappers[SlotOf(adType)];
    if (!slot.SetResultForHandling(result))
        AdsLogger::Log("Ad result " + std::string(ToString(adType)) + ", " + std::string(ToString(result)) +
                       (slot.IsAvailable() ? " came with no request in flight; ignored."
                                           : " came after the request was answered; ignored."));
}

void AdsManager::Update() {
    // Slots are visited in enumerator order, so when both hold a result the interstitial's
    // callback runs before the rewarded one's.
    for (AdParamsWrapper& slot : adWrappers) slot.TryHandle();
}

void AdsManager::OnDestroy() {
    if (provider) provider->AdFinishedEvent_ThreadUnsafe.Remove(this, &AdsManager::OnAdFinished);
}

}  // namespace zemba
