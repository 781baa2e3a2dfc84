// The screen area where a touch may begin: a UI element (usually a full-screen transparent image
// behind every button) whose pointer-down starts InputManager's tracking. A press that lands on a
// button in front of it never gets here.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace zemba {

class TouchSurface : public Clonable<TouchSurface>, public IPointerDownHandler {
public:
    void OnPointerDown(const PointerEventData& data) override;
};

}  // namespace zemba
