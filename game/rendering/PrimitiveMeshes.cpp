/*
 * Builds boxes and floor tiles as lit triangle meshes. Box and Tile work out corners and indices,
 * and MakeMesh turns them into a new mesh with a single submesh. The faces of a box share no
 * vertices, which lets each keep its own flat normal and texture coordinates.
 */
#include "game/rendering/PrimitiveMeshes.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "engine/render/Mesh.h"

namespace zemba {
namespace {

// The fields must keep the order and sizes of the layout in MakeMesh: three floats, three floats,
// two floats, with no gaps. A field added here needs an attribute there.
struct LitVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

std::shared_ptr<Mesh> MakeMesh(const std::string& name, std::span<const LitVertex> vertices, std::span<const std::uint32_t> indices) {
    static const std::array<VertexAttributeDescriptor, 3> layout = {
        VertexAttributeDescriptor{VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0},
        VertexAttributeDescriptor{VertexAttribute::Normal, VertexAttributeFormat::Float32, 3, 0},
        VertexAttributeDescriptor{VertexAttribute::TexCoord0, VertexAttributeFormat::Float32, 2, 0}};
    auto m = std::make_shared<Mesh>();
    m->name = name;
    const int vc = static_cast<int>(vertices.size()), ic = static_cast<int>(indices.size());
    m->SetVertexBufferParams(vc, layout);
    m->SetVertexBufferData(vertices, 0, 0, vc);
    m->SetIndexBufferParams(ic, IndexFormat::UInt32);
    m->SetIndexBufferData(indices, 0, 0, ic);
    SubMeshDescriptor d;
    d.indexCount = ic;
    d.vertexCount = vc;
    m->SetSubMesh(0, d);
    m->RecalculateBounds();
    m->MarkModified();
    return m;
}

}  // namespace

// (b - a) x (c - a) points out of every face.
std::shared_ptr<Mesh> PrimitiveMeshes::Box(glm::vec3 size, float uvScale) {
    std::vector<LitVertex> v;
    std::vector<std::uint32_t> idx;
    const glm::vec3 h = size * 0.5f;
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        // s is the face's "up" direction and must not be parallel to the normal, or the cross
        // product below would be zero. Top and bottom faces therefore use z instead of y.
        const glm::vec3 s = std::fabs(n.y) > 0.5f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        const glm::vec3 t = glm::cross(n, s);  // s x t = n
        const glm::vec3 c = n * h;
        // Half-extents of the face along s and t. A box of size (2,4,6) has h = (1,2,3), so its +x
        // face gets c = (1,0,0), es = (0,2,0) and et = (0,0,3). The abs matters where t points
        // down an axis, as on the -x face: a negative length would flip et and reverse the
        // winding.
        const glm::vec3 es = s * glm::dot(glm::abs(s), h), et = t * glm::dot(glm::abs(t), h);
        const glm::vec3 corners[4] = {c - es - et, c + es - et, c + es + et, c - es + et};
        const auto base = static_cast<std::uint32_t>(v.size());
        // Texture coordinates are the corner's position along t and s, so they are zero at the
        // face's centre and negative on one side. With uvScale 0.5, the corner (1,-2,-3) of that
        // +x face gets (-1.5,-1).
        for (const glm::vec3& p : corners) v.push_back({p, n, glm::vec2(glm::dot(p, t), glm::dot(p, s)) * uvScale});
        // Two triangles sharing the diagonal from the first corner to the third. base skips the
        // vertices of earlier faces: the third face starts at 8.
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return MakeMesh("box", v, idx);
}

std::shared_ptr<Mesh> PrimitiveMeshes::Tile(float size) {
    const float h = size * 0.5f;
    // The tile lies in the plane y = 0, with u growing along x and v along z. This corner order
    // makes both triangles face up, so reordering the corners would turn the tile over.
    const LitVertex v[4] = {{{-h, 0, -h}, {0, 1, 0}, {0, 0}}, {{-h, 0, h}, {0, 1, 0}, {0, 1}},
                            {{h, 0, h}, {0, 1, 0}, {1, 1}}, {{h, 0, -h}, {0, 1, 0}, {1, 0}}};
    const std::uint32_t i[6] = {0, 1, 2, 0, 2, 3};
    return MakeMesh("floor tile", v, i);
}

}  // namespace zemba
