/*
 * Sets the virtual camera's priority on each main panel switch; an object without a virtual camera
 * still listens but changes nothing.
 */
#include "game/menu/CanvasCamSwitcher.h"

#include "engine/core/GameObject.h"
#include "engine/render/VirtualCamera.h"

namespace zemba {

void CanvasCamSwitcher::Awake() { virtualCamera = GetComponent<VirtualCamera>(); }

void CanvasCamSwitcher::Start() {
    subscription.Subscribe([this](MainCanvasType type) { OnCanvasSwitched(type); });
}

void CanvasCamSwitcher::OnCanvasSwitched(MainCanvasType type) {
    if (virtualCamera) virtualCamera->priority = type == canvasType ? FOCUSED_PRIORITY : UNFOCUSED_PRIORITY;
}

}  // namespace zemba
