// An ad-mediation SDK whose every event the test raises itself, in any order and at any moment; it only
// records what the game asked of it.
#pragma once

#include <string>
#include <vector>

#include "engine/services/AdMediationSdk.h"
#include "game/monetization/AdTypes.h"

namespace zemba::test {

// Stands in for the mediation SDK by turning each request into a counter, a list entry or a stored
// setting, with no reply following by itself. The test reads these public fields afterwards, sets
// the two readiness flags to choose what the game is told, and plays the SDK's answer by passing
// an event to Raise or RaiseFailure.
class ScriptedAdMediationSdk final : public AdMediationSdk {
public:
    void Initialize(const SdkKey& key) override {
        ++initializeCalls;
        keyHandedOver = std::string(key.Reveal());
    }
    // Stays false even after Initialize, so a test must raise an event to report that start-up is
    // done.
    bool IsInitialized() const override { return false; }
    void ShowMediationDebugger() override { ++debuggerOpened; }

    void SetHasUserConsent(bool consent) override { privacy.hasUserConsent = consent; }
    void SetDoNotSell(bool doNotSell) override { privacy.doNotSell = doNotSell; }
    void SetIsAgeRestrictedUser(bool restricted) override { privacy.ageRestrictedUser = restricted; }
    void SetDataProcessingOptions(std::vector<std::string> options, int country, int state) override {
        privacy.dataProcessingOptions = std::move(options);
        privacy.dataProcessingCountry = country;
        privacy.dataProcessingState = state;
    }

    // A load leaves interstitialReady as it is; the test changes that flag itself.
    void LoadInterstitial(std::string_view) override { ++interstitialLoads; }
    bool IsInterstitialReady(std::string_view) const override { return interstitialReady; }
    void ShowInterstitial(std::string_view) override { shows.push_back(AdType::Interstitial); }
    void LoadRewarded(std::string_view) override { ++rewardedLoads; }
    bool IsRewardedReady(std::string_view) const override { return rewardedReady; }
    void ShowRewarded(std::string_view) override { shows.push_back(AdType::Rewarded); }

    void RaiseFailure(Event<const std::string&, const AdError&>& event) { event.Invoke(UNIT, AdError{}); }
    void Raise(Event<const std::string&>& event) { event.Invoke(UNIT); }

    // Handlers receive this by reference, and being static it outlives the call that raised the
    // event.
    static inline const std::string UNIT = "unit";
    bool interstitialReady = true;
    bool rewardedReady = true;
    int initializeCalls = 0, debuggerOpened = 0, interstitialLoads = 0, rewardedLoads = 0;
    std::string keyHandedOver;
    // One list for both formats, so the order of shows across them can be checked.
    std::vector<AdType> shows;
    AdPrivacySettings privacy;
};

}  // namespace zemba::test
