// Every panel fades in and out through this: callers say show or hide, the panel's group opacity eases
// toward that target each frame (rate 15, snapping the last 1 %), and the panel takes touches only once
// it is (almost) fully shown. A hide stops taking touches from its first frame.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace zemba {

class CanvasGroup;

class CanvasVisibilityController : public Component {
public:
    bool useUnscaledTime = false;  // authored: keep fading while the game is frozen
    bool startHidden = false;      // authored

    void Awake() override;
    void LateUpdate() override;

    void Show() { targetAlpha = 1.0f; }
    void Hide() { targetAlpha = 0.0f; }
    void Toggle() { targetAlpha = targetAlpha < 0.5f ? 1.0f : 0.0f; }

    float target() const { return targetAlpha; }
    CanvasGroup* group() const;

    static constexpr float FADE_RATE = 15.0f;

private:
    Ref<CanvasGroup> canvas;
    float targetAlpha = 1.0f;
};

// Ties a panel to the level: shown while it runs, hidden when it ends.
class CanvasAutoVisibilityHandler : public Component {
public:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Ref<CanvasVisibilityController> visibility;
    ListenerId startedListener = 0, endedListener = 0;
    Ref<Component> subscribedTo;
};

}  // namespace zemba
