/*
 * Draws a material over the whole screen with one triangle shared by the process. Create builds
 * the triangle and the pass, AddRenderPasses queues that pass, and Execute records the draw into a
 * pooled command buffer and submits it. Create must run before AddRenderPasses, which uses the
 * pass without a null check.
 */
#include "game/rendering/CurvatureRendererFeature.h"

#include <array>
#include <cstdint>
#include <span>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/render/Mesh.h"
#include "engine/render/MeshStaging.h"

namespace zemba {
namespace {

std::unique_ptr<Mesh> g_triangle;

void GenerateFullScreenTriangle() {
    struct Vertex {
        glm::vec3 position;
        glm::vec2 uv;
    };
    static const std::array<VertexAttributeDescriptor, 2> layout = {
        VertexAttributeDescriptor{VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0},
        VertexAttributeDescriptor{VertexAttribute::TexCoord0, VertexAttributeFormat::Float32, 2, 0}};
    // Clip space spans -1 to 1. The long edge from (-1,3) to (3,-1) runs exactly through the
    // corner (1,1), so the screen is just covered. Since v is (1 - y) / 2, y = 3 gives -1 and the
    // top of the screen, y = 1, gives 0.
    const Vertex vertices[3] = {{{-1, -1, 0}, {0, 1}}, {{-1, 3, 0}, {0, -1}}, {{3, -1, 0}, {2, 1}}};
    const std::uint32_t indices[3] = {0, 1, 2};
    auto m = std::make_unique<Mesh>();
    m->name = "Full Screen Triangle";
    m->SetVertexBufferParams(3, layout);
    m->SetVertexBufferData(std::span<const Vertex>(vertices), 0, 0, 3);
    m->SetIndexBufferParams(3, IndexFormat::UInt32);
    m->SetIndexBufferData(std::span<const std::uint32_t>(indices), 0, 0, 3);
    SubMeshDescriptor d;
    d.indexCount = 3;
    d.vertexCount = 3;
    m->SetSubMesh(0, d);
    m->RecalculateBounds();
    m->MarkModified();
    // The engine keeps the copy a GPU back end made later still needs; the mesh itself lets go.
    MeshStaging::Retain(*m);
    // Gives up the mesh's own copy of the data, so Retain has to come before it.
    m->UploadMeshData(true);
    g_triangle = std::move(m);
}

}  // namespace

void CommandBufferExtensions::DrawFullScreen(CommandBuffer& cmd, const Material* material, int pass) {
    cmd.DrawMesh(FullScreenTriangle(), glm::mat4(1.0f), material, 0, pass);
}

const Mesh* CommandBufferExtensions::FullScreenTriangle() {
    if (!g_triangle) GenerateFullScreenTriangle();
    return g_triangle.get();
}

// Does not build the triangle, unlike CommandBufferExtensions::FullScreenTriangle: the result is
// null until that has run once.
const Mesh* CurvatureRendererFeature::fullScreenTriangle() { return g_triangle.get(); }

CurvaturePass::CurvaturePass(const CurvatureEffectConfiguration& configuration) : config(configuration) {
    // The pass holds a copy of the settings, so later edits to the feature's settings take effect
    // only when Create builds a new pass.
    renderPassEvent = config.queue;
}

void CurvaturePass::Execute(ScriptableRenderContext& context, const RenderingData&) {
    CommandBuffer* cmd = CommandBufferPool::Get("Cavity Effect");
    cmd->Clear();
    CommandBufferExtensions::DrawFullScreen(*cmd, config.cavityMaterial);
    context.ExecuteCommandBuffer(*cmd);
    // Emptied before it returns to the pool, so the next borrower does not replay this draw.
    cmd->Clear();
    CommandBufferPool::Release(cmd);
}

void CurvatureRendererFeature::Create() {
    CommandBufferExtensions::FullScreenTriangle();
    curvaturePass = std::make_unique<CurvaturePass>(settings);
}

void CurvatureRendererFeature::AddRenderPasses(ScriptableRenderer& renderer, const RenderingData&) {
    curvaturePass->ConfigureInput(PassInput::Depth | PassInput::Color);
    // The renderer gets a plain pointer; the feature keeps ownership, so it must outlive the frame
    // that uses the pass.
    renderer.EnqueuePass(curvaturePass.get());
}

}  // namespace zemba
