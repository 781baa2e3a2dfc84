// A garage shot per main panel: on every main switch the virtual camera on this object takes priority
// 99 if the chosen panel is its own, else 0, and the camera brain blends the view to the winner.
#pragma once

#include "engine/core/Component.h"
#include "game/menu/CanvasSwitcher.h"

namespace zemba {

class VirtualCamera;

class CanvasCamSwitcher : public Component {
public:
    static constexpr int FOCUSED_PRIORITY = 99;
    static constexpr int UNFOCUSED_PRIORITY = 0;

    MainCanvasType canvasType = MainCanvasType::Vehicle;  // authored

    void Awake() override;
    void Start() override;
    void OnDestroy() override { subscription.Unsubscribe(); }

private:
    void OnCanvasSwitched(MainCanvasType type);
    VirtualCamera* virtualCamera = nullptr;  // on this object
    CanvasSwitchSubscription<MainCanvasType> subscription;
};

}  // namespace zemba
