// The OpenGL 3.3 core back end (its shaders also compile as OpenGL ES 3.0). It joins the frame's
// render phase and draws, for the main camera, into an offscreen colour and depth target:
//   opaque mesh renderers (queue < 2500, front to back; each shader pass is one draw, the toon
//   outline included), the sky, transparent renderers, particles (camera-facing billboards) and
//   trails (camera-facing ribbons) back to front, with the renderer features' passes at their points;
// then copies the result to the window and draws the UI canvases over it.
// Front faces are clockwise on screen (glFrontFace(GL_CW)): the voxel faces are built so, and the
// camera's projection keeps a triangle's winding.
// A GL context must be current when it is made and for its whole life.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/RenderStats.h"

namespace zemba {

class Shader;

class GlRenderer final : public FrameSystem {
public:
    GlRenderer();
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    static GlRenderer* current();

    void Render() override;

    // The next Render keeps a copy of what it drew (the whole screen, UI included).
    void RequestCapture() { captureNext = true; }
    bool hasCapture() const { return !captured.empty(); }
    // Writes the captured frame as a PNG; false with `error` set when there is none or the file fails.
    bool WriteCapture(const std::string& path, std::string& error) const;
    // Top row first, RGBA.
    const std::vector<std::uint8_t>& capture() const { return captured; }
    int captureWidth() const { return capturedWidth; }
    int captureHeight() const { return capturedHeight; }

    const RenderStats& lastFrame() const { return stats; }
    // Waits until the GPU has finished everything asked of it (benchmarks time whole frames with it).
    void Finish();

    // Compiles every pass of `shader` now (tools, tests, a loading screen warming the cache); false with
    // the compiler's message, naming the file, the pass, the stage and the offending line.
    bool Compile(const Shader& shader, std::string& error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    RenderStats stats;
    bool captureNext = false;
    std::vector<std::uint8_t> captured;
    int capturedWidth = 0;
    int capturedHeight = 0;
};

}  // namespace zemba
