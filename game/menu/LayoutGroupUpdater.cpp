/*
 * Forces a layout pass each frame through two spacing writes, the second restoring the saved value
 * so no rounding builds up.
 */
#include "game/menu/LayoutGroupUpdater.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutGroup.h"

namespace zemba {

void LayoutGroupUpdater::Awake() { group = GetComponent<LayoutGroup>(); }

void LayoutGroupUpdater::Update() {
    if (!group) return;
    const float spacing = group->spacing();
    group->SetSpacing(spacing + 0.1f);
    group->SetSpacing(spacing);
}

}  // namespace zemba
