/*
 * Decides a battle from the wrecks the registry reports and runs the one respawn offer. A wrecked
 * opponent leads to a count that may win the level; a wrecked player starts a short wait, which
 * ends in the offer or, once the respawn is used, in defeat. offerOpen guards the taps, the
 * advertisement's answer and the closing, so each acts only while the offer stands. Every change
 * of time scale goes through one tween, which OnDestroy stops before restoring normal speed.
 */
#include "game/battle/BattleFlowManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/text/Format.h"
#include "game/vehicle/BattleElementsManager.h"
#include "game/battle/BattleCounter.h"
#include "game/battle/BattleTweens.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/framework/GameManager.h"
#include "game/monetization/AdsEventManager.h"
#include "game/monetization/AdsManager.h"
#include "game/monetization/Analytics.h"
#include "game/vehicle/PlayerVehicleDriver.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {

namespace tw = battle_tweens;

void BattleFlowManager::Awake() {
    MonoSingleton::Awake();
    panel = GetComponentInChildren<CanvasVisibilityController>(true);
    if (Button* b = respawnButton.Get()) b->onClick.Add(this, &BattleFlowManager::OnTapRespawn);
    if (Button* b = continueButton.Get()) b->onClick.Add(this, &BattleFlowManager::OnTapContinue);
}

void BattleFlowManager::Start() {
    if (BattleElementsManager* r = BattleElementsManager::instance()) {
        r->VehicleDestroyedEvent.Add(this, &BattleFlowManager::OnVehicleDestroyed);
        // Remembered so that OnDestroy unsubscribes from the very object listened to, whatever
        // instance() returns by then.
        registry = r;
    }
    if (GameManager* g = GameManager::instance()) {
        g->LevelStartedEvent.Add(this, &BattleFlowManager::OnLevelStarted);
        g->LevelEndedEvent.Add(this, &BattleFlowManager::OnLevelEnded);
        game = g;
    }
}

void BattleFlowManager::OnDestroy() {
    if (BattleElementsManager* r = registry.Get()) r->VehicleDestroyedEvent.Remove(this, &BattleFlowManager::OnVehicleDestroyed);
    if (GameManager* g = game.Get()) {
        g->LevelStartedEvent.Remove(this, &BattleFlowManager::OnLevelStarted);
        g->LevelEndedEvent.Remove(this, &BattleFlowManager::OnLevelEnded);
    }
    if (Button* b = respawnButton.Get()) b->onClick.Remove(this, &BattleFlowManager::OnTapRespawn);
    if (Button* b = continueButton.Get()) b->onClick.Remove(this, &BattleFlowManager::OnTapContinue);
    // The tween goes first, or a later step of it could overwrite the normal speed set on the next
    // line.
    scaleTween.Kill();
    Time::SetTimeScale(1.0f);
}

void BattleFlowManager::OnLevelStarted() { battleStartTimestamp = Time::time(); }

void BattleFlowManager::OnLevelEnded() {
    // The cast drops the fraction: 47 seconds give 4.7 and are reported as 4.
    const int tens = static_cast<int>((Time::time() - battleStartTimestamp) / 10.0f);
    Analytics::LogEvent("battleDuration:" + FormatInt(BattleCounter::Get()) + ":" + FormatInt(tens));
    // Time may still be slowing, so it eases back from its present scale instead of jumping.
    if (offerOpen) CloseOffer(Time::timeScale());
}

void BattleFlowManager::OnVehicleDestroyed(VehicleUnit* unit) {
    GameManager* g = GameManager::instance();
    if (!g || !g->isLevelActive || !unit) return;
    if (unit->GetComponent<PlayerVehicleDriver>()) {
        playerUnit = unit;
        waitingForFail = true;
        StartRoutine(FailWaitRoutine());
        return;
    }
    BattleElementsManager* r = registry.Get();
    const int inPlay = r ? r->GetActiveVehicleCount() : 0;
    // The player is subtracted only while registered. A count of 1 with the player registered
    // leaves 0 opponents and wins; a count of 1 without the player leaves 1 and the battle goes
    // on.
    const int opponentsLeft = inPlay - (r && r->GetPlayerVehicle() ? 1 : 0);
    if (opponentsLeft <= 0) g->EndGame(true);
}

