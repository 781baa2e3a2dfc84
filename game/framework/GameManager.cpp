#include "game/framework/GameManager.h"

#include "engine/core/Application.h"

namespace zemba {

LevelProgressReporting GameManager::reporting;

void GameManager::ApplyPerformanceSettings() {
    Application::SetTargetFrameRate(999);
    Application::SetVSyncCount(0);
    Application::SetNeverSleep(true);
}

void GameManager::Awake() {
    MonoSingleton::Awake();
    ApplyPerformanceSettings();
}

void GameManager::StartGame() {
    if (isLevelActive) return;
    isLevelActive = true;
    LevelStartedEvent.Invoke();
    // Only a scene with an arena set-up has a level index to report.
    std::optional<int> index = reporting.cumulativeLevelIndex ? reporting.cumulativeLevelIndex() : std::nullopt;
    if (index && reporting.levelStarted) reporting.levelStarted(*index);
}

void GameManager::EndGame(bool success) {
    if (!isLevelActive) return;
    isLevelActive = false;
    isLevelSuccessful = success;
    LevelEndedEvent.Invoke();
    std::optional<int> index = reporting.cumulativeLevelIndex ? reporting.cumulativeLevelIndex() : std::nullopt;
    if (success) {
        LevelSuccessEvent.Invoke();
        if (index && reporting.levelPassed) reporting.levelPassed(*index);
    } else {
        LevelFailedEvent.Invoke();
        if (index && reporting.levelFailed) reporting.levelFailed(*index);
    }
}

}  // namespace zemba
