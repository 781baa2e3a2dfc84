// The battle from the start of the level to its decision. The last opponent down wins. The player's
// car down: a quarter second later time slows to a standstill (over 1.5 s of real time) and one
// respawn is offered for a rewarded advertisement; "continue" ends the battle as lost, and a second
// wreck after the respawn ends it at once. Analytics: "respawned:{battle}" and, when the level ends,
// "battleDuration:{battle}:{whole tens of seconds}".
//
// Decisions:
// - The battle is won when no opponent is left in play, whether the player's car is running or a
//   wreck waiting for its respawn; counting every car in play would call a wrecked player with one
//   opponent still driving the winner.
// - A level that ends while the respawn is on offer (the last opponent fell as time slowed) closes the
//   offer and brings time back, so the results screen's game-time waits can run.
// - Leaving the arena puts time back to normal speed: the time scale outlives the scene, and a retry
//   tapped while time was still easing back would otherwise start the next battle slowed.
// - A rewarded advertisement that answers after the offer closed (the battle was decided meanwhile)
//   respawns nothing.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/tween/TweenEngine.h"
#include "engine/ui/Button.h"
#include "game/framework/MonoSingleton.h"
#include "game/monetization/AdTypes.h"

namespace zemba {

class BattleElementsManager;
class CanvasVisibilityController;
class GameManager;
class VehicleUnit;

class BattleFlowManager : public MonoSingleton<BattleFlowManager> {
public:
    static constexpr float FAIL_WAIT = 0.25f;              // seconds of game time before the offer
    static constexpr float TIME_SCALE_DURATION = 1.5f;     // seconds of real time
    static constexpr float RESPAWN_PULSE_SCALE = 0.75f;
    static constexpr float RESPAWN_PULSE_DURATION = 1.0f;  // each way, real time
    static constexpr float CONTINUE_REVEAL_DELAY = 2.0f;   // real time
    static constexpr float CONTINUE_REVEAL_DURATION = 0.5f;

    // ---- authored ----
    Ref<Button> respawnButton;   // on the respawn panel
    Ref<Button> continueButton;  // on the respawn panel

    // ---- run time ----
    bool waitingForFail = false;      // the player's car is down and has not been respawned
    float battleStartTimestamp = 0.0f;
    bool alreadyRespawned = false;    // the one respawn of this battle is used
    Ref<VehicleUnit> playerUnit;      // remembered when it goes down
    TweenHandle scaleTween;

    CanvasVisibilityController* visibility() const { return panel.Get(); }
    bool IsOfferingRespawn() const { return offerOpen; }

    // The panel's buttons; nothing while no respawn is on offer.
    void OnTapRespawn();
    void OnTapContinue();

    // Finds the respawn panel's fader among its children and listens to its two buttons.
    void Awake() override;
    // Listens to the battle registry and the level.
    void Start() override;
    void OnDestroy() override;

private:
    void OnVehicleDestroyed(VehicleUnit* unit);
    void OnLevelStarted();
    void OnLevelEnded();
    void OnRewardedResult(AdResult result);
    Routine FailWaitRoutine();
    void EndLost();
    void OpenOffer();
    void CloseOffer(float timeScaleFrom);
    void ScaleTime(float from, float to);

    Ref<CanvasVisibilityController> panel;
    Ref<BattleElementsManager> registry;  // whose event we listen to
    Ref<GameManager> game;                // whose events we listen to
    TweenHandle respawnPulse;
    TweenHandle continueReveal;
    bool offerOpen = false;
};

}  // namespace zemba
