/*
 * Plays the end of a battle: settles the payout, saves it, then reveals the screen in timed steps.
 * Start hides the parts and waits for the level-ended event, which launches ResultsRoutine; a loss
 * with showRetryOnFail set goes to ShowRetry instead and draws no payout. A claim tap shows a
 * rewarded advertisement whose answer may arrive at any point of the reveal, so resultSaved opens
 * the claim, claimed closes it for good, and the routine checks claimed before touching the payout
 * text or the claim button.
 */
#include "game/battle/BattleResultsManager.h"

#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/random/Random.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "game/battle/ArenaInitializer.h"
#include "game/battle/BattleCounter.h"
#include "game/battle/BattleTweens.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/framework/GameManager.h"
#include "game/framework/SaveUtility.h"
#include "game/framework/SceneLoader.h"
#include "game/monetization/AdsEventManager.h"
#include "game/monetization/AdsManager.h"
#include "game/monetization/Analytics.h"

namespace zemba {

namespace tw = battle_tweens;

namespace {

// Gives null both when the rect is gone and when it carries no button, so callers need a single
// test.
Button* ButtonOf(const Ref<RectTransform>& rect) {
    RectTransform* r = rect.Get();
    return r ? r->GetComponent<Button>() : nullptr;
}

void PopIn(const Ref<RectTransform>& rect, float scale) {
    if (RectTransform* r = rect.Get()) tw::Scale(r->transform(), scale, BattleResultsManager::BUTTON_POP).SetEase(Ease::OutBack);
}

}  // namespace

std::string BattleResultsManager::GenerateTotalGainText(int gain, std::string_view color) {
    return "- Performance Bonus -\n\n<color=" + std::string(color) + ">" + FormatInt(gain) + "</color> <sprite index=0>";
}

// The upper limit is left out: limits of 100 and 150 pay 100 to 149.
int BattleResultsManager::DrawPayout(const PayoutConfig& payout) { return Random::Range(payout.limits.x, payout.limits.y); }

bool BattleResultsManager::SerializeLevelResult(const LevelResult& result) {
    ResultData data;
    data.data = result;
    return SaveUtility::SaveToDisk(data, ResultData::saveName);
}

void BattleResultsManager::SetActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.Get()) o->SetActive(active);
}

void BattleResultsManager::Start() {
    if (GameManager* g = GameManager::instance()) {
        g->LevelEndedEvent.Add(this, &BattleResultsManager::OnLevelEnded);
        game = g;
    }
    for (const Ref<GameObject>* o : {&winText, &loseText, &winLight, &failLight}) SetActive(*o, false);
    if (RichTextLabel* label = totalGain.Get()) label->SetText("");
    // Buttons are hidden by zero scale rather than deactivated, so the pop-in tweens only have to
    // grow them.
    for (const Ref<RectTransform>* rect : {&homeButtonRect, &claimButtonRect, &retryButtonRect})
        if (RectTransform* r = rect->Get()) r->transform().SetLocalScale(glm::vec3(0.0f));
    SetActive(parentCanvas, false);
    // Listening starts now, long before the button shows; OnTapClaim ignores taps until a result
    // has been saved.
    if (Button* claim = ButtonOf(claimButtonRect)) claim->onClick.Add(this, &BattleResultsManager::OnTapClaim);
    if (Image* f = fader.Get()) f->SetColor({0.0f, 0.0f, 0.0f, 0.0f});
}

void BattleResultsManager::OnDestroy() {
    if (GameManager* g = game.Get()) g->LevelEndedEvent.Remove(this, &BattleResultsManager::OnLevelEnded);
    if (Button* claim = ButtonOf(claimButtonRect)) claim->onClick.Remove(this, &BattleResultsManager::OnTapClaim);
    if (Button* retry = ButtonOf(retryButtonRect); retry && retryListening)
        retry->onClick.Remove(this, &BattleResultsManager::OnTapRetry);
}

void BattleResultsManager::OnLevelEnded() { StartRoutine(ResultsRoutine()); }

