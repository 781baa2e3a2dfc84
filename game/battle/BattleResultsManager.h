// The results screen. One frame after the level ends the payout is drawn from the level's range for
// the outcome and saved at once as "lastLevelResult", so leaving the arena at any moment after that
// still pays in the garage; then the screen plays: the victory or defeat banner, the payout line, the
// home button and a pulsing claim button that doubles the payout for a rewarded advertisement
// ("doubleCurrencyClaimed:{Success|Fail}:{battle}", the record rewritten with the doubled gain).
// Arenas set up with showRetryOnFail answer a defeat with a retry button instead: no payout, no
// record.
//
// Decisions:
// - The claim does nothing before the payout is saved, and succeeds once: the button then goes.
// - A payout range whose top is not above its bottom pays its bottom.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/tween/TweenEngine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "game/battle/BattleRecords.h"
#include "game/framework/MonoSingleton.h"
#include "game/monetization/AdTypes.h"

namespace zemba {

class CanvasVisibilityController;
class GameManager;

class BattleResultsManager : public MonoSingleton<BattleResultsManager> {
public:
    static constexpr float SCREEN_DELAY = 0.5f;      // seconds of game time between the steps
    static constexpr float BUTTON_POP = 0.25f;
    static constexpr float CLAIM_SCALE = 0.9f;
    static constexpr float CLAIM_PULSE_SCALE = 1.1f;
    static constexpr float CLAIM_PULSE_DURATION = 0.5f;
    static constexpr float CLAIM_PULSE_DELAY = 0.25f;
    static constexpr float BANNER_FADE = 0.5f;
    static constexpr float FLASH_DURATION = 0.5f;

    // ---- authored ----
    bool showRetryOnFail = false;
    Ref<Image> fader;                 // full-screen flash of the claim
    Ref<GameObject> winText;          // victory banner, with a rich-text label
    Ref<GameObject> loseText;         // defeat banner
    Ref<GameObject> parentCanvas;     // the screen's root; inactive until the level ends
    Ref<CanvasVisibilityController> panelVisibility;   // the payout panel's fader
    Ref<CanvasVisibilityController> canvasVisibility;  // the screen's fader
    Ref<GameObject> winLight;
    Ref<GameObject> failLight;
    Ref<RectTransform> homeButtonRect;   // with a button and its HomeButtonController
    Ref<RectTransform> claimButtonRect;  // with a button
    Ref<RectTransform> retryButtonRect;  // with a button
    Ref<RichTextLabel> totalGain;        // the payout line

    // ---- run time ----
    LevelResult lastLevelResult;
    bool resultSaved = false;
    bool claimed = false;  // the doubled payout is saved

    // "- Performance Bonus -\n\n<color={color}>{gain}</color> <sprite index=0>"
    static std::string GenerateTotalGainText(int gain, std::string_view color);
    // A uniform integer in [x, y); x when y is not above x.
    static int DrawPayout(const PayoutConfig& payout);
    // The result for the garage: saved as "lastLevelResult" in its exact shape. False when it could
    // not be written (the line is logged by the saver).
    static bool SerializeLevelResult(const LevelResult& result);

    void OnTapClaim();

    void Start() override;
    void OnDestroy() override;

private:
    void OnLevelEnded();
    void OnClaimResult(AdResult result);
    void OnTapRetry();
    Routine ResultsRoutine();
    Routine ShowRetry();
    static void SetActive(const Ref<GameObject>& object, bool active);

    Ref<GameManager> game;  // whose event we listen to
    TweenHandle claimPulse;
    bool retryListening = false;
};

}  // namespace zemba
