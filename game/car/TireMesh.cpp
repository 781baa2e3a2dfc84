/*
 * Builds tire and rim meshes from a few measurements per tire, and reads those measurements from
 * JSON. LoadShapes turns the file into TireShape values, keeping defaults where a field is absent
 * or out of range; Build then makes two separate meshes from one shape. Both builders work in
 * polar terms, with x along the axle and an angle around it, and feed quads to a FaceList, which
 * settles winding and drops collapsed triangles. The tire is cut at the angles where its tread
 * changes height, the rim into equal segments.
 */
#include "game/car/TireMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/storage/File.h"

namespace zemba {

namespace {

constexpr float TWO_PI = 6.28318530718f;

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
};
// The vertices are uploaded as raw memory under a layout of two triples of 4-byte floats, so
// padding would shift every attribute after it.
static_assert(sizeof(Vertex) == 24);

// Flat-shaded faces collected for one mesh.
class FaceList {
public:
    // A planar quad (or a triangle, when two corners meet) facing `outward`; the corners may come in
    // either turning order, they are put in the clockwise-from-outside order here.
    void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward) {
        // The two cross products belong to the two triangles of the quad. Their sum still gives
        // the facing when one triangle has collapsed to zero. Swapping b and d walks the same
        // corners the other way round.
        if (glm::dot(glm::cross(b - a, c - a) + glm::cross(c - a, d - a), outward) < 0.0f) std::swap(b, d);
        const auto base = static_cast<std::uint32_t>(vertices.size());
        // Every quad gets four vertices of its own, because a shared corner could not carry a
        // different normal for each face. `outward` is stored as it comes, so callers must pass a
        // unit vector.
        for (const glm::vec3& p : {a, b, c, d}) vertices.push_back({p, outward});
        Triangle(base, base + 1, base + 2);
        Triangle(base, base + 2, base + 3);
    }

    std::shared_ptr<Mesh> ToMesh(const std::string& name) const {
        static const std::array<VertexAttributeDescriptor, 2> layout = {
            VertexAttributeDescriptor{VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0},
            VertexAttributeDescriptor{VertexAttribute::Normal, VertexAttributeFormat::Float32, 3, 0}};
        auto mesh = std::make_shared<Mesh>();
        mesh->name = name;
        const int vc = static_cast<int>(vertices.size()), ic = static_cast<int>(indices.size());
        mesh->SetVertexBufferParams(vc, layout);
        mesh->SetVertexBufferData(std::span<const Vertex>(vertices), 0, 0, vc);
        mesh->SetIndexBufferParams(ic, IndexFormat::UInt32);
        mesh->SetIndexBufferData(std::span<const std::uint32_t>(indices), 0, 0, ic);
        // One sub-mesh spans all indices and vertices, since a tire or a rim each uses a single
        // material.
        SubMeshDescriptor d;
        d.indexCount = ic;
        d.vertexCount = vc;
        mesh->SetSubMesh(0, d);
        mesh->RecalculateBounds();
        mesh->MarkModified();
        return mesh;
    }

private:
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        // The length of n is twice the triangle's area, so the test drops areas below about 5e-8.
        // The vertices stay in the list, merely unused by the indices.
        const glm::vec3 n = glm::cross(vertices[b].position - vertices[a].position, vertices[c].position - vertices[a].position);
        if (glm::dot(n, n) < 1e-14f) return;  // the collapsed half of a quad with a corner on the axle
        indices.insert(indices.end(), {a, b, c});
    }

    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
};

// A point at distance rho from the axle, turned phi from +y toward +z.
glm::vec3 At(float x, float rho, float phi) { return {x, rho * std::cos(phi), rho * std::sin(phi)}; }
glm::vec3 Radial(float phi) { return {0.0f, std::cos(phi), std::sin(phi)}; }
// The direction in which phi grows, at right angles to Radial; used for walls that face along the
// tread.
glm::vec3 Tangent(float phi) { return {0.0f, -std::sin(phi), std::cos(phi)}; }

