// Buttons: an element that raises onClick when a pointer goes down and comes up on it. A button
// consumes the pointer whether or not it is interactable (the finger never reaches what is behind), but
// only an interactable one clicks: its own flag, every canvas group above it, and the component being
// active and enabled. The button is hit through a graphic on its object or below it (usually an Image).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/PointerEvents.h"

namespace zemba {

class Button : public Clonable<Button>, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    Button() = default;
    Button(const Button& other);  // same settings; listeners are not copied

    bool interactable() const { return isInteractable; }
    void SetInteractable(bool value) { isInteractable = value; }
    bool IsInteractable() const;  // the flag, the canvas groups above, active and enabled
    bool isPressed() const { return pressed; }

    Event<> onClick;

    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    void OnPointerClick(const PointerEventData& data) override;
    void Awake() override;

private:
    bool isInteractable = true;
    bool pressed = false;
};

}  // namespace zemba
