#include "game/car/BodyPaint.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

namespace zemba {

void BodyPaint::LateUpdate() {
    std::vector<MeshRenderer*> renderers;
    gameObject().GetComponentsInChildren(renderers, true);
    bool any = false;
    for (MeshRenderer* r : renderers)
        if (r->sharedMaterial == PAINT_MATERIAL) {
            MaterialPropertyBlock b;
            r->GetPropertyBlock(b);
            b.SetColor("_tint", paint);
            r->SetPropertyBlock(b);
            any = true;
        }
    if (any) SetEnabled(false);
}

}  // namespace zemba
