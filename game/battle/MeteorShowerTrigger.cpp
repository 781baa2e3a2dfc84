/*
 * Listens for the level's start, runs a delayed routine from it and unsubscribes at the end from
 * the same game.
 */
#include "game/battle/MeteorShowerTrigger.h"

#include "game/battle/MeteorManager.h"
#include "game/framework/GameManager.h"

namespace zemba {

void MeteorShowerTrigger::Start() {
    game = GameManager::instance();
    if (GameManager* g = game.Get()) g->LevelStartedEvent.Add(this, &MeteorShowerTrigger::OnLevelStarted);
}

void MeteorShowerTrigger::OnDestroy() {
    if (GameManager* g = game.Get()) g->LevelStartedEvent.Remove(this, &MeteorShowerTrigger::OnLevelStarted);
}

void MeteorShowerTrigger::OnLevelStarted() { StartRoutine(Fire()); }

Routine MeteorShowerTrigger::Fire() {
    co_await WaitForSeconds{delay};
    // Looked up after the delay, so no pointer to the manager is held across the wait.
    if (MeteorManager* meteors = MeteorManager::instance()) meteors->BeginMeteorShower();
}

}  // namespace zemba