// Tread height of one row at an angle. With 4 blocks the pitch is 90 degrees; for land 0.6 and
// phase 0, 100 degrees gives u = 0.11, a block at full radius, and 160 degrees gives u = 0.78, a
// groove. A row without blocks is a plain band, lowered by its depth all the way round.
float RowRadius(const TireShape& s, const TireTreadRow& row, float phi) {
    if (row.blocks <= 0) return s.radius - row.depth;
    const float pitch = TWO_PI / static_cast<float>(row.blocks);
    float u = phi / pitch - row.phase;
    // Taking off the floor also brings negative values into the range from 0 to 1, which occur
    // when the phase is larger than phi / pitch.
    u -= std::floor(u);
    return u < row.land ? s.radius : s.radius - row.depth;
}

// The angles where any row steps between block and groove, plus enough in between that no flat facet
// spans more than MAX_FACET_DEGREES; sorted in [0, 2 pi).
std::vector<float> TreadBreaks(const TireShape& s) {
    // The starting 0 gives a tread of plain bands one break as well, so the full turn can still be
    // divided into facets.
    std::vector<float> breaks{0.0f};
    for (const TireTreadRow& row : s.rows) {
        if (row.blocks <= 0) continue;
        const float pitch = TWO_PI / static_cast<float>(row.blocks);
        for (int i = 0; i < row.blocks; ++i)
            for (const float at : {row.phase, row.phase + row.land}) {
                // A block begins at its phase and ends `land` later, matching the test in
                // RowRadius. The sum can pass a full turn: with 4 blocks, i = 3 and at = 1.2 give
                // 378 degrees, which the next line brings back to 18.
                float phi = (static_cast<float>(i) + at) * pitch;
                phi -= TWO_PI * std::floor(phi / TWO_PI);
                breaks.push_back(phi);
            }
    }
    std::sort(breaks.begin(), breaks.end());
    std::vector<float> out;
    const float maxStep = TireMesh::MAX_FACET_DEGREES * TWO_PI / 360.0f;
    for (std::size_t i = 0; i < breaks.size(); ++i) {
        const float a = breaks[i];
        // The last interval closes the circle by running on to the first break one turn later.
        const float b = i + 1 < breaks.size() ? breaks[i + 1] : breaks[0] + TWO_PI;
        // Breaks that coincide, such as those of two rows with equal blocks and phase, would give
        // slivers; the later of the two starts the interval instead.
        if (b - a < 1e-5f) continue;
        const int pieces = std::max(1, static_cast<int>(std::ceil((b - a) / maxStep)));
        // The end b is left out because the next interval starts there. An interval 2.5 times the
        // largest step becomes 3 equal pieces.
        for (int k = 0; k < pieces; ++k) out.push_back(a + (b - a) * static_cast<float>(k) / static_cast<float>(pieces));
    }
    return out;
}

