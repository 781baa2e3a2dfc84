// The pulsing pointer a tutorial step shows over the button it wants pressed. Shown, it swells to
// 3/4 size and back for ever (half a second each way, in-out cubic); hidden, its object is inactive
// and its scale is back to 1.
//
// For the autopilot and other outside drivers: every hand on screen is a shown TutorialHand
// (GameObject::FindObjectsOfType<TutorialHand>() returns the shown ones, as hidden hands are
// inactive), and target() is the rect it points at: tap the centre of that rect.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/TweenEngine.h"

namespace zemba {

class RectTransform;

class TutorialHand : public Component {
public:
    static constexpr float PULSE_SCALE = 0.75f;
    static constexpr float PULSE_SECONDS = 0.5f;  // each way

    Ref<RectTransform> pointsAt;  // authored: the rect the hand stands over

    // Activates the hand and starts its pulse from full size.
    void Animate();
    void Hide();
    bool IsShown() const;
    // What the hand points at while it is shown; null while hidden or once the target has gone.
    RectTransform* target() const;

    void OnDestroy() override { pulse.Kill(); }

private:
    TweenHandle pulse;
};

}  // namespace zemba
