// The scene's level state and the four level events the battle, HUD, cars, turrets and music follow.
#pragma once

#include <functional>
#include <optional>

#include "engine/core/Event.h"
#include "game/framework/MonoSingleton.h"

namespace zemba {

// Where level progress is reported. The arena set-up supplies the level index and analytics the sinks;
// a scene without an arena (a developer scene with a GameStarter) supplies no index and reports nothing.
struct LevelProgressReporting {
    std::function<std::optional<int>()> cumulativeLevelIndex;
    std::function<void(int)> levelStarted;
    std::function<void(int)> levelPassed;
    std::function<void(int)> levelFailed;
};

class GameManager : public MonoSingleton<GameManager> {
public:
    bool isLevelActive = false;
    bool isLevelSuccessful = false;

    Event<> LevelStartedEvent;
    Event<> LevelEndedEvent;   // first, for either outcome
    Event<> LevelSuccessEvent; // after LevelEndedEvent
    Event<> LevelFailedEvent;  // after LevelEndedEvent

    static LevelProgressReporting reporting;

    void Awake() override;
    void StartGame();
    void EndGame(bool success);

    // Frame-rate and sleep settings every scene with a manager applies (strays included).
    static void ApplyPerformanceSettings();
};

}  // namespace zemba
