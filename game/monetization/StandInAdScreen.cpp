/*
 * Shows a countdown card in place of a real ad and reports how it ended. Build creates the canvas
 * hidden, Open shows it and stores the callback, and Update counts down in unscaled time. The
 * countdown, the close button and FinishNow all leave through End, which hides the screen and
 * hands over the result. `showing` guards each way in, so one Open leads to at most one callback.
 */
#include "game/monetization/StandInAdScreen.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/text/Format.h"
#include "game/framework/UiBuilder.h"

namespace zemba {
namespace {

constexpr int SORTING_ORDER = 200;  // above the loading screen and every scene's canvases
constexpr glm::vec4 BACKDROP{0.05f, 0.05f, 0.08f, 0.96f};
constexpr glm::vec4 CARD{0.16f, 0.18f, 0.27f, 1.0f};
constexpr glm::vec4 GOLD{1.0f, 0.82f, 0.25f, 1.0f};
constexpr glm::vec4 INK{0.09f, 0.10f, 0.16f, 1.0f};

}  // namespace

StandInAdScreen* StandInAdScreen::Build(Transform& parent) {
    // A child of `parent`, so the screen shares that object's lifetime.
    GameObject* canvas = UiBuilder::ScreenCanvas("StandInAdCanvas", SORTING_ORDER, &parent);
    canvas->AddComponent<CanvasGroup>();  // takes every touch while an ad shows
    StandInAdScreen* screen = canvas->AddComponent<StandInAdScreen>();
    Transform& root = canvas->transform();
    UiBuilder::Panel("Backdrop", root, RectLayout::Stretch(), BACKDROP);
    Image* card = UiBuilder::Panel("Card", root, {{0.5f, 0.5f}, {0.5f, 0.5f}, {760, 420}, {0, 0}}, CARD, "panel");
    Transform& cardRoot = card->transform();
    screen->titleLabel = UiBuilder::Label("Title", cardRoot, {{0.5f, 1.0f}, {0.5f, 1.0f}, {700, 90}, {0, -70}},
                                          "ADVERTISEMENT", 56, GOLD);
    UiBuilder::Label("Note", cardRoot, {{0.5f, 0.5f}, {0.5f, 0.5f}, {700, 60}, {0, 30}},
                     "A stand-in: this build shows no real ads.", 28);
    screen->countdownLabel =
        UiBuilder::Label("Countdown", cardRoot, {{0.5f, 0.5f}, {0.5f, 0.5f}, {700, 60}, {0, -40}}, "", 36);
    Image* close = UiBuilder::Panel("CloseButton", cardRoot, {{0.5f, 0.0f}, {0.5f, 0.0f}, {360, 80}, {0, 70}}, GOLD, "panel");
    Button* button = close->gameObject().AddComponent<Button>();
    screen->closeButton = button;
    screen->closeLabel = UiBuilder::Label("CloseLabel", close->transform(), RectLayout::Stretch(), "CLOSE", 34, INK);
    // The button is the screen's own child: it cannot outlive the screen it calls.
    button->onClick.Add([screen] { screen->Close(); });
    // Hidden only after everything is wired; Open activates the canvas.
    canvas->SetActive(false);
    return screen;
}

// Returns false while an ad is showing and then drops `closed` uncalled, so the caller must deal
// with the refusal itself.
bool StandInAdScreen::Open(AdType adType, std::function<void(AdResult)> closed) {
    if (showing) return false;
    showing = true;
    type = adType;
    remaining = adType == AdType::Rewarded ? rewardedSeconds : interstitialSeconds;
    openedInFrame = Time::frameCount();
    onClosed = std::move(closed);
    if (titleLabel) titleLabel->SetText(adType == AdType::Rewarded ? "REWARDED AD" : "ADVERTISEMENT");
    if (closeLabel) closeLabel->SetText(adType == AdType::Rewarded ? "SKIP (NO REWARD)" : "CLOSE");
    // No countdown shows -1, so the next call writes the label even if the previous ad stopped at
    // the same number with the other kind's wording.
    shownSeconds = -1;
    ShowSeconds(static_cast<int>(std::ceil(remaining)));
    gameObject().SetActive(true);
    return true;
}

// Sets the text only when the whole second changes, not on every frame.
void StandInAdScreen::ShowSeconds(int seconds) {
    if (seconds == shownSeconds || !countdownLabel) return;
    shownSeconds = seconds;
    countdownLabel->SetText((type == AdType::Rewarded ? "Reward in " : "Ad ends in ") + FormatInt(seconds) + " s");
}

void StandInAdScreen::Update() {
    // The opening frame is skipped, since its delta time covers a moment before the ad was
    // visible.
    if (!showing || Time::frameCount() == openedInFrame) return;
    remaining -= Time::unscaledDeltaTime();
    if (remaining <= 0.0f) {
        End(AdResult::Success);
        return;
    }
    // Rounded up: 2.3 s left reads 3 and 0.2 s reads 1. Zero is not drawn from here, because the
    // ad has ended by then.
    ShowSeconds(static_cast<int>(std::ceil(remaining)));
}

void StandInAdScreen::Close() {
    if (!showing) return;
    // An interstitial succeeds whenever it is closed; a rewarded ad closed with time left, say 1.5
    // s, fails.
    End(type == AdType::Interstitial || remaining <= 0.0f ? AdResult::Success : AdResult::Fail);
}

// Ends the ad as if the countdown had run out, so a rewarded ad succeeds as well.
void StandInAdScreen::FinishNow() {
    if (!showing) return;
    remaining = 0.0f;
    End(AdResult::Success);
}

void StandInAdScreen::End(AdResult result) {
    showing = false;
    remaining = 0.0f;
    gameObject().SetActive(false);
    // The callback is moved out and the screen fully reset before the call, so the callback may
    // open the next ad at once. Clearing `onClosed` or hiding the canvas afterwards would wipe out
    // that new ad. The explicit nullptr is needed because a moved-from std::function is not
    // guaranteed to be empty.
    std::function<void(AdResult)> closed = std::move(onClosed);
    onClosed = nullptr;
    if (closed) closed(result);
}

}  // namespace zemba
