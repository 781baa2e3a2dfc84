// The OpenGL 3.3 core back end (its shaders also compile as OpenGL ES 3.0). It joins the frame's
// render phase and draws, for the main camera, into an offscreen colour and depth target:
//   opaque mesh renderers (queue < 2500, front to back; each shader pass is one draw, the toon
//   outline included), the sky, transparent renderers, particles (camera-facing billboards) and
//   trails (camera-facing ribbons) back to front, with the renderer features' passes at their points;
// then copies the result to the window and draws the UI canvases over it.
// Front faces are clockwise on screen (glFrontFace(GL_CW)): the voxel faces are built so, and the
// camera's projection keeps a triangle's winding.
// A GL context must be current when it is made and for its whole life. Private to zemba_renderer:
// everything else sees it as a Renderer.
#pragma once

#include <memory>
#include <string>

#include "engine/render/Renderer.h"

namespace zemba {

class GlRenderer final : public Renderer {
public:
    GlRenderer();
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void Render() override;

    void RequestCapture() override { captureNext = true; }
    bool hasCapture() const override { return !captured.rgba.empty(); }
    const FrameCapture& capture() const override { return captured; }
    bool WriteCapture(const std::string& path, std::string& error) const override;

    const RenderStats& lastFrame() const override { return stats; }

    void Finish() override;
    bool Compile(const Shader& shader, std::string& error) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    RenderStats stats;
    bool captureNext = false;
    FrameCapture captured;
};

}  // namespace zemba
