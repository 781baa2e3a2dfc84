// Keeps a screen-space canvas's scale factor fitted to the screen, so a layout authored for one
// reference resolution works on any screen: the whole reference rectangle always fits (the scale is
// the smaller of the two screen-to-reference ratios), and the axis with room to spare gets more canvas
// units. A portrait phone layout of 1080 x 1920 units thus fills a 1080 x 1920 phone exactly, keeps its
// proportions on a taller one, and in a 1280 x 720 desktop window becomes a 3413 x 1920 canvas whose
// bottom-anchored bars stretch across the window. Sizes in canvas units stay proportional to the
// screen's short side.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Component.h"

namespace zemba {

class CanvasScaler : public Clonable<CanvasScaler> {
public:
    // ---- authored ----
    glm::vec2 referenceResolution{1080.0f, 1920.0f};  // canvas units; both above 0

    void Awake() override;
    void Update() override;

private:
    // The scale factor for a screen of this many pixels (1 for a degenerate reference or screen).
    float ScaleFor(glm::vec2 screenPixels) const;
    void Apply();
    glm::ivec2 appliedFor{-1, -1};
};

}  // namespace zemba
