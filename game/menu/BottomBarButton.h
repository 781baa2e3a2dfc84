// One button of the garage's bottom bar, standing for a main panel. While its panel is chosen it
// widens (its own horizontal scale to 1.5, its contents kept unstretched by the holder's inverse
// scale), its icon grows to 1.5 and its background fades out, and its label drops 20 units and reads
// in capitals; otherwise it returns to its authored look. Texts change at once; sizes, alpha and the
// label's position ease there.
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/framework/Blendable.h"
#include "game/menu/CanvasSwitcher.h"

namespace zemba {

class Image;
class RectTransform;
class RichTextLabel;

class BottomBarButton : public Component {
public:
    static constexpr float FOCUSED_SCALE = 1.5f;
    static constexpr float FOCUSED_LABEL_DROP = 20.0f;  // canvas units

    // ---- authored ----
    MainCanvasType canvasType = MainCanvasType::Vehicle;
    Ref<RectTransform> holderRect, iconRect;
    Ref<Image> bgImage;
    Ref<RichTextLabel> label;
    BlendableFloat selfScale, iconScale, iconAlpha;  // authored smoothing
    BlendableVector3 labelPos;                        // authored smoothing

    std::string unfocusedText, focusedText;
    glm::vec3 labelOriginalPos{0.0f};

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override { subscription.Unsubscribe(); }

private:
    void OnCanvasSwitched(MainCanvasType type);
    CanvasSwitchSubscription<MainCanvasType> subscription;
};

}  // namespace zemba
