/*
 * Ties the button on its own object to a trip back to the garage, with the click listener added in
 * Awake and the same one removed in OnDestroy; without a Button both do nothing.
 */
#include "game/battle/HomeButtonController.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "game/framework/SceneLoader.h"
#include "game/monetization/AdsManager.h"

namespace zemba {

void HomeButtonController::Awake() {
    button = GetComponent<Button>();
    if (Button* b = button.Get()) b->onClick.Add(this, &HomeButtonController::GoHome);
}

void HomeButtonController::OnDestroy() {
    if (Button* b = button.Get()) b->onClick.Remove(this, &HomeButtonController::GoHome);
}

void HomeButtonController::GoHome() {
    AdsManager::ShowAd(AdType::Interstitial, nullptr);
    SceneLoader::LoadScene(GARAGE_BUILD_INDEX, true);
}

}  // namespace zemba
