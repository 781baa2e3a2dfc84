// Mesh renderers through the GL back end: each renderer's mesh is uploaded when its version moves on,
// its shared material looked up by name, and every pass of the material's shader drawn with the
// renderer's property block over the material's values. Opaque queues draw front to back (grouped by
// material), transparent ones back to front.
//
// Hidden faces: a voxel body is a cube per voxel, so two touching voxels each carry a face on the
// square between them, facing each other, that nobody can ever see. When a mesh is uploaded, such
// pairs are left out of the GPU copy: index pairs that form a quad (two triangles sharing an edge) are
// dropped when another quad of the same sub-mesh covers the same square facing the other way. On a
// solid body that is most of its triangles, in both the toon and the outline pass, and the outline no
// longer finds back faces between neighbouring cubes. Meshes without such pairs upload unchanged; the
// CPU copy (what colliders read) is never touched.
#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>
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

struct QuadKey {
    std::int64_t x, y, z;  // the quad's centre, in 1/4096 units
    int normal;            // dominant axis and sign: 1..3 positive, -1..-3 negative
    std::uint32_t first;   // index (into the sub-mesh's indices) of its first triangle
    bool operator<(const QuadKey& o) const { return std::tie(x, y, z, normal) < std::tie(o.x, o.y, o.z, o.normal); }
};

// Appends the sub-mesh's indices to `out` without the quads that face a twin; returns the count.
int AppendVisible(const Mesh& m, const SubMeshDescriptor& d, std::vector<std::uint32_t>& out, std::vector<QuadKey>& keys) {
    const int start = d.indexStart, count = d.indexCount;
    auto index = [&](int i) { return m.GetIndex(start + i); };
    auto pos = [&](std::uint32_t i) { return m.GetVertexPosition(static_cast<int>(i) + d.baseVertex); };
    keys.clear();
    bool quads = d.topology == MeshTopology::Triangles && count % 6 == 0 && count > 0;
    for (int t = 0; quads && t < count; t += 6) {
        const glm::vec3 a = pos(index(t)), b = pos(index(t + 1)), c = pos(index(t + 2));
        const glm::vec3 a2 = pos(index(t + 3)), b2 = pos(index(t + 4)), c2 = pos(index(t + 5));
        int shared = 0;
        for (const glm::vec3& p : {a2, b2, c2}) shared += (p == a || p == b || p == c) ? 1 : 0;
        if (shared != 2) {
            quads = false;  // not a mesh of quads: upload as it is
            break;
        }
        const glm::vec3 n = glm::cross(b - a, c - a);
        const glm::vec3 an = glm::abs(n);
        const int axis = an.x >= an.y && an.x >= an.z ? 0 : (an.y >= an.z ? 1 : 2);
        const int sign = n[axis] >= 0.0f ? 1 : -1;
        // The two shared corners count twice; for a parallelogram the mean of the six is its centre.
        const glm::vec3 centre = (a + b + c + a2 + b2 + c2) / 6.0f;
        keys.push_back({std::llround(centre.x * 4096.0f), std::llround(centre.y * 4096.0f), std::llround(centre.z * 4096.0f),
                        sign * (axis + 1), static_cast<std::uint32_t>(t)});
    }
    const auto first = static_cast<int>(out.size());
    if (!quads) {
        for (int i = 0; i < count; ++i) out.push_back(index(i));
        return count;
    }
    std::sort(keys.begin(), keys.end());
    auto twin = [&](const QuadKey& k) {
        QuadKey probe = k;
        probe.normal = -k.normal;
        return std::binary_search(keys.begin(), keys.end(), probe);
    };
    // Keys are sorted by position, not by order in the buffer; keep the buffer order for drawing.
    static std::vector<std::uint32_t> hidden;  // main thread only; kept between uploads
    hidden.clear();
    for (const QuadKey& k : keys)
        if (twin(k)) hidden.push_back(k.first);
    std::sort(hidden.begin(), hidden.end());
    for (int t = 0; t < count; t += 6) {
        if (std::binary_search(hidden.begin(), hidden.end(), static_cast<std::uint32_t>(t))) continue;
        for (int i = 0; i < 6; ++i) out.push_back(index(t + i));
    }
    return static_cast<int>(out.size()) - first;
}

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
    // Indices go up as 32-bit values with the hidden faces taken out, one range per sub-mesh.
    static std::vector<std::uint32_t> visible;
    static std::vector<QuadKey> keys;
    visible.clear();
    e.ranges.clear();
    for (int k = 0; k < source->subMeshCount(); ++k) {
        const int first = static_cast<int>(visible.size());
        const int n = AppendVisible(*source, source->GetSubMesh(k), visible, keys);
        e.ranges.emplace_back(first, n);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(visible.size() * sizeof(std::uint32_t)), visible.data(), usage);
    glBindVertexArray(0);
    e.indexType = GL_UNSIGNED_INT;
    e.indexSize = 4;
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
    if (subMesh >= static_cast<int>(e.ranges.size())) return false;
    const auto [rangeStart, rangeCount] = e.ranges[static_cast<std::size_t>(subMesh)];
    if (rangeCount <= 0) return false;
    const GLenum mode = d.topology == MeshTopology::Lines ? GL_LINES : d.topology == MeshTopology::Points ? GL_POINTS : GL_TRIANGLES;
    glBindVertexArray(e.vao);
    void* first = reinterpret_cast<void*>(static_cast<std::uintptr_t>(rangeStart) * static_cast<std::uintptr_t>(e.indexSize));
    if (d.baseVertex != 0)
        glDrawElementsBaseVertex(mode, rangeCount, e.indexType, first, d.baseVertex);
    else
        glDrawElements(mode, rangeCount, e.indexType, first);
    ++stats.drawCalls;
    if (mode == GL_TRIANGLES) stats.triangles += rangeCount / 3;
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
