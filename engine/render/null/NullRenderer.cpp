// The null back end: draws nothing, costs nothing, and lets the whole game run without a GPU
// (--headless, tests, servers). It is also the template for the next port: each call below says what
// a back end must do there, then what this one does instead. A new back end copies this file into
// its own folder, fills in each call, and adds its maker to RendererBackends.h.
#include <string>

#include "engine/render/Renderer.h"
#include "engine/render/RendererBackends.h"

namespace zemba {
namespace {

class NullRenderer final : public Renderer {
public:
    // A back end takes the device the platform made current (the GL context, a phone's surface) and
    // creates what lives as long as it: targets sized to Screen, the dynamic buffers for particles,
    // trails and the UI, the front-face rule (clockwise on screen). Nothing to create here.
    NullRenderer() = default;

    // Once per frame, after LateUpdate: reset the stats; for Camera::main() draw the opaque renderers
    // (queue < 2500, front to back, one draw per shader pass), the sky, then transparent renderers,
    // particles and trails back to front, running the renderer features' passes at their points; show
    // the result and draw the UI canvases over it (UiDrawList). Count every draw in the stats. If a
    // capture was asked for, read back the whole screen after the UI into the capture.
    // Here nothing is drawn, so the stats stay zero.
    void Render() override {}

    // A back end notes the request and serves it at the end of the next Render.
    // Here there is never a picture to wait for: the request is answered at once (see below).
    void RequestCapture() override {}

    // True once the Render after a request has read back its frame. The main loop runs one more frame
    // when a capture it asked for is not ready (a run stopped early), so answering true here keeps a
    // headless run from taking an extra frame for a picture that can never exist.
    bool hasCapture() const override { return true; }

    // The pixels of the last capture (RGBA, top row first). Here always empty.
    const FrameCapture& capture() const override { return none; }

    // A back end with pixels encodes its capture with WritePng, so a write that fails is reported.
    // Here there are no pixels: the caller is told why, in words a person running the game reads.
    bool WriteCapture(const std::string&, std::string& error) const override {
        error = "running headless, nothing is drawn";
        return false;
    }

    // What the last Render cost. Here always zero: the run report's draw calls read 0 headless.
    const RenderStats& lastFrame() const override { return stats; }

    // Blocks until the device has executed every command queued so far. Here nothing is queued.
    void Finish() override {}

    // Compiles and links every pass of the shader for this device, reporting the first failure with
    // the file, the pass, the stage and the offending source line. Here there is no device to reject
    // a shader, so every shader is accepted; its text was already parsed by Shader.
    bool Compile(const Shader&, std::string&) override { return true; }

private:
    RenderStats stats;
    FrameCapture none;
};

}  // namespace

std::unique_ptr<Renderer> detail::CreateNullRenderer() { return std::make_unique<NullRenderer>(); }

}  // namespace zemba
