/*
 * Holds whether a level is running, turns start and end requests into events, then passes the
 * outcome to the reporting sinks. Starting a running level or ending one that is not running does
 * nothing, so events and reports come once per change of state.
 */
#include "game/framework/GameManager.h"

#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/tween/TweenEngine.h"

namespace zemba {
namespace {
// Only a scene with an arena set-up has a level index to report.
void Report(const std::function<void(int)>& sink) {
    if (!sink || !GameManager::reporting.cumulativeLevelIndex) return;
    if (std::optional<int> index = GameManager::reporting.cumulativeLevelIndex()) sink(index.value());
}
}  // namespace

LevelProgressReporting GameManager::reporting;

void GameManager::ApplyPerformanceSettings() {
    Application::SetTargetFrameRate(999);
    Application::SetVSyncCount(0);
    Application::SetNeverSleep(true);
    World::Current().tweens().Reserve(1000);  // no sequences exist, so only tweens are reserved
}

void GameManager::Awake() {
    MonoSingleton::Awake();
    ApplyPerformanceSettings();
}

void GameManager::StartGame() {
    if (isLevelActive) return;
    // Set before the event, so listeners read the new state and a nested StartGame returns at
    // once.
    isLevelActive = true;
    LevelStartedEvent.Invoke();
    Report(reporting.levelStarted);
}

void GameManager::EndGame(bool success) {
    if (!isLevelActive) return;
    isLevelActive = false;
    // Stored before LevelEndedEvent, whose listeners can already read the outcome.
    isLevelSuccessful = success;
    LevelEndedEvent.Invoke();
    if (success) {
        LevelSuccessEvent.Invoke();
        Report(reporting.levelPassed);
    } else {
        LevelFailedEvent.Invoke();
        Report(reporting.levelFailed);
    }
}

}  // namespace zemba