// Needs at least one tread row, and row widths that add up to more than zero: the widths are
// divided by their sum, and the side walls read the first and last row.
std::shared_ptr<Mesh> BuildTire(const TireShape& s) {
    FaceList faces;
    const float half = s.width * 0.5f;
    // rimRadius is a fraction of the tire's radius, so the bore scales with the tire.
    const float bore = s.rimRadius * s.radius;
    float total = 0.0f;
    for (const TireTreadRow& row : s.rows) total += row.width;
    std::vector<float> edges{-half};  // x of the row boundaries
    // Row widths are shares and not lengths. Widths 1, 2, 1 on a tire 0.4 wide put the edges at
    // -0.2, -0.1, 0.1 and 0.2.
    for (const TireTreadRow& row : s.rows) edges.push_back(edges.back() + s.width * row.width / total);
    // Replaces the summed value by the exact one, so rounding cannot open a crack between the
    // tread and the side wall.
    edges.back() = half;

    const std::vector<float> breaks = TreadBreaks(s);
    const std::size_t n = breaks.size(), rows = s.rows.size();
    // radius[j * rows + k]: row k over interval j (breaks[j] .. breaks[j + 1]).
    std::vector<float> radius(n * rows);
    for (std::size_t j = 0; j < n; ++j) {
        const float a = breaks[j], b = j + 1 < n ? breaks[j + 1] : breaks[0] + TWO_PI;
        // Sampled at the middle of the interval, because at its ends rounding could put the angle
        // on either side of a step. The whole table is filled before any face is made, since the
        // first interval compares itself with the last.
        for (std::size_t k = 0; k < rows; ++k) radius[j * rows + k] = RowRadius(s, s.rows[k], (a + b) * 0.5f);
    }
    for (std::size_t j = 0; j < n; ++j) {
        const float a = breaks[j], b = j + 1 < n ? breaks[j + 1] : breaks[0] + TWO_PI;
        const float mid = (a + b) * 0.5f;
        // Adding n first keeps the unsigned index from wrapping below zero at j = 0.
        const std::size_t before = (j + n - 1) % n;
        for (std::size_t k = 0; k < rows; ++k) {
            const float rho = radius[j * rows + k];
            const float x0 = edges[k], x1 = edges[k + 1];
            faces.Quad(At(x0, rho, a), At(x1, rho, a), At(x1, rho, b), At(x0, rho, b), Radial(mid));
            // The wall where this row steps up or down at the start of the interval faces the low side.
            const float prev = radius[before * rows + k];
            // An exact comparison works here, as equal heights come from the same expression on
            // the same numbers. Going from block to groove, prev is larger and the wall faces
            // forward along phi; from groove to block it faces back.
            if (prev != rho)
                faces.Quad(At(x0, prev, a), At(x1, prev, a), At(x1, rho, a), At(x0, rho, a), prev > rho ? Tangent(a) : -Tangent(a));
            // Where two rows stand at different heights, the taller one shows a face toward the lower.
            if (k + 1 < rows) {
                const float next = radius[j * rows + k + 1];
                if (next != rho)
                    faces.Quad(At(x1, next, a), At(x1, rho, a), At(x1, rho, b), At(x1, next, b),
                               rho > next ? glm::vec3(1, 0, 0) : glm::vec3(-1, 0, 0));
            }
        }
        // Each side wall reaches from the bore to the height of the outermost row on its side, so
        // its rim follows that row's blocks and grooves.
        const float left = radius[j * rows], right = radius[j * rows + rows - 1];
        faces.Quad(At(-half, bore, a), At(-half, left, a), At(-half, left, b), At(-half, bore, b), {-1, 0, 0});
        faces.Quad(At(half, bore, a), At(half, right, a), At(half, right, b), At(half, bore, b), {1, 0, 0});
        // The inner surface faces the axle, hence the negated normal.
        faces.Quad(At(-half, bore, a), At(half, bore, a), At(half, bore, b), At(-half, bore, b), -Radial(mid));
    }
    return faces.ToMesh(s.name + " tire");
}