Routine BattleFlowManager::FailWaitRoutine() {
    co_await WaitForSeconds{FAIL_WAIT};
    GameManager* g = GameManager::instance();
    // The level can be decided during the wait, for instance when the last opponent falls; no
    // offer may open then.
    if (!g || !g->isLevelActive) co_return;
    if (alreadyRespawned) {
        EndLost();
        co_return;
    }
    OpenOffer();
}

void BattleFlowManager::OpenOffer() {
    offerOpen = true;
    if (CanvasVisibilityController* p = panel.Get()) p->Show();
    if (Button* b = respawnButton.Get()) {
        respawnPulse.Kill();
        // Loops without end, so CloseOffer has to kill it. It runs on real time because game time
        // is about to stop.
        respawnPulse = tw::Scale(b->transform(), RESPAWN_PULSE_SCALE, RESPAWN_PULSE_DURATION)
                           .SetEase(Ease::InOutCubic)
                           .SetLoops(-1, LoopType::Yoyo)
                           .SetUpdate(true);
    }
    if (Button* b = continueButton.Get()) {
        continueReveal.Kill();
        // Starts at nothing and reaches full size 2.5 real seconds after the offer opens: 2 of
        // delay and 0.5 of growth.
        b->transform().SetLocalScale(glm::vec3(0.0f));
        continueReveal =
            tw::Scale(b->transform(), 1.0f, CONTINUE_REVEAL_DURATION).SetDelay(CONTINUE_REVEAL_DELAY).SetUpdate(true);
    }
    ScaleTime(Time::timeScale(), 0.0f);
}

void BattleFlowManager::CloseOffer(float timeScaleFrom) {
    offerOpen = false;
    ScaleTime(timeScaleFrom, 1.0f);
    if (CanvasVisibilityController* p = panel.Get()) p->Hide();
    respawnPulse.Kill();
}

void BattleFlowManager::ScaleTime(float from, float to) {
    // Slowing down and speeding up both write the global time scale, so the earlier tween must end
    // before the next begins.
    scaleTween.Kill();
    scaleTween = World::Current()
                     .tweens()
                     .To<float>(this, [] { return Time::timeScale(); }, [](float s) { Time::SetTimeScale(s); }, to,
                                TIME_SCALE_DURATION)
                     .From(from)
                     .SetUpdate(true);
}

void BattleFlowManager::OnTapRespawn() {
    if (!offerOpen) return;
    // The answer can come after the scene is gone, so the callback holds a Ref and checks it
    // instead of capturing the bare pointer.
    AdsManager::ShowAd(AdType::Rewarded, [self = Ref<BattleFlowManager>(this)](AdResult result) {
        if (BattleFlowManager* flow = self.Get()) flow->OnRewardedResult(result);
    });
}

void BattleFlowManager::OnRewardedResult(AdResult result) {
    if (result != AdResult::Success || !offerOpen) return;
    VehicleUnit* unit = playerUnit.Get();
    if (!unit) return;
    unit->Respawn();
    CloseOffer(0.0f);  // from a standstill, wherever the slowing had got to
    // Set only after a real respawn: a failed advertisement leaves the offer open and the respawn
    // unused.
    alreadyRespawned = true;
    waitingForFail = false;
    Analytics::LogEvent("respawned:" + FormatInt(BattleCounter::Get()));
    AdsEventManager::RegisterFirstRewarded("respawned");
}

void BattleFlowManager::OnTapContinue() {
    if (offerOpen) EndLost();
}

void BattleFlowManager::EndLost() {
    if (GameManager* g = GameManager::instance()) g->EndGame(false);
    // If ending the game has already run OnLevelEnded, the offer is closed by now and this does
    // nothing.
    if (offerOpen) CloseOffer(Time::timeScale());
}

}  // namespace zemba
