/*
 * Turns a finger's drag into a direction and strength, and moves the joystick's pieces to match.
 * The first continue event of a touch sets the cradle under the finger and records the origin;
 * later ones turn the drag from that origin into the knob's place, the arrow's angle and
 * screenDelta. OnTouchEnd zeroes the output and arms firstTouch again, and LateUpdate eases the
 * pieces back. The touch handlers change the output only while isActive is set, which BeginRoutine
 * does and the level's end undoes.
 */
#include "game/input/JoystickManager.h"

#include <glm/geometric.hpp>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/render/Animator.h"
#include "engine/ui/RectTransform.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/framework/GameManager.h"
#include "game/framework/ZembaUtilities.h"

namespace zemba {

void JoystickManager::Awake() {
    MonoSingleton<JoystickManager>::Awake();
    animator = GetComponentInChildren<Animator>(true);
    visibility = GetComponent<CanvasVisibilityController>();
    isActive = false;
    firstTouch = true;
    screenDelta = glm::vec2(0.0f);
    // Here each axis has its own scale, unlike touch positions: (0.5, 0.2) on a 1080 by 1920
    // screen is pixel (540, 384). It is worked out once, so a later change of screen size does not
    // move it.
    absoluteStickRestPosition = {screenRestPosition.x * static_cast<float>(Screen::width()),
                                 screenRestPosition.y * static_cast<float>(Screen::height())};
}

void JoystickManager::Start() { StartRoutine(BeginRoutine()); }

Routine JoystickManager::BeginRoutine() {
    // Handlers hold a weak reference: the input manager may outlive this joystick within a scene.
    Ref<JoystickManager> self(this);
    if (GameManager* gm = GameManager::instance())
        gm->LevelEndedEvent.Add([self] {
            if (JoystickManager* j = self.Get()) j->OnLevelEnded();
        });
    if (InputManager* im = InputManager::instance()) {
        im->TouchContinueEvent.Add([self](InputManager::TouchData d) {
            if (JoystickManager* j = self.Get()) j->OnTouchContinue(d);
        });
        im->TouchEndEvent.Add([self](InputManager::TouchData d) {
            if (JoystickManager* j = self.Get()) j->OnTouchEnd(d);
        });
    }
    isActive = true;
    co_await NextFrame{};
    if (RectTransform* c = cradle.Get()) c->transform().SetPosition(glm::vec3(absoluteStickRestPosition, 0.0f));
    if (RectTransform* arrow = directionIndicator.Get()) arrow->gameObject().SetActive(false);
}

void JoystickManager::OnLevelEnded() {
    if (!isActive) return;
    // Must come before isActive is cleared, because OnTouchEnd returns early on an inactive
    // joystick.
    OnTouchEnd(InputManager::TouchData{});
    isActive = false;
}

void JoystickManager::SetActive(bool state) {
    if (state == isActive) return;
    if (!state) OnTouchEnd(InputManager::TouchData{});
    isActive = state;
}

bool JoystickManager::AnimatorRunning() const {
    const Animator* a = animator.Get();
    return a && a->enabled();
}

glm::vec2 JoystickManager::ApplyInputCurve(glm::vec2 v) const {
    const float m = glm::length(v);
    // Only the length goes through the curve, and the threshold avoids dividing by zero. (0.3,
    // 0.4) has length 0.5 and becomes (0.6, 0.8) times inputCurve(0.5).
    if (m > 0.001f) return v / m * inputCurve.Evaluate(m);
    return glm::vec2(0.0f);
}

void JoystickManager::OnTouchContinue(InputManager::TouchData data) {
    if (Animator* a = animator.Get(); a && a->enabled()) a->SetEnabled(false);
    if (!isActive) return;
    const float w = static_cast<float>(Screen::width());
    if (firstTouch) {
        firstTouch = false;
        if (RectTransform* s = stick.Get()) s->transform().SetLocalPosition(glm::vec3(0.0f));
        if (RectTransform* c = cradle.Get()) {
            const InputManager* im = InputManager::instance();
            c->transform().SetPosition(im ? im->fingerScreenPos : data.currentPos * w);
        }
        // The origin is the first continue position, not the press position, so movement between
        // the two does not deflect the knob.
        initialFingerPos = {data.currentPos.x, data.currentPos.y};
        if (RectTransform* arrow = directionIndicator.Get()) arrow->gameObject().SetActive(true);
        if (fadeOutAtRelease)
            if (CanvasVisibilityController* v = visibility.Get()) v->Show();
        return;
    }
    const glm::vec2 a = glm::vec2(data.currentPos.x, data.currentPos.y) - initialFingerPos;
    const float len = glm::length(a);
    if (len == 0.0f) {
        screenDelta = glm::vec2(0.0f);
        return;
    }
    // With stickRange 0.1, a drag of 0.25 is cut to 0.1 and feeds the curve 1; a drag of 0.05
    // feeds it 0.5.
    const glm::vec2 d = len > stickRange ? a / len * stickRange : a;
    screenDelta = ApplyInputCurve(stickRange > 0.0f ? d / stickRange : glm::vec2(0.0f));
    // The drag and the origin are both in screen widths, so w alone brings x and y back to pixels.
    if (RectTransform* s = stick.Get()) s->transform().SetPosition(glm::vec3((d + initialFingerPos) * w, 0.0f));
    if (RectTransform* arrow = directionIndicator.Get()) {
        // Positive (counter-clockwise) when the drag points left of straight up.
        float angle = Math::Angle(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(a, 0.0f));
        // The angle comes without a sign: a drag straight right measures 90 and becomes -90.
        if (a.x > 0.0f) angle = -angle;
        arrow->SetLocalAngle(angle);
    }
}

void JoystickManager::OnTouchEnd(InputManager::TouchData) {
    if (!isActive) return;
    firstTouch = true;
    screenDelta = glm::vec2(0.0f);
    if (RectTransform* arrow = directionIndicator.Get()) {
        arrow->SetLocalAngle(0.0f);
        arrow->gameObject().SetActive(false);
    }
    if (fadeOutAtRelease)
        if (CanvasVisibilityController* v = visibility.Get()) v->Hide();
}

void JoystickManager::LateUpdate() {
    const InputManager* im = InputManager::instance();
    const bool touching = im && im->touchState != InputManager::TouchState::None;
    // touchState stays End until a later frame clears it, so easing waits for None. An inactive
    // joystick eases back even with a finger down.
    if (AnimatorRunning() || (isActive && touching)) return;
    const float dt = Time::deltaTime();
    if (RectTransform* s = stick.Get())
        s->transform().SetLocalPosition(ZembaUtilities::Decay(s->transform().localPosition(), glm::vec3(0.0f), stickResetSmoothing, dt));
    // In fade mode the cradle stays where it was released, since the next touch places it anew.
    if (!fadeOutAtRelease)
        if (RectTransform* c = cradle.Get())
            c->transform().SetPosition(
                ZembaUtilities::Decay(c->transform().position(), glm::vec3(absoluteStickRestPosition, 0.0f), stickResetSmoothing, dt));
}

}  // namespace zemba