// The rim as a solid of revolution: a closed outline in the (x, distance from the axle) half-plane,
// each edge with the way it faces, turned about the axle.
std::shared_ptr<Mesh> BuildRim(const TireShape& s) {
    const float bore = s.rimRadius * s.radius;
    // Positions along x of the +x side. A width of 0.3, inset 0.02, dish depth 0.05 and hub height
    // 0.03 put the lip at 0.13, the dish at 0.08 and the hub's top at 0.11.
    const float lip = s.width * 0.5f - s.rimInset;
    const float dish = lip - s.dishDepth;
    const float hubTop = dish + s.hubHeight;
    const float lipInner = bore * 0.86f;
    const float hub = s.hubRadius * bore;
    struct Edge {
        float x0, r0, x1, r1;
        float nx, nr;  // outward, in the half-plane
    };
    // The barrel runs across the full width once; the faces of lip, dish and hub are added for
    // each side below.
    std::vector<Edge> outline{{-lip, bore, lip, bore, 0, 1}};
    for (const float side : {1.0f, -1.0f}) {
        const Edge half[] = {{lip, bore, lip, lipInner, 1, 0},     {lip, lipInner, dish, lipInner, 0, -1},
                             {dish, lipInner, dish, hub, 1, 0},    {dish, hub, hubTop, hub, 0, 1},
                             {hubTop, hub, hubTop, 0.0f, 1, 0}};
        // Mirroring negates the x values and the x part of the normal but leaves the distances
        // alone. It also reverses the turning order, which Quad puts right.
        for (const Edge& e : half) outline.push_back({e.x0 * side, e.r0, e.x1 * side, e.r1, e.nx * side, e.nr});
    }
    FaceList faces;
    const int segments = s.segments;
    for (int i = 0; i < segments; ++i) {
        const float a = TWO_PI * static_cast<float>(i) / static_cast<float>(segments);
        const float b = TWO_PI * static_cast<float>(i + 1) / static_cast<float>(segments);
        const float mid = (a + b) * 0.5f;
        for (const Edge& e : outline) {
            // A dish depth or hub height of zero makes such an edge.
            if (std::abs(e.x1 - e.x0) + std::abs(e.r1 - e.r0) < 1e-6f) continue;  // a step of no size
            // One of nx and nr is zero and the other 1 or -1, so the sum is already of unit
            // length, as Quad needs.
            const glm::vec3 outward = glm::vec3(e.nx, 0, 0) + Radial(mid) * e.nr;
            faces.Quad(At(e.x0, e.r0, a), At(e.x1, e.r1, a), At(e.x1, e.r1, b), At(e.x0, e.r0, b), outward);
        }
    }
    return faces.ToMesh(s.name + " rim");
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] loading

class FieldReader {
public:
    // Keeps a reference to the JSON object, which must outlive the reader; the label is its own
    // copy.
    FieldReader(const nlohmann::json& j, std::string where) : j(j), where(std::move(where)) {}

    // `value` comes in holding the default. An absent key keeps it silently, while a wrong type or
    // a number out of range keeps it with a warning; nothing is clamped.
    void Float(const char* key, float& value, float min, float max) const {
        const auto it = j.find(key);
        if (it == j.end()) return;
        if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < min || it->get<double>() > max) {
            Debug::LogWarning(where + ": \"" + key + "\" must be a number in [" + Show(min) + ", " + Show(max) + "]; using " + Show(value) + ".");
            return;
        }
        value = it->get<float>();
    }
    void Int(const char* key, int& value, int min, int max) const {
        const auto it = j.find(key);
        if (it == j.end()) return;
        // The test goes by the JSON type, so 12.0 is refused although it is whole.
        if (!it->is_number_integer() || it->get<long long>() < min || it->get<long long>() > max) {
            Debug::LogWarning(where + ": \"" + key + "\" must be a whole number in [" + std::to_string(min) + ", " + std::to_string(max) +
                              "]; using " + std::to_string(value) + ".");
            return;
        }
        value = it->get<int>();
    }
    void String(const char* key, std::string& value) const {
        const auto it = j.find(key);
        if (it == j.end()) return;
        if (!it->is_string() || it->get<std::string>().empty()) {
            Debug::LogWarning(where + ": \"" + key + "\" must be a name; using \"" + value + "\".");
            return;
        }
        value = it->get<std::string>();
    }

private:
    static std::string Show(float v) {
        // Six decimals come out of to_string; trimming turns 0.050000 into 0.05 and 2.000000 into
        // 2.
        std::string s = std::to_string(v);
        while (s.size() > 1 && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    const nlohmann::json& j;
    std::string where;
};

}  // namespace

TireMeshes TireMesh::Build(const TireShape& shape) { return {BuildTire(shape), BuildRim(shape)}; }

