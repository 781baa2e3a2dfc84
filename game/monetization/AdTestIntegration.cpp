/*
 * Answers ad requests without an ad network, either from a screen or with authored results after a
 * short wait. Both paths end in Announce, which logs the outcome and raises the event that
 * listeners wait for.
 */
#include "game/monetization/AdTestIntegration.h"

#include <string>

#include "game/monetization/AdsLogger.h"

namespace zemba {

void AdTestIntegration::ShowAd(AdType adType) {
    AdsLogger::Log("Ad request received: " + std::string(ToString(adType)));
    if (!screen) {
        StartRoutine(AnswerAfterThreeFrames(adType));
        return;
    }
    // The callback holds a Ref, not a bare this, because the component may be gone when the ad
    // closes.
    const bool opened = screen->Open(adType, [self = Ref<AdTestIntegration>(this), adType](AdResult result) {
        if (self) self->Announce(adType, result);
    });
    // This answer is raised before ShowAd returns, so a caller must have recorded its request
    // first.
    if (!opened) Announce(adType, AdResult::Fail);  // another ad is on screen
}

Routine AdTestIntegration::AnswerAfterThreeFrames(AdType adType) {
    for (int i = 0; i < 3; ++i) co_await NextFrame{};
    AdResult result = AdResult::Success;
    // Read after the wait, so a result changed during the three frames still counts.
    if (adType == AdType::Rewarded) result = rewardedResult;
    if (adType == AdType::Interstitial) result = interstitialResult;
    Announce(adType, result);
}

void AdTestIntegration::Announce(AdType adType, AdResult result) {
    AdsLogger::Log("Ad finished with result: " + std::string(ToString(adType)) + " | " + std::string(ToString(result)));
    AdFinishedEvent_ThreadUnsafe.Invoke(adType, result);
}

void AdTestIntegration::SetBanner(bool active) {
    AdsLogger::Log(std::string("banner is set as: ") + (active ? "True" : "False"));
}

}  // namespace zemba
