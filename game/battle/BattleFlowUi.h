// The battle flow's screens, built in code for the arena scene builder: the countdown, the respawn
// offer and the results screen, each under a screen-space canvas the builder owns, each with the
// manager that plays it wired to its parts. UI is data, so all of it also runs headless.
#pragma once

namespace zemba {

class BattleFlowManager;
class BattleResultsManager;
class BattleStarterManager;
class Transform;

class BattleFlowUi {
public:
    // Sprite sheet whose sprite 0 is the currency icon ("<sprite index=0>").
    static constexpr const char* CURRENCY_SHEET = "default";

    // "3", "2", "1" and "GO!" in the middle of the screen, and the manager that counts them down.
    static BattleStarterManager* Countdown(Transform& canvas);
    // The respawn offer, hidden until the player's car is wrecked: a dimmed screen with a "RESPAWN"
    // button (a rewarded advertisement) and a "CONTINUE" button; it fades on real time, since the game
    // is frozen while it is up.
    static BattleFlowManager* RespawnPanel(Transform& canvas);
    // The results screen, inactive until the level ends: the claim flash, the "VICTORY!" and "DEFEAT"
    // banners, the payout line with the currency icon, and the home, claim ("x2") and retry buttons.
    static BattleResultsManager* ResultsScreen(Transform& canvas, bool showRetryOnFail);
};

}  // namespace zemba
