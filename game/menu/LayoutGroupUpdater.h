// Keeps the layout group on this object re-laid every frame (for rows whose children change size
// while they animate): its spacing is nudged and put back each frame, which leaves it unchanged.
#pragma once

#include "engine/core/Component.h"

namespace zemba {

class LayoutGroup;

class LayoutGroupUpdater : public Component {
public:
    void Awake() override;
    void Update() override;

private:
    LayoutGroup* group = nullptr;  // on this object
};

}  // namespace zemba
