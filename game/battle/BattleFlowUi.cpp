/*
 * Builds three battle overlays on a canvas: the countdown, the respawn offer and the results
 * screen. Each builder opens a CreationBatch, puts its manager on a stretched root, creates the
 * panels, labels and buttons beneath it, stores them in the manager's fields and returns the
 * manager. The batch has to outlast that wiring: BattleFlowManager, for one, reads its buttons in
 * Awake. MakeButton, Centered and Fading supply the shared pieces.
 */
#include "game/battle/BattleFlowUi.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "game/battle/BattleFlowManager.h"
#include "game/battle/BattleResultsManager.h"
#include "game/battle/BattleStarterManager.h"
#include "game/battle/HomeButtonController.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/framework/UiBuilder.h"

namespace zemba {
namespace {

constexpr glm::vec4 GOLD{1.0f, 0.82f, 0.25f, 1.0f};
constexpr glm::vec4 RED{0.9f, 0.25f, 0.2f, 1.0f};
constexpr glm::vec4 SLATE{0.2f, 0.22f, 0.3f, 1.0f};
constexpr glm::vec4 INK{0.09f, 0.10f, 0.16f, 1.0f};
constexpr glm::vec4 DIM{0.0f, 0.0f, 0.0f, 0.6f};

// Anchors both corners at the parent's middle, so the offset is measured from the centre: {0, 180}
// sits above it and {0, -160} below.
RectLayout Centered(glm::vec2 size, glm::vec2 offset) { return {{0.5f, 0.5f}, {0.5f, 0.5f}, size, offset}; }

Button* MakeButton(const std::string& name, Transform& parent, const RectLayout& layout, glm::vec4 color,
                   const std::string& text) {
    Image* face = UiBuilder::Panel(name, parent, layout, color, "panel");
    // The label covers the whole face, so it must let taps through to the button beneath it.
    UiBuilder::Label("Label", face->transform(), RectLayout::Stretch(), text, 40, INK)->SetRaycastTarget(false);
    return face->gameObject().AddComponent<Button>();
}

// A panel that fades through a controller of its own (its group on the same object).
CanvasVisibilityController* Fading(GameObject& panel, bool unscaled) {
    panel.AddComponent<CanvasGroup>();
    auto* visibility = panel.AddComponent<CanvasVisibilityController>();
    // Both settings must be in place before the controller wakes, which the caller's CreationBatch
    // allows.
    visibility->startHidden = true;
    visibility->useUnscaledTime = unscaled;
    return visibility;
}

}  // namespace

BattleStarterManager* BattleFlowUi::Countdown(Transform& canvas) {
    CreationBatch batch;  // the manager places its images once they are all wired
    GameObject* root = UiBuilder::Rect("Countdown", canvas, RectLayout::Stretch());
    auto* starter = root->AddComponent<BattleStarterManager>();
    // All images share one centre and overlap, so they are meant to be shown in turn. The text is
    // half the image's size: 110 for a 220 circle, 160 for the 320 one.
    const auto image = [&](const char* name, const char* text, glm::vec4 color, float size) {
        Image* face = UiBuilder::Panel(name, root->transform(), Centered({size, size}, {0, 60}), color, "circle");
        face->SetRaycastTarget(false);
        UiBuilder::Label("Label", face->transform(), RectLayout::Stretch(), text, size * 0.5f, INK)->SetRaycastTarget(false);
        return face;
    };
    // Field names and labels run in opposite directions: oneImage reads 3 and threeImage reads 1.
    starter->oneImage = image("OneImage", "3", GOLD, 220);
    starter->twoImage = image("TwoImage", "2", GOLD, 220);
    starter->threeImage = image("ThreeImage", "1", GOLD, 220);
    starter->goImage = image("GoImage", "GO!", RED, 320);
    starter->goImage->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;  // its word fades with it
    return starter;
}

BattleFlowManager* BattleFlowUi::RespawnPanel(Transform& canvas) {
    CreationBatch batch;  // the manager finds its panel and buttons once they exist
    GameObject* root = UiBuilder::Rect("BattleFlow", canvas, RectLayout::Stretch());
    GameObject* panel = UiBuilder::Rect("RespawnPanel", root->transform(), RectLayout::Stretch());
    // Fades on real time, since the offer brings game time to a standstill.
    Fading(*panel, true);
    UiBuilder::Panel("Dim", panel->transform(), RectLayout::Stretch(), DIM);
    UiBuilder::Label("Title", panel->transform(), Centered({900, 120}, {0, 180}), "WRECKED!", 84, RED);
    // The manager sits on the root, above the panel, because its Awake looks for the fader among
    // its children. It also stays outside what the panel's fade hides.
    auto* flow = root->AddComponent<BattleFlowManager>();
    flow->respawnButton = MakeButton("RespawnButton", panel->transform(), Centered({420, 120}, {0, 0}), GOLD, "RESPAWN");
    flow->continueButton = MakeButton("ContinueButton", panel->transform(), Centered({320, 90}, {0, -160}), SLATE, "CONTINUE");
    return flow;
}

BattleResultsManager* BattleFlowUi::ResultsScreen(Transform& canvas, bool showRetryOnFail) {
    // Holds back the manager's start until every field below is filled.
    CreationBatch batch;
    GameObject* root = UiBuilder::Rect("BattleResults", canvas, RectLayout::Stretch());
    auto* results = root->AddComponent<BattleResultsManager>();
    results->showRetryOnFail = showRetryOnFail;

    GameObject* screen = UiBuilder::Rect("ResultsScreen", root->transform(), RectLayout::Stretch());
    results->parentCanvas = screen;
    results->canvasVisibility = Fading(*screen, true);
    UiBuilder::Panel("Backdrop", screen->transform(), RectLayout::Stretch(), DIM)->SetRaycastTarget(false);

    // Both words take the same place, so the manager is given each object separately and can show
    // the one that fits the result.
    RichTextLabel* win = UiBuilder::Label("WinText", screen->transform(), Centered({900, 140}, {0, 260}), "VICTORY!", 96, GOLD);
    RichTextLabel* lose = UiBuilder::Label("LoseText", screen->transform(), Centered({900, 140}, {0, 260}), "DEFEAT", 96, RED);
    results->winText = &win->gameObject();
    results->loseText = &lose->gameObject();

    GameObject* payout = UiBuilder::Rect("PayoutPanel", screen->transform(), Centered({700, 260}, {0, 40}));
    // The payout has a fader of its own inside the screen's, so it can appear later than, or
    // without, the rest of the screen.
    results->panelVisibility = Fading(*payout, true);
    UiBuilder::Panel("PayoutBack", payout->transform(), RectLayout::Stretch(), SLATE, "panel")->SetRaycastTarget(false);
    // Created empty; the sprite sheet lets the text filled in later carry currency icons.
    RichTextLabel* gain = UiBuilder::Label("TotalGain", payout->transform(), RectLayout::Stretch(), "", 44);
    gain->spriteSheet = CURRENCY_SHEET;
    gain->SetRaycastTarget(false);
    results->totalGain = gain;

    // Home spans -370 to -70 across and claim 70 to 370, side by side. Retry, on the same row,
    // spans -180 to 180 and overlaps both, so it cannot share the screen with them.
    Button* home = MakeButton("HomeButton", screen->transform(), Centered({300, 100}, {-220, -200}), SLATE, "HOME");
    home->gameObject().AddComponent<HomeButtonController>();
    results->homeButtonRect = home->GetComponent<RectTransform>();
    results->claimButtonRect =
        MakeButton("ClaimButton", screen->transform(), Centered({300, 100}, {220, -200}), GOLD, "x2")->GetComponent<RectTransform>();
    results->retryButtonRect =
        MakeButton("RetryButton", screen->transform(), Centered({360, 110}, {0, -200}), GOLD, "RETRY")->GetComponent<RectTransform>();

    // Last, over everything: the claim's flash.
    Image* fader = UiBuilder::Panel("Fader", screen->transform(), RectLayout::Stretch(), {0, 0, 0, 0});
    // Being stretched over everything, it would otherwise take the taps meant for the buttons,
    // even while fully transparent.
    fader->SetRaycastTarget(false);
    results->fader = fader;
    return results;
}

}  // namespace zemba
