#include "game/monetization/MonetizationObjects.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/monetization/AdTestIntegration.h"
#include "game/monetization/AdsEventManager.h"
#include "game/monetization/AdsManager.h"
#include "game/monetization/Analytics.h"
#include "game/monetization/RemoteConfigManager.h"
#include "game/monetization/StandInAdScreen.h"

namespace zemba {

void BuildMonetizationObjects() {
    // No mediation provider on the desktop (its SDK has no network here), so nothing for the analytics
    // start-up to start after itself.
    GameObject::Create("Analytics")->AddComponent<Analytics>();
    GameObject::Create("RemoteConfigManager")->AddComponent<RemoteConfigManager>();

    // The provider comes first: both managers look it up on their object when they are created.
    GameObject* ads = GameObject::Create("AdsManager");
    AdTestIntegration* provider = ads->AddComponent<AdTestIntegration>();
    provider->screen = StandInAdScreen::Build(ads->transform());
    ads->AddComponent<AdsManager>()->minimumInterstitialDelay = 240.0f;
    ads->AddComponent<AdsEventManager>();
    DontDestroyOnLoad(ads);
}

}  // namespace zemba
