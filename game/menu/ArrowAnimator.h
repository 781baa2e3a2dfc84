// A running light along a row of arrow models: each child swells from 0.6 to full size and glows
// (the toon material's pulse, in white) and back, half a second each way, the next one a quarter of a
// second after the one before, for ever.
#pragma once

#include "engine/core/Component.h"

namespace zemba {

class ArrowAnimator : public Component {
public:
    static constexpr float MIN_SCALE = 0.6f;
    static constexpr float STEP_SECONDS = 0.5f;     // each way
    static constexpr float STAGGER_SECONDS = 0.25f; // between neighbours

    void Awake() override;
};

}  // namespace zemba
