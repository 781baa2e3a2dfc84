/*
 * Blurs the camera image with two full-screen passes that share one material and differ in their
 * shader pass index. Create copies the authored material and builds the passes; AddRenderPasses
 * then resolves the lens settings, writes them into the copy and queues both.
 */
#include "game/rendering/DepthOfFieldRendererFeature.h"

#include <glm/vec4.hpp>

#include "engine/render/Camera.h"
#include "engine/render/DepthOfField.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Volume.h"
#include "game/rendering/CurvatureRendererFeature.h"

namespace zemba {

void DepthOfFieldPass::Execute(ScriptableRenderContext& context, const RenderingData&) {
    CommandBuffer* cmd = CommandBufferPool::Get(name);
    cmd->Clear();
    CommandBufferExtensions::DrawFullScreen(*cmd, material, pass);
    context.ExecuteCommandBuffer(*cmd);
    cmd->Clear();
    CommandBufferPool::Release(cmd);
}

DepthOfFieldRendererFeature::DepthOfFieldRendererFeature(DepthOfFieldConfiguration configuration) : settings(configuration) {
    name = "Depth Of Field";
}

// Defined here because destroying the owned Material needs its full type, which the header only
// forward-declares.
DepthOfFieldRendererFeature::~DepthOfFieldRendererFeature() = default;

void DepthOfFieldRendererFeature::Create() {
    CommandBufferExtensions::FullScreenTriangle();
    // Working on a copy keeps the per-frame lens values out of the authored material. Without one
    // this stays null, and AddRenderPasses leaves early.
    ownMaterial = settings.material ? std::make_unique<Material>(*settings.material) : nullptr;
    paramsId = Shader::PropertyToID("_DofParams");
    // The pass stores the name as a bare pointer, so it has to be a string that outlives the pass,
    // such as a literal.
    across = std::make_unique<DepthOfFieldPass>("Depth Of Field Across", 0);
    down = std::make_unique<DepthOfFieldPass>("Depth Of Field Down", 1);
    for (DepthOfFieldPass* p : {across.get(), down.get()}) {
        p->renderPassEvent = settings.queue;
        p->material = ownMaterial.get();
        p->ConfigureInput(PassInput::Depth | PassInput::Color);
    }
}

void DepthOfFieldRendererFeature::AddRenderPasses(ScriptableRenderer& renderer, const RenderingData& data) {
    if (!ownMaterial || !data.camera) return;
    const DepthOfField dof = Volume::Resolve<DepthOfField>();
    const float height = static_cast<float>(data.height);
    if (!dof.IsVisible(height, data.camera->nearClipPlane)) return;
    // Both blur values depend on the image height, so they are worked out anew for each call. One
    // write serves both passes, as they point at the same material.
    ownMaterial->SetColor(paramsId, glm::vec4(dof.SafeFocusDistance(), dof.FarBlur(height), dof.MaxBlur(height), 0.0f));
    renderer.EnqueuePass(across.get());
    renderer.EnqueuePass(down.get());
}

}  // namespace zemba