Routine BattleResultsManager::ResultsRoutine() {
    // The one-frame wait lets the other level-ended listeners finish before the outcome is read.
    co_await NextFrame{};
    GameManager* g = GameManager::instance();
    const bool success = g && g->isLevelSuccessful;
    if (!success && showRetryOnFail) {
        co_await ShowRetry();
        co_return;
    }

    const ArenaInitializer* arena = ArenaInitializer::instance();
    // Copied by value, so nothing after the waits depends on the arena still existing. Without an
    // arena the default limits of 0 and 0 give a payout of 0.
    const LevelData level = arena ? arena->config.levelData : LevelData{};
    const int gain = DrawPayout(success ? level.winPayout : level.losePayout);
    lastLevelResult = LevelResult{success, gain};
    // Saved before the first delay, so leaving during the reveal does not lose the payout. If the
    // save fails, resultSaved stays false and claiming is refused.
    resultSaved = SerializeLevelResult(lastLevelResult);

    co_await WaitForSeconds{SCREEN_DELAY};
    SetActive(parentCanvas, true);
    if (CanvasVisibilityController* c = canvasVisibility.Get()) c->Show();
    const std::string text = GenerateTotalGainText(gain, "white");
    if (success) {
        SetActive(winText, true);
        SetActive(winLight, true);
        if (GameObject* banner = winText.Get())
            if (auto* label = banner->GetComponent<RichTextLabel>()) tw::Alpha(*label, 1.0f, BANNER_FADE).From(0.0f);
        if (CanvasVisibilityController* p = panelVisibility.Get()) p->Show();
        // Only a win pauses here, between banner and payout; its buttons come after three screen
        // delays, a loss's after two.
        co_await WaitForSeconds{SCREEN_DELAY};
    } else {
        SetActive(loseText, true);
        SetActive(failLight, true);
        if (CanvasVisibilityController* p = panelVisibility.Get()) p->Show();
    }
    // The claim may have been answered during the waits; its doubled amount must not be
    // overwritten with the original one.
    if (RichTextLabel* label = totalGain.Get(); label && !claimed) label->SetText(text);

    co_await WaitForSeconds{SCREEN_DELAY};
    PopIn(homeButtonRect, 1.0f);
    if (RectTransform* claim = claimButtonRect.Get(); claim && !claimed) {
        tw::Scale(claim->transform(), CLAIM_SCALE, BUTTON_POP).SetEase(Ease::OutBack);
        // Loops without end, swinging between the two scales, until OnClaimResult kills the tweens
        // on this transform.
        claimPulse = tw::Scale(claim->transform(), CLAIM_PULSE_SCALE, CLAIM_PULSE_DURATION)
                         .SetDelay(CLAIM_PULSE_DELAY)
                         .SetEase(Ease::InOutCubic)
                         .SetLoops(-1, LoopType::Yoyo);
    }
}

Routine BattleResultsManager::ShowRetry() {
    co_await WaitForSeconds{SCREEN_DELAY};
    SetActive(parentCanvas, true);
    SetActive(loseText, true);
    SetActive(failLight, true);
    if (CanvasVisibilityController* c = canvasVisibility.Get()) c->Show();
    PopIn(retryButtonRect, 1.0f);
    // The flag prevents a second subscription, which would load the scene twice per tap, and tells
    // OnDestroy whether there is one to remove.
    if (Button* retry = ButtonOf(retryButtonRect); retry && !retryListening) {
        retry->onClick.Add(this, &BattleResultsManager::OnTapRetry);
        retryListening = true;
    }
}

void BattleResultsManager::OnTapRetry() { SceneLoader::LoadScene(SceneManager::GetActiveScene().buildIndex, false); }

void BattleResultsManager::OnTapClaim() {
    if (!resultSaved || claimed) return;
    // The answer can come after the scene has gone, so the callback holds a Ref and drops the
    // answer if the manager no longer exists.
    AdsManager::ShowAd(AdType::Rewarded, [self = Ref<BattleResultsManager>(this)](AdResult result) {
        if (BattleResultsManager* results = self.Get()) results->OnClaimResult(result);
    });
}

void BattleResultsManager::OnClaimResult(AdResult result) {
    // Logged ahead of the check below, so unsuccessful and repeated answers are recorded too.
    Analytics::LogEvent("doubleCurrencyClaimed:" + std::string(ToString(result)) + ":" +
                        FormatInt(BattleCounter::Get()));
    // One claim per battle: a second answer (two taps before the first came back) changes nothing.
    if (result != AdResult::Success || claimed) return;
    claimed = true;
    AdsEventManager::RegisterFirstRewarded("doubleCurrencyClaimed");
    // Starts from opaque white and fades to clear, which makes the flash.
    if (Image* f = fader.Get()) tw::Color(*f, {0.0f, 0.0f, 0.0f, 0.0f}, FLASH_DURATION).From(glm::vec4(1.0f));
    // A gain of 120 becomes 240, and the save that follows goes under the same name as the first.
    lastLevelResult.currencyGain *= 2;
    SerializeLevelResult(lastLevelResult);
    if (RichTextLabel* label = totalGain.Get())
        label->SetText("<wave>" + GenerateTotalGainText(lastLevelResult.currencyGain, "green") + "</wave>");
    if (RectTransform* claim = claimButtonRect.Get()) {
        // The endless pulse has to be stopped explicitly; hiding the button is not relied on to
        // end it.
        World::Current().tweens().KillTarget(&claim->transform());
        claim->gameObject().SetActive(false);
    }
}

}  // namespace zemba
