// The ad-mediation SDK as the game's mediation ad provider drives it: start-up with the account key,
// privacy settings, and interstitial and rewarded ads that are loaded, checked for readiness and shown,
// each step answered by an event. Ad units are named by the account's ad unit identifiers. Main thread
// only; every event is raised on the main thread in a later frame than the call it answers (the
// implementations say in which phase), so a receiver may call back into the SDK freely.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/services/SdkKey.h"

namespace zemba {

enum class AdErrorCode : std::uint8_t { NoNetwork = 0, NotInitialized = 1, NotReady = 2, NoFill = 3, Other = 4 };

struct AdError {
    AdErrorCode code = AdErrorCode::Other;
    std::string message;
};

// What the game hands over before start-up (consent, sale of data, age restriction, and the ad
// network's data-processing options with their country and state codes).
struct AdPrivacySettings {
    bool hasUserConsent = false;
    bool doNotSell = false;
    bool ageRestrictedUser = false;
    std::vector<std::string> dataProcessingOptions;
    int dataProcessingCountry = 0;
    int dataProcessingState = 0;
};

class AdMediationSdk {
public:
    AdMediationSdk() = default;
    virtual ~AdMediationSdk() = default;
    AdMediationSdk(const AdMediationSdk&) = delete;
    AdMediationSdk& operator=(const AdMediationSdk&) = delete;

    // ---- start-up: answered by SdkInitializedEvent(success) ----
    virtual void Initialize(const SdkKey& key) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void ShowMediationDebugger() = 0;

    // ---- privacy ----
    virtual void SetHasUserConsent(bool consent) = 0;
    virtual void SetDoNotSell(bool doNotSell) = 0;
    virtual void SetIsAgeRestrictedUser(bool restricted) = 0;
    virtual void SetDataProcessingOptions(std::vector<std::string> options, int country, int state) = 0;

    // ---- interstitials: loaded / load failed; displayed / display failed, then hidden ----
    virtual void LoadInterstitial(std::string_view adUnitId) = 0;
    virtual bool IsInterstitialReady(std::string_view adUnitId) const = 0;
    virtual void ShowInterstitial(std::string_view adUnitId) = 0;

    // ---- rewarded ads: as interstitials, plus the reward confirmation, before or after hidden ----
    virtual void LoadRewarded(std::string_view adUnitId) = 0;
    virtual bool IsRewardedReady(std::string_view adUnitId) const = 0;
    virtual void ShowRewarded(std::string_view adUnitId) = 0;

    // Arguments: the ad unit identifier (and the error).
    Event<bool> SdkInitializedEvent;
    Event<const std::string&> InterstitialLoadedEvent;
    Event<const std::string&, const AdError&> InterstitialLoadFailedEvent;
    Event<const std::string&> InterstitialDisplayedEvent;
    Event<const std::string&, const AdError&> InterstitialDisplayFailedEvent;
    Event<const std::string&> InterstitialHiddenEvent;
    Event<const std::string&> RewardedLoadedEvent;
    Event<const std::string&, const AdError&> RewardedLoadFailedEvent;
    Event<const std::string&> RewardedDisplayedEvent;
    Event<const std::string&, const AdError&> RewardedDisplayFailedEvent;
    Event<const std::string&> RewardedHiddenEvent;
    Event<const std::string&> RewardReceivedEvent;
};

}  // namespace zemba
