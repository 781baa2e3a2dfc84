// The cavity effect as a renderer extension: one full-screen pass, "Cavity Effect", that draws the
// authored cavity material over the whole screen with a single oversized triangle (no diagonal seam,
// no overdraw), reading the camera's depth and colour images. Costs one triangle per camera and frame.
#pragma once

#include <memory>

#include "engine/render/RenderFeature.h"

namespace zemba {

class Material;
class Mesh;

struct CurvatureEffectConfiguration {
    bool applyToSceneView = false;  // a design-time switch; nothing at run time
    RenderPassEvent queue = RenderPassEvent::BeforeRenderingTransparents;
    const Material* cavityMaterial = nullptr;
};

class CommandBufferExtensions {
public:
    // One draw of the full-screen triangle with the identity transform and every pass of `material`
    // (or only pass `pass`).
    static void DrawFullScreen(CommandBuffer& cmd, const Material* material, int pass = -1);
    // The shared full-screen triangle, made on first use (every full-screen pass draws this one).
    static const Mesh* FullScreenTriangle();
};

class CurvaturePass final : public ScriptableRenderPass {
public:
    explicit CurvaturePass(const CurvatureEffectConfiguration& configuration);
    CurvatureEffectConfiguration config;
    void Execute(ScriptableRenderContext& context, const RenderingData& data) override;
};

class CurvatureRendererFeature final : public ScriptableRendererFeature {
public:
    explicit CurvatureRendererFeature(CurvatureEffectConfiguration configuration = {}) : settings(configuration) {
        name = "Cavity Effect";
    }

    // Shared by every instance, made once: clip-space positions (-1,-1), (-1,3), (3,-1) and texture
    // coordinates (0,1), (0,-1), (2,1), so the screen runs from (0,1) bottom-left to (1,0) top-right.
    static const Mesh* fullScreenTriangle();

    CurvatureEffectConfiguration settings;
    std::unique_ptr<CurvaturePass> curvaturePass;

    void Create() override;
    void AddRenderPasses(ScriptableRenderer& renderer, const RenderingData& data) override;
};

}  // namespace zemba
