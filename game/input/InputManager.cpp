/*
 * Follows one finger from press to lift. OnPointerDown locks onto it through activeFinger and
 * fires the start event; Update then polls it each frame and fires the continue events and, once
 * it has lifted or left the list, the end event. The public state is written before each event
 * fires, so a listener may read touchState or fingerScreenPos as well as its record.
 */
#include "game/input/InputManager.h"

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/input/Touch.h"
#include "game/framework/ZembaUtilities.h"

namespace zemba {

void InputManager::Awake() {
    MonoSingleton<InputManager>::Awake();
    Input::SetMultiTouchEnabled(true);
    activeFinger = NO_FINGER;
    touchState = TouchState::None;
    touchData = TouchData{};
    initialTouchPos = trailingTouchPos = glm::vec3(0.0f);
}

glm::vec3 InputManager::FingerPixels() const {
    // A finger that has left the platform's list is taken where it was last seen.
    if (const Touch* t = Input::FindTouch(activeFinger)) return {t->screenPosition.x, t->screenPosition.y, 0.0f};
    return lastFingerPixels;
}

InputManager::TouchData InputManager::GenerateTouchData() const {
    if (activeFinger == NO_FINGER) return TouchData{};
    const glm::vec3 px = FingerPixels();
    const float w = static_cast<float>(Screen::width());
    // Both axes are divided by the width, so y can pass 1 on a portrait screen: at 1080 wide,
    // pixel (540, 1620) gives (0.5, 1.5).
    const glm::vec3 p{px.x / w, px.y / w, 0.0f};
    return {initialTouchPos, p, p - initialTouchPos, p - trailingTouchPos};
}

void InputManager::OnPointerDown() {
    if (activeFinger != NO_FINGER) return;
    if (Input::touchCount() == 0) return;  // a press with no finger on the list (tracking off)
    Touch first = Input::GetTouch(0);
    // Prefers the first finger still in progress; entry 0 is only the fallback.
    for (int i = 0; i < Input::touchCount(); ++i)
        if (Input::GetTouch(i).isInProgress()) {
            first = Input::GetTouch(i);
            break;
        }
    activeFinger = first.fingerId;
    touchState = TouchState::Start;
    fingerScreenPos = {first.screenPosition.x, first.screenPosition.y, 0.0f};
    lastFingerPixels = fingerScreenPos;
    const float w = static_cast<float>(Screen::width());
    initialTouchPos = trailingTouchPos = {fingerScreenPos.x / w, fingerScreenPos.y / w, 0.0f};
    touchData = GenerateTouchData();
    TouchStartEvent.Invoke(touchData);
    delayFrameMarker = Time::frameCount();
}

void InputManager::Update() {
    if (activeFinger != NO_FINGER) {
        const Touch* t = Input::FindTouch(activeFinger);
        if (t) lastFingerPixels = {t->screenPosition.x, t->screenPosition.y, 0.0f};
        // Checked before the frame marker, so a finger gone in the frame of its press still gets
        // its end event.
        if (!t || !t->isInProgress()) {
            // Must run while activeFinger is set, since GenerateTouchData returns zeros without a
            // finger.
            touchData = GenerateTouchData();
            fingerScreenPos = lastFingerPixels;
            activeFinger = NO_FINGER;
            touchState = TouchState::End;
            TouchEndEvent.Invoke(touchData);
            return;
        }
    }
    if (Time::frameCount() == delayFrameMarker) return;
    if (touchState == TouchState::End) {
        touchState = TouchState::None;
        touchData = TouchData{};
        return;
    }
    if (touchState == TouchState::Start) touchState = TouchState::Continue;
    if (touchState != TouchState::Continue) return;

    fingerScreenPos = FingerPixels();
    touchData = GenerateTouchData();
    TouchContinueEvent.Invoke(touchData);
    // Moved only after the event, so frameDelta is measured from where the trailing position stood
    // before this frame; a smoothing of 0.1 decays at a rate of 10 per second.
    if (frameDeltaSmoothing > 0.0f)
        trailingTouchPos = ZembaUtilities::Decay(trailingTouchPos, touchData.currentPos, 1.0f / frameDeltaSmoothing, Time::deltaTime());
    else
        trailingTouchPos = touchData.currentPos;
}

}  // namespace zemba
