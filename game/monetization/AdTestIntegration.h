// The desktop's ad provider. With a stand-in screen it shows each ad there and the viewer decides the
// result (see StandInAdScreen); without one it answers every request three frames later with the
// authored result of its kind, which is what tests and headless fixtures want.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/monetization/IAdsIntegrationProvider.h"
#include "game/monetization/StandInAdScreen.h"

namespace zemba {

class AdTestIntegration : public Component, public IAdsIntegrationProvider {
public:
    AdResult interstitialResult = AdResult::Success;  // authored: the answers without a screen
    AdResult rewardedResult = AdResult::Success;
    Ref<StandInAdScreen> screen;  // authored: where the ads show; empty for fixed answers

    void ShowAd(AdType adType) override;
    void SetBanner(bool active) override;

private:
    Routine AnswerAfterThreeFrames(AdType adType);
    void Announce(AdType adType, AdResult result);
};

}  // namespace zemba
