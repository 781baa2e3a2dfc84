/*
 * Eases a canvas group's opacity toward a target once per frame and lets a second component set
 * that target from the level events. Show and Hide only write targetAlpha, and LateUpdate does the
 * visible work, so of several calls before it runs the last one wins.
 */
#include "game/framework/CanvasVisibilityController.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "game/framework/GameManager.h"
#include "game/framework/ZembaUtilities.h"

namespace zemba {

void CanvasVisibilityController::Awake() {
    canvas = GetComponentInChildren<CanvasGroup>(true);
    float v = startHidden ? 0.0f : 1.0f;
    targetAlpha = v;
    if (CanvasGroup* g = canvas.Get()) {
        g->SetAlpha(v);
        g->blocksRaycasts = !startHidden;
    }
}

CanvasGroup* CanvasVisibilityController::group() const { return canvas.Get(); }

void CanvasVisibilityController::LateUpdate() {
    CanvasGroup* g = canvas.Get();
    if (!g) return;
    float dt = useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    float a = ZembaUtilities::Decay(g->alpha(), targetAlpha, FADE_RATE, dt);
    // Decay only approaches its target, so the snap ends the fade: 0.992 on the way to 1 becomes
    // exactly 1.
    if (std::fabs(a - targetAlpha) < 0.01f) a = targetAlpha;
    g->SetAlpha(a);
    g->blocksRaycasts = a > 0.99f;
}

void CanvasAutoVisibilityHandler::Awake() { visibility = GetComponent<CanvasVisibilityController>(); }

void CanvasAutoVisibilityHandler::Start() {
    GameManager* gm = GameManager::instance();
    if (!gm) return;
    subscribedTo = gm;
    startedListener = gm->LevelStartedEvent.Add([this] {
        if (auto* v = visibility.Get()) v->Show();
    });
    endedListener = gm->LevelEndedEvent.Add([this] {
        if (auto* v = visibility.Get()) v->Hide();
    });
}

// The listeners capture this, so they come off before the component goes. If the manager went
// first, the Ref is empty and there is nothing to detach from.
void CanvasAutoVisibilityHandler::OnDestroy() {
    if (auto* gm = static_cast<GameManager*>(subscribedTo.Get())) {
        gm->LevelStartedEvent.Remove(startedListener);
        gm->LevelEndedEvent.Remove(endedListener);
    }
}

}  // namespace zemba
