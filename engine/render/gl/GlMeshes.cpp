// Mesh renderers through the GL back end: each renderer's mesh is uploaded when its version moves on,
// its shared material looked up by name, and every pass of the material's shader drawn with the
// renderer's property block over the material's values. Opaque queues draw front to back (grouped by
// material), transparent ones back to front.
#include <algorithm>
#include <cstddef>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshStaging.h"
#include "engine/render/gl/GlRendererImpl.h"

namespace zemba {
namespace {

GLuint AttributeLocation(VertexAttribute a) {
    switch (a) {
        case VertexAttribute::Position: return 0;
        case VertexAttribute::Normal: return 1;
        case VertexAttribute::TexCoord0: return 2;
        case VertexAttribute::Color: return 3;
        case VertexAttribute::Tangent: return 4;
        case VertexAttribute::TexCoord1: return 5;
    }
    return 0;
}

int AttributeBytes(const VertexAttributeDescriptor& d) {
    return d.dimension * (d.format == VertexAttributeFormat::Float32 ? 4 : 1);
}

// A renderer's property block, as the uniform setter asks for it.
class BlockOverrides final : public PropertyOverrides {
public:
    explicit BlockOverrides(const MaterialPropertyBlock& b) : block(b) {}
    bool Get(int, const std::string& name, glm::vec4& out) const override {
        if (auto f = block.GetFloat(name)) {
            out = glm::vec4(*f, 0.0f, 0.0f, 0.0f);
            return true;
        }
        if (auto c = block.GetColor(name)) {
            out = *c;
            return true;
        }
        return false;
    }

private:
    const MaterialPropertyBlock& block;
};

bool Upload(GlMeshEntry& e, const Mesh& mesh) {
    if (!e.vao) {
        glGenVertexArrays(1, &e.vao);
        glGenBuffers(1, &e.vbo);
        glGenBuffers(1, &e.ibo);
    }
    e.valid = false;
    const Mesh* source = mesh.isReadable() ? &mesh : MeshStaging::Find(&mesh);
    if (!source) return false;  // released before a GPU copy was made: nothing to draw
    glBindVertexArray(e.vao);
    glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    const auto vertices = source->GetVertexBufferData(0);
    const GLenum usage = mesh.isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size()), vertices.data(), usage);
    for (GLuint l = 0; l < 6; ++l) glDisableVertexAttribArray(l);
    const int stride = source->GetVertexBufferStride(0);
    int offset = 0;
    for (int i = 0; i < source->vertexAttributeCount(); ++i) {
        const VertexAttributeDescriptor d = source->GetVertexAttribute(i);
        if (d.stream != 0) continue;  // one stream is what every mesh of the game uses
        const GLuint loc = AttributeLocation(d.attribute);
        glEnableVertexAttribArray(loc);
        const bool f32 = d.format == VertexAttributeFormat::Float32;
        glVertexAttribPointer(loc, d.dimension, f32 ? GL_FLOAT : GL_UNSIGNED_BYTE, f32 ? GL_FALSE : GL_TRUE, stride,
                              reinterpret_cast<void*>(static_cast<std::uintptr_t>(offset)));
        offset += AttributeBytes(d);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
    const auto indices = source->GetIndexBufferData();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size()), indices.data(), usage);
    glBindVertexArray(0);
    e.indexType = source->indexFormat() == IndexFormat::UInt16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    e.indexSize = source->indexFormat() == IndexFormat::UInt16 ? 2 : 4;
    e.valid = true;
    return true;
}

}  // namespace

bool GlRenderer::Impl::DrawMesh(const Mesh* mesh, int subMesh, RenderStats& stats) {
    if (!mesh || subMesh < 0 || subMesh >= mesh->subMeshCount()) return false;
    auto& slot = meshes[mesh];
    if (!slot) slot = std::make_unique<GlMeshEntry>();
    GlMeshEntry& e = *slot;
    if (e.version != mesh->version()) {
        Upload(e, *mesh);
        e.version = mesh->version();
    }
    if (!e.valid) return false;
    const SubMeshDescriptor& d = mesh->GetSubMesh(subMesh);
    if (d.indexCount <= 0) return false;
    const GLenum mode = d.topology == MeshTopology::Lines ? GL_LINES : d.topology == MeshTopology::Points ? GL_POINTS : GL_TRIANGLES;
    glBindVertexArray(e.vao);
    void* first = reinterpret_cast<void*>(static_cast<std::uintptr_t>(d.indexStart) * static_cast<std::uintptr_t>(e.indexSize));
    if (d.baseVertex != 0)
        glDrawElementsBaseVertex(mode, d.indexCount, e.indexType, first, d.baseVertex);
    else
        glDrawElements(mode, d.indexCount, e.indexType, first);
    ++stats.drawCalls;
    if (mode == GL_TRIANGLES) stats.triangles += d.indexCount / 3;
    return true;
}

void GlRenderer::Impl::DestroyMeshes() {
    for (auto& [mesh, e] : meshes) {
        if (!e->vao) continue;
        glDeleteBuffers(1, &e->vbo);
        glDeleteBuffers(1, &e->ibo);
        glDeleteVertexArrays(1, &e->vao);
    }
    meshes.clear();
}

void GlRenderer::Impl::EvictUnusedMeshes() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        GlMeshEntry& e = *it->second;
        if (e.keepAlive && e.keepAlive.use_count() == 1) {
            glDeleteBuffers(1, &e.vbo);
            glDeleteBuffers(1, &e.ibo);
            glDeleteVertexArrays(1, &e.vao);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
}

void GlRenderer::Impl::DrawRenderers(bool transparent, RenderStats& stats) {
    drawItems.clear();
    const glm::mat4 view = frame.view;
    World::Current().ForEachComponent([&](Component* c) {
        auto* r = dynamic_cast<MeshRenderer*>(c);
        if (!r || !r->isActiveAndEnabled() || !r->sharedMesh() || r->sharedMaterial.empty()) return;
        const Material* m = Material::Find(r->sharedMaterial);
        if (!m || !m->shader() || m->isTransparent() != transparent) return;
        const Mesh* mesh = r->sharedMesh().get();
        const glm::mat4& model = r->transform().localToWorldMatrix();
        const glm::vec3 centre = glm::vec3(model * glm::vec4(mesh->bounds().center, 1.0f));
        const float depth = (view * glm::vec4(centre, 1.0f)).z;
        for (int s = 0; s < mesh->subMeshCount(); ++s) drawItems.push_back({r, m, mesh, s, m->renderQueue(), depth, model});
    });
    std::sort(drawItems.begin(), drawItems.end(), [transparent](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (transparent) return a.depth > b.depth;
        if (a.material != b.material) return a.material < b.material;
        return a.depth < b.depth;
    });
    for (const DrawItem& item : drawItems) {
        const auto* r = static_cast<const MeshRenderer*>(item.renderer);
        BlockOverrides block(r->propertyBlock());
        const int passCount = static_cast<int>(item.material->shader()->passes.size());
        for (int p = 0; p < passCount; ++p) {
            if (!BeginPass(*item.material, p, r->HasPropertyBlock() ? &block : nullptr, item.model, stats)) continue;
            if (DrawMesh(item.mesh, item.subMesh, stats)) ++stats.meshDraws;
        }
        if (auto it = meshes.find(item.mesh); it != meshes.end() && !it->second->keepAlive) it->second->keepAlive = r->sharedMesh();
    }
}

}  // namespace zemba
