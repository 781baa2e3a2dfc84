// The small world-space canvas over a turret: the clip count ("7/12") and a ring that fills while the
// turret reloads, turned every frame to face the way the main camera looks.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zemba {

class Image;
class RichTextLabel;
class TurretController;

class TurretIndicator : public Component {
public:
    Ref<Image> fillImage;           // filled image: reload progress
    Ref<RichTextLabel> bulletCounter;
    Ref<TurretController> turret;   // among the ancestors
    bool isReloading = false;       // stays set after the first reload
    float reloadStartTimestamp = 0.0f;

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void OnReloadStarted(TurretController*, float startTimestamp);
    void SetFillShown(bool shown);

    int shownBullets = -1;  // what the counter says now, so it is only rewritten on a change
    int shownClip = -1;
};

}  // namespace zemba
