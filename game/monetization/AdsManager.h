// The one way the game asks for an advertisement: AdsManager::ShowAd(type, callback). The manager
// keeps interstitials apart by a minimum delay (the remote value "interstitial_delay" once the remote
// configuration has loaded), lets one request per ad kind be in flight, and hands each result to its
// caller in the manager's own per-frame update, whatever moment of the frame the provider announced it.
//
// Every request gets exactly one callback: at once when it is refused (no manager: Success; too early
// or already in flight: Fail), otherwise later with the provider's answer. The first announcement made
// while a request is in flight is its answer; a repeat before the manager's update, or an announcement
// with no request in flight, reaches nobody. Announcements carry no request identity, so a repeat
// arriving after the next request of the same kind has started cannot be told apart: providers must
// announce each show once (the mediation provider does, whatever order its SDK answers in).
//
// A callback runs a frame or more after the request, when the caller's scene may have gone: capture a
// Ref to the owner and test it, never a bare `this`.
#pragma once

#include <array>

#include "game/framework/MonoSingleton.h"
#include "game/monetization/AdTypes.h"
#include "game/monetization/IAdsIntegrationProvider.h"

namespace zemba {

// One request slot per ad kind: free, in flight (callback stored, provider asked), or holding the
// answer until the manager's update delivers it.
struct AdParamsWrapper {
    AdType adType = AdType::Interstitial;
    bool shouldHandle = false;   // an answer waits to be delivered
    bool callbackIsSet = false;  // a request is in flight (also with an empty callback)
    AdResult lastResult = AdResult::Fail;
    AdResultDelegate callback;

    bool IsAvailable() const { return !callbackIsSet; }
    void SetCallback(AdResultDelegate newCallback);
    // Keeps the first answer to the request in flight; false when the answer reaches nobody.
    bool SetResultForHandling(AdResult result);
    // Delivers a waiting answer and frees the slot. The slot stays in flight while the callback runs,
    // so a request for the same kind made from inside it is refused.
    void TryHandle();
};

class AdsManager : public MonoSingleton<AdsManager> {
public:
    float minimumInterstitialDelay = 240.0f;     // authored, seconds; replaced by the remote value
    float nextValidInterstitialTimestamp = 0.0f; // game seconds

    static void ShowAd(AdType adType, AdResultDelegate callback);
    static void SetBanner(bool active);

    bool IsProcessing(AdType adType) const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Request(AdType adType, AdResultDelegate callback);
    void OnAdFinished(AdType adType, AdResult result);
    void ApplyRemoteDelay();

    std::array<AdParamsWrapper, AD_TYPE_COUNT> adWrappers{};
    IAdsIntegrationProvider* provider = nullptr;  // a component of this object
};

}  // namespace zemba
