// Turns every announcement of the ad provider into the analytics event "adResult:{type}:{result}",
// sent in the manager's next update (announcements come at any moment of the frame), and sends the
// installation's first rewarded grant once: "firstRewarded:{grant}:{battle}:{game seconds / 10}".
#pragma once

#include <string_view>
#include <vector>

#include "game/framework/MonoSingleton.h"
#include "game/monetization/AdTypes.h"

namespace zemba {

class IAdsIntegrationProvider;

struct AdResultInfo {
    AdType adType = AdType::Interstitial;
    AdResult adResult = AdResult::Fail;
};

class AdsEventManager : public MonoSingleton<AdsEventManager> {
public:
    // Preference int: 1 once the first-rewarded event has been sent, for the life of the installation.
    static constexpr const char* firstRewardedSentKey = "kx_firstRewardedInfoSent";

    // Called by every rewarded grant with its name ("respawned", "partUpgraded:Armor", ...).
    static void RegisterFirstRewarded(std::string_view rewardedType);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnAdFinished(AdType adType, AdResult adResult);

    IAdsIntegrationProvider* adsProvider = nullptr;  // a component of this object
    std::vector<AdResultInfo> adResults;             // first in, first out; drained every update
};

}  // namespace zemba
