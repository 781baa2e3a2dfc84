// Depth of field as a renderer extension, built like the cavity pass: every frame it resolves the
// post-processing volumes' DepthOfField settings (engine/render/DepthOfField.h) and, when they would
// blur anything by half a pixel or more, queues two full-screen passes over the camera's colour and
// depth: "Depth Of Field Across", then "Depth Of Field Down", which reads what the first drew. When
// the effect is off or too weak to see it queues nothing, so a sharp view costs nothing.
// The UI is drawn after every pass, so menus stay sharp over a blurred scene.
#pragma once

#include <memory>

#include "engine/render/RenderFeature.h"

namespace zemba {

class Material;

struct DepthOfFieldConfiguration {
    RenderPassEvent queue = RenderPassEvent::BeforeRenderingPostProcessing;
    const Material* material = nullptr;  // authored ("Depth Of Field"); the feature draws with its own copy
};

class DepthOfFieldPass final : public ScriptableRenderPass {
public:
    DepthOfFieldPass(const char* bufferName, int shaderPass) : name(bufferName), pass(shaderPass) {}
    const Material* material = nullptr;
    void Execute(ScriptableRenderContext& context, const RenderingData& data) override;

private:
    const char* name;
    int pass;
};

class DepthOfFieldRendererFeature final : public ScriptableRendererFeature {
public:
    explicit DepthOfFieldRendererFeature(DepthOfFieldConfiguration configuration = {});
    ~DepthOfFieldRendererFeature() override;

    DepthOfFieldConfiguration settings;

    void Create() override;
    void AddRenderPasses(ScriptableRenderer& renderer, const RenderingData& data) override;

    // The feature's copy of the material, carrying this frame's lens values in "_DofParams"; null
    // until Create, or when no material was authored.
    const Material* material() const { return ownMaterial.get(); }

private:
    std::unique_ptr<Material> ownMaterial;
    std::unique_ptr<DepthOfFieldPass> across, down;
    int paramsId = -1;
};

}  // namespace zemba
