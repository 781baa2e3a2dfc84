// What the last drawn frame cost: draw calls (every glDraw* of the frame, UI included), triangles,
// and how they split. The benchmark and the run report read it.
#pragma once

namespace zemba {

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int meshDraws = 0;      // mesh renderer passes (toon forward and outline passes each count)
    int particleDraws = 0;
    int trailDraws = 0;
    int fullScreenDraws = 0;  // renderer-feature passes and the sky
    int uiDraws = 0;
    int shaderErrors = 0;  // passes that could not be compiled (each reported once)
};

}  // namespace zemba
