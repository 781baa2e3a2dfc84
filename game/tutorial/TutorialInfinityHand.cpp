/*
 * Ends the drag hint on the first continuing touch during an active level, using a listener added
 * in Start.
 */
#include "game/tutorial/TutorialInfinityHand.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenEngine.h"
#include "game/framework/GameManager.h"

namespace zemba {

void TutorialInfinityHand::Start() {
    InputManager* manager = InputManager::instance();
    if (!manager) return;
    input = manager;
    touchListener = manager->TouchContinueEvent.Add([this](InputManager::TouchData touch) { OnTouchContinue(touch); });
}

void TutorialInfinityHand::OnTouchContinue(InputManager::TouchData) {
    const GameManager* game = GameManager::instance();
    if (!game || !game->isLevelActive) return;
    // The listener goes first, so later touches no longer reach a hidden hint.
    Unsubscribe();
    World::Current().tweens().KillTarget(&gameObject());  // its sweep
    gameObject().SetActive(false);
}

void TutorialInfinityHand::Unsubscribe() {
    // Resetting the reference lets OnDestroy call this again after a touch has already
    // unsubscribed.
    if (InputManager* manager = input.Get()) manager->TouchContinueEvent.Remove(touchListener);
    input.Reset();
}

}  // namespace zemba
