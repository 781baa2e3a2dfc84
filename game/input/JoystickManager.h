// The on-screen joystick: a base (cradle), a knob (stick) and a direction arrow that follow the finger
// during a touch and ease back to a rest spot afterwards, or fade in and out (fadeOutAtRelease). Its
// output, screenDelta, is the knob's direction with magnitude inputCurve(knob distance / stickRange).
// It works in screen widths like InputManager and places its pieces in screen pixels.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Ref.h"
#include "engine/math/Curve.h"
#include "game/framework/MonoSingleton.h"
#include "game/input/InputManager.h"

namespace zemba {

class Animator;
class CanvasVisibilityController;
class RectTransform;

class JoystickManager : public MonoSingleton<JoystickManager> {
public:
    // ---- authored ----
    bool fadeOutAtRelease = false;
    float stickRange = 0.1f;             // screen widths
    float stickResetSmoothing = 10.0f;   // per second
    glm::vec2 screenRestPosition{0.5f, 0.2f};  // fractions of the screen width and height
    AnimationCurve inputCurve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    Ref<RectTransform> cradle;
    Ref<RectTransform> stick;  // a child of the cradle
    Ref<RectTransform> directionIndicator;

    glm::vec2 screenDelta{0.0f};

    void SetActive(bool state);
    bool active() const { return isActive; }

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    glm::vec2 ApplyInputCurve(glm::vec2 v) const;

private:
    Routine BeginRoutine();
    void OnTouchContinue(InputManager::TouchData data);
    void OnTouchEnd(InputManager::TouchData data);
    void OnLevelEnded();
    bool AnimatorRunning() const;

    bool isActive = false;
    bool firstTouch = true;
    glm::vec2 absoluteStickRestPosition{0.0f};  // pixels
    glm::vec2 initialFingerPos{0.0f};           // screen widths
    Ref<CanvasVisibilityController> visibility;
    Ref<Animator> animator;
};

}  // namespace zemba
