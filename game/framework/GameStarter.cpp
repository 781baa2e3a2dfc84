/*
 * Starts the level through the GameManager, from a routine or on a press; Start picks the way by
 * setting the tap flag.
 */
#include "game/framework/GameStarter.h"

#include "game/framework/GameManager.h"

namespace zemba {

void GameStarter::Start() {
    if (autoStart) {
        readyToReceiveScreenTap = false;
        StartRoutine(AutoStart());
    } else {
        readyToReceiveScreenTap = true;
    }
}

Routine GameStarter::AutoStart() {
    co_await NextFrame{};
    co_await NextFrame{};
    if (GameManager* gm = GameManager::instance()) gm->StartGame();
}

void GameStarter::OnPointerDown(const PointerEventData&) {
    if (!readyToReceiveScreenTap) return;
    // Cleared before the manager is looked up, so one press uses it up even if none exists.
    readyToReceiveScreenTap = false;
    if (GameManager* gm = GameManager::instance()) gm->StartGame();
}

}  // namespace zemba
