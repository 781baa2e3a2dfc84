// The renderer seam: what the main loop, tools and tests ask of whatever draws the frame. One folder
// per back end behind it: gl/ (OpenGL 3.3 core, its shaders also compile as OpenGL ES 3.0) and null/
// (draws nothing: --headless, and the template for the next port). The simulation never depends on
// which one runs; every renderer, label and particle system is data a back end reads.
// The back ends' own headers are private to this module; everything else includes only this one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/RenderStats.h"

namespace zemba {

class Shader;

// Which back end draws. Gl needs a GL context current on this thread for the renderer's whole life
// (Platform::hasGraphics); Null needs nothing.
enum class RendererBackend { Null, Gl };

// A copy of one drawn frame, the whole screen with the UI: RGBA, 8 bits each, top row first, alpha 255.
struct FrameCapture {
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
};

class Renderer : public FrameSystem {
public:
    static std::unique_ptr<Renderer> Create(RendererBackend backend);

    // ---- frame ----
    // Render (the frame's render phase, from FrameSystem) draws the main camera's view and the UI
    // canvases over it, and leaves what it cost in lastFrame().

    // ---- capture ----
    // The next Render keeps a copy of what it drew.
    virtual void RequestCapture() = 0;
    // True once a requested copy is ready to read or write.
    virtual bool hasCapture() const = 0;
    virtual const FrameCapture& capture() const = 0;
    // Writes the copy as a PNG; false with `error` saying why when there is none or a byte of the file
    // could not be written (a full disk, a missing folder).
    virtual bool WriteCapture(const std::string& path, std::string& error) const = 0;

    // ---- stats ----
    virtual const RenderStats& lastFrame() const = 0;

    // ---- device ----
    // Waits until the device has finished everything asked of it (benchmarks time whole frames so).
    virtual void Finish() = 0;
    // Compiles every pass of `shader` now (tools, tests, a loading screen warming the cache); false with
    // the compiler's message, naming the file, the pass, the stage and the offending line.
    virtual bool Compile(const Shader& shader, std::string& error) = 0;

protected:
    // The one PNG writer of every back end that has pixels.
    static bool WritePng(const FrameCapture& frame, const std::string& path, std::string& error);
};

}  // namespace zemba
