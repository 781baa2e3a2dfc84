/*
 * Handles presses and clicks for a button, asking IsInteractable() afresh at each event, so one
 * switched off between press and release does not click.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace zemba {

Button::Button(const Button& other) : Clonable<Button>(other), isInteractable(other.isInteractable) {}

void Button::Awake() { RectTransform::Require(gameObject()); }

bool Button::IsInteractable() const {
    return isInteractable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(gameObject());
}

// A press while not interactable stores false, so isPressed() does not report it.
void Button::OnPointerDown(const PointerEventData&) { pressed = IsInteractable(); }
void Button::OnPointerUp(const PointerEventData&) { pressed = false; }

void Button::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}

}  // namespace zemba
