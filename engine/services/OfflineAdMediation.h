// The desktop ad-mediation SDK: there is no network here, so it is an honest stub. Start-up reports
// failure, loads fail with NoNetwork, nothing is ever ready, and a show fails with NotReady; the game's
// mediation provider therefore answers every ad request with a failure. Privacy settings are kept so
// tests can read what the game handed over. The SDK key is accepted and dropped unread: it never
// reaches a log line or a file. Events are raised in the Input phase of a later frame (see
// MainThreadQueue).
#pragma once

#include "engine/services/AdMediationSdk.h"
#include "engine/services/MainThreadQueue.h"

namespace zemba {

class World;

class OfflineAdMediation final : public AdMediationSdk {
public:
    explicit OfflineAdMediation(World& world);  // must not outlive `world`

    void Initialize(const SdkKey& key) override;
    bool IsInitialized() const override { return false; }
    void ShowMediationDebugger() override;

    void SetHasUserConsent(bool consent) override { privacy.hasUserConsent = consent; }
    void SetDoNotSell(bool doNotSell) override { privacy.doNotSell = doNotSell; }
    void SetIsAgeRestrictedUser(bool restricted) override { privacy.ageRestrictedUser = restricted; }
    void SetDataProcessingOptions(std::vector<std::string> options, int country, int state) override;

    void LoadInterstitial(std::string_view adUnitId) override;
    bool IsInterstitialReady(std::string_view) const override { return false; }
    void ShowInterstitial(std::string_view adUnitId) override;
    void LoadRewarded(std::string_view adUnitId) override;
    bool IsRewardedReady(std::string_view) const override { return false; }
    void ShowRewarded(std::string_view adUnitId) override;

    const AdPrivacySettings& Privacy() const { return privacy; }

private:
    using FailureEvent = Event<const std::string&, const AdError&>;
    void Fail(FailureEvent& event, std::string_view adUnitId, AdErrorCode code, std::string_view message);

    MainThreadQueue queue;
    AdPrivacySettings privacy;
};

}  // namespace zemba
