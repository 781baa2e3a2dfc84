// The garage's depth of field: keeps the focus on the preview car as the camera blends between the
// panels' shots, and lengthens the lens for the turret panel (a shallower, closer look). Each frame it
// writes its blended focal length and focus distance into the DepthOfField settings of the volume on
// this object as overrides, then aims the focus at the current distance between the camera and the
// focus point, so the focus trails the camera by the blend's smoothing. The focal length starts at
// 1 mm (everything sharp) and blends to 150 mm once the starting panel is shown.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/framework/Blendable.h"
#include "game/menu/CanvasSwitcher.h"

namespace zemba {

class Transform;
class Volume;

class DOFAdjuster : public Component {
public:
    static constexpr float START_FOCAL_LENGTH = 1.0f;   // millimetres
    static constexpr float PANEL_FOCAL_LENGTH = 150.0f;   // vehicle and battle panels
    static constexpr float TURRET_FOCAL_LENGTH = 300.0f;

    // ---- authored ----
    Ref<Transform> cam, focusPoint;
    BlendableFloat focalLength, focusDistance;  // authored smoothing

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override { subscription.Unsubscribe(); }

private:
    // The distance the focus heads for: camera to focus point (the current focus when either is gone).
    float TargetFocusDistance() const;
    void OnCanvasSwitched(MainCanvasType type);
    Volume* volume = nullptr;  // on this object; its profile's settings are looked up each frame, so a
                               // profile replaced at run time is followed
    CanvasSwitchSubscription<MainCanvasType> subscription;
};

}  // namespace zemba