// A file that cannot be used as a whole gives an empty list after an error line. A single bad tire
// is only left out, and a bad field falls back to its default.
std::vector<TireShape> TireMesh::LoadShapes(const std::filesystem::path& file) {
    const std::string label = file.filename().string();
    std::string error;
    const auto text = File::ReadAllText(file, &error);
    if (!text) {
        Debug::LogError(label + ": cannot be read (" + error + "); no tire meshes.");
        return {};
    }
    // Comments in the file are allowed and exceptions are off: broken text gives a discarded
    // value, which is no object and so ends in the error below.
    const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false, true);
    const auto tires = doc.is_object() ? doc.find("tires") : doc.end();
    if (!doc.is_object() || tires == doc.end() || !tires->is_array()) {
        Debug::LogError(label + ": \"tires\" must be an array; no tire meshes.");
        return {};
    }
    // Stays at TireShape's own default unless the file sets it, and is given to every tire; a tire
    // has no radius field of its own.
    float templateRadius = TireShape{}.radius;
    FieldReader(doc, label).Float("templateRadius", templateRadius, 0.05f, 2.0f);

    std::vector<TireShape> out;
    for (std::size_t i = 0; i < tires->size(); ++i) {
        const nlohmann::json& t = (*tires)[i];
        const auto name = t.is_object() ? t.find("name") : t.end();
        if (name == t.end() || !name->is_string() || name->get<std::string>().empty()) {
            Debug::LogWarning(label + ": tire " + std::to_string(i) + " has no \"name\"; left out.");
            continue;
        }
        TireShape s;
        s.name = name->get<std::string>();
        // Names must be unique because the database looks a shape up by name; the first one listed
        // wins.
        if (std::any_of(out.begin(), out.end(), [&](const TireShape& o) { return o.name == s.name; })) {
            Debug::LogWarning(label + ": tire '" + s.name + "' is listed twice; the second is left out.");
            continue;
        }
        s.radius = templateRadius;
        const FieldReader r(t, label + ": tire '" + s.name + "'");
        // Width is read first, since the limits of rimInset, dishDepth and hubHeight depend on it.
        // At 0.3 the inset may reach 0.135, which still leaves the lip at 0.015, on its own side
        // of the middle.
        r.Float("width", s.width, 0.08f, 0.6f);
        r.Float("rimRadius", s.rimRadius, 0.2f, 0.9f);
        r.Float("rimInset", s.rimInset, 0.0f, s.width * 0.45f);
        r.Float("dishDepth", s.dishDepth, 0.0f, s.width * 0.4f);
        r.Float("hubRadius", s.hubRadius, 0.1f, 0.9f);
        r.Float("hubHeight", s.hubHeight, 0.0f, s.width * 0.5f);
        r.Int("segments", s.segments, 8, 96);
        r.String("tireMaterial", s.tireMaterial);
        r.String("rimMaterial", s.rimMaterial);
        if (const auto rows = t.find("tread"); rows != t.end()) {
            if (!rows->is_array() || rows->empty()) {
                Debug::LogWarning(label + ": tire '" + s.name + "': \"tread\" must be a non-empty array of rows; using one row.");
            } else {
                // The default rows go only once the file is known to bring at least one, so the
                // list never ends up empty.
                s.rows.clear();
                for (std::size_t k = 0; k < rows->size(); ++k) {
                    TireTreadRow row;
                    const nlohmann::json& rj = (*rows)[k];
                    // Stands in for a row that is no object, so each field is absent and the row
                    // keeps its defaults. It is static because the reader holds only a reference.
                    static const nlohmann::json none = nlohmann::json::object();
                    const FieldReader rr(rj.is_object() ? rj : none, label + ": tire '" + s.name + "' tread row " + std::to_string(k));
                    if (!rj.is_object()) Debug::LogWarning(label + ": tire '" + s.name + "' tread row " + std::to_string(k) + " is not an object; using a plain band.");
                    rr.Float("width", row.width, 0.01f, 100.0f);
                    rr.Int("blocks", row.blocks, 0, 96);
                    // The limit is half the rubber between bore and tread. With radius 0.4 and
                    // rimRadius 0.5 that is 0.1, so the deepest groove ends at 0.3, well outside
                    // the bore at 0.2. It relies on rimRadius having been read above.
                    rr.Float("depth", row.depth, 0.0f, s.radius * (1.0f - s.rimRadius) * 0.5f);
                    rr.Float("land", row.land, 0.05f, 0.95f);
                    rr.Float("phase", row.phase, 0.0f, 1.0f);
                    s.rows.push_back(row);
                }
            }
        }
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace zemba
