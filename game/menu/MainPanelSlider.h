// A main panel that slides up from below the screen while its panel is chosen and back down below the
// edge otherwise. Hidden, its top edge rests hidePadding below its anchor line (the bottom of the
// screen for a bottom-anchored panel); shown, it stands at heightOffset. It starts hidden without
// moving; later changes ease there.
#pragma once

#include "engine/core/Component.h"
#include "game/framework/Blendable.h"
#include "game/menu/CanvasSwitcher.h"

namespace zemba {

class RectTransform;

class MainPanelSlider : public Component {
public:
    // ---- authored ----
    float heightOffset = 0.0f;  // anchored y when shown, canvas units
    float hidePadding = 0.0f;   // extra distance below the edge when hidden
    MainCanvasType canvasType = MainCanvasType::Vehicle;
    BlendableVector3 position;  // authored smoothing

    bool isVisible = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override { subscription.Unsubscribe(); }

private:
    // Anchored y at which the panel is out of sight: -((1 - pivot y) * height + hidePadding).
    float HiddenHeight() const;
    void Show();
    void Hide(bool animate = true);
    void OnCanvasSwitched(MainCanvasType type);
    RectTransform* rect = nullptr;  // on this object
    CanvasSwitchSubscription<MainCanvasType> subscription;
};

}  // namespace zemba
