#include "game/devscenes/StandInAdScene.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UiEventSystem.h"
#include "game/devscenes/UiTestScene.h"
#include "game/monetization/AdsManager.h"
#include "game/monetization/MonetizationObjects.h"

namespace zemba {
namespace {

// Asks for a rewarded ad when play starts, so the stand-in ad screen is up for its screenshot.
class RewardedAdRequester : public Component {
public:
    void Start() override { AdsManager::ShowAd(AdType::Rewarded, nullptr); }
};

}  // namespace

void BuildStandInAdScene() {
    GameObject::Create("EventSystem")->AddComponent<UiEventSystem>();
    BuildSkyBackdrop();
    BuildMonetizationObjects();
    GameObject::Create("RewardedAdRequester")->AddComponent<RewardedAdRequester>();
}

}  // namespace zemba
