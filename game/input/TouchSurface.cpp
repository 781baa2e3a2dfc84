/*
 * Hands each pointer press to the InputManager, if there is one.
 */
#include "game/input/TouchSurface.h"

#include "game/input/InputManager.h"

namespace zemba {

void TouchSurface::OnPointerDown(const PointerEventData&) {
    if (InputManager* m = InputManager::instance()) m->OnPointerDown();
}

}  // namespace zemba
