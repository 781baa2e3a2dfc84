// The wheel meshes: every shipped tire builds a closed tire and rim whose every face is wound clockwise
// seen from outside ((b - a) x (c - a) points out of the solid, checked by casting rays at the mesh
// itself), as round as the template wheel; a tires file with bad fields keeps the defaults and says so.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <unistd.h>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "game/car/TireMesh.h"

namespace zemba {
namespace {

struct Triangle {
    glm::vec3 a, b, c;
};

std::vector<Triangle> Triangles(const Mesh& mesh) {
    std::vector<Triangle> out;
    for (int i = 0; i + 2 < mesh.indexCount(); i += 3)
        out.push_back({mesh.GetVertexPosition(static_cast<int>(mesh.GetIndex(i))), mesh.GetVertexPosition(static_cast<int>(mesh.GetIndex(i + 1))),
                       mesh.GetVertexPosition(static_cast<int>(mesh.GetIndex(i + 2)))});
    return out;
}

// Whether a ray from `from` along `dir` crosses the triangle (Moller-Trumbore).
bool Crosses(const Triangle& t, glm::vec3 from, glm::vec3 dir) {
    const glm::vec3 e1 = t.b - t.a, e2 = t.c - t.a;
    const glm::vec3 p = glm::cross(dir, e2);
    const float det = glm::dot(e1, p);
    if (std::fabs(det) < 1e-12f) return false;
    const glm::vec3 s = from - t.a;
    const float u = glm::dot(s, p) / det;
    if (u < 0.0f || u > 1.0f) return false;
    const glm::vec3 q = glm::cross(s, e1);
    const float v = glm::dot(dir, q) / det;
    if (v < 0.0f || u + v > 1.0f) return false;
    return glm::dot(e2, q) / det > 0.0f;
}

// Inside a closed mesh when a ray out of the point crosses it an odd number of times; the direction is
// skewed so that it never runs along a face or an edge of this lattice of facets.
bool Inside(const std::vector<Triangle>& mesh, glm::vec3 p) {
    const glm::vec3 dir = glm::normalize(glm::vec3(0.3713f, 0.8121f, 0.4497f));
    int crossings = 0;
    for (const Triangle& t : mesh) crossings += Crosses(t, p, dir) ? 1 : 0;
    return crossings % 2 == 1;
}

// Every face's winding points out: just in front of it is outside, just behind it inside.
void ExpectOutwardFaces(const Mesh& mesh, const std::string& what) {
    const std::vector<Triangle> triangles = Triangles(mesh);
    ASSERT_GT(triangles.size(), 12u) << what;
    int wrong = 0;
    for (const Triangle& t : triangles) {
        const glm::vec3 n = glm::cross(t.b - t.a, t.c - t.a);
        ASSERT_GT(glm::length(n), 0.0f) << what << ": a triangle of no area";
        const glm::vec3 out = glm::normalize(n), centre = (t.a + t.b + t.c) / 3.0f;
        const float step = 2e-3f;
        if (Inside(triangles, centre + out * step) || !Inside(triangles, centre - out * step)) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << what << ": faces wound inward of " << triangles.size();
}

std::vector<TireShape> Shipped() { return TireMesh::LoadShapes(std::filesystem::path(ZEMBA_CONTENT_DIR) / "data" / "tires.json"); }

TEST(TireMesh, EveryShippedTireBuildsWithOutwardFaces) {
    Debug::Clear();
    const std::vector<TireShape> shapes = Shipped();
    EXPECT_EQ(Debug::Count(LogType::Warning) + Debug::Count(LogType::Error), 0u) << "tires.json reads cleanly";
    ASSERT_EQ(shapes.size(), 5u);
    for (const TireShape& shape : shapes) {
        const TireMeshes m = TireMesh::Build(shape);
        ASSERT_TRUE(m.tire && m.rim) << shape.name;
        ExpectOutwardFaces(*m.tire, shape.name + " tire");
        ExpectOutwardFaces(*m.rim, shape.name + " rim");
    }
}

TEST(TireMesh, ATireRollsOnTheTemplateRadiusAndItsRimSitsInside) {
    for (const TireShape& shape : Shipped()) {
        const TireMeshes m = TireMesh::Build(shape);
        const MeshBounds tire = m.tire->bounds(), rim = m.rim->bounds();
        EXPECT_NEAR(tire.extents.y, shape.radius, 0.01f) << shape.name;
        EXPECT_NEAR(tire.extents.z, shape.radius, 0.01f) << shape.name;
        EXPECT_NEAR(tire.extents.x, shape.width * 0.5f, 1e-4f) << shape.name;
        EXPECT_NEAR(glm::length(tire.center), 0.0f, 1e-3f) << shape.name << " turns about its centre";
        EXPECT_LT(rim.extents.x, tire.extents.x + 0.08f) << shape.name;
        EXPECT_LE(rim.extents.y, shape.rimRadius * shape.radius + 1e-4f) << shape.name;
    }
}

TEST(TireMesh, TreadBlocksStandOutOfTheGrooves) {
    TireShape slick;
    slick.rows = {TireTreadRow{1.0f, 0, 0.0f, 0.6f, 0.0f}};
    TireShape treaded = slick;
    treaded.rows = {TireTreadRow{1.0f, 12, 0.06f, 0.5f, 0.0f}};
    const auto count = [](const TireShape& s) { return TireMesh::Build(s).tire->indexCount(); };
    EXPECT_GT(count(treaded), count(slick)) << "blocks add walls";
    // Halfway between two blocks the tread is a groove: its outer surface is `depth` lower.
    const std::vector<Triangle> t = Triangles(*TireMesh::Build(treaded).tire);
    const float pitch = 6.28318530718f / 12.0f;
    const auto at = [](float rho, float phi) { return glm::vec3(0.0f, rho * std::cos(phi), rho * std::sin(phi)); };
    EXPECT_TRUE(Inside(t, at(treaded.radius - 0.01f, pitch * 0.25f))) << "in a block";
    EXPECT_FALSE(Inside(t, at(treaded.radius - 0.01f, pitch * 0.75f))) << "in a groove";
    EXPECT_TRUE(Inside(t, at(treaded.radius - 0.07f, pitch * 0.75f))) << "under a groove";
}

class TireFile : public testing::Test {
protected:
    TireFile() {
        Debug::SetEchoToStderr(false);
        Debug::Clear();
    }
    ~TireFile() override {
        Debug::SetEchoToStderr(true);
        std::filesystem::remove(path);
    }
    std::vector<TireShape> Load(const std::string& text) {
        std::ofstream(path) << text;
        return TireMesh::LoadShapes(path);
    }
    // Whether one log line holds every one of `parts`.
    bool Logged(std::initializer_list<std::string> parts) const {
        for (const auto& e : Debug::Entries()) {
            bool all = true;
            for (const std::string& p : parts) all = all && e.text.find(p) != std::string::npos;
            if (all) return true;
        }
        return false;
    }
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("zemba_tires_" + std::to_string(::getpid()) + ".json");
};

TEST_F(TireFile, BadFieldsKeepTheirDefaultsAndNameTheFileTheTireAndTheField) {
    const auto shapes = Load(R"({"templateRadius": 0.5, "tires": [
        {"name": "a", "width": 3.0, "segments": 7, "tread": [{"blocks": -2, "depth": 0.04}], "rimMaterial": 4},
        {"width": 0.3},
        {"name": "a", "width": 0.3},
        {"name": "b", "tread": []}]})");
    ASSERT_EQ(shapes.size(), 2u) << "the nameless tire and the second 'a' are left out";
    const TireShape defaults;
    EXPECT_EQ(shapes[0].name, "a");
    EXPECT_EQ(shapes[0].radius, 0.5f) << "built at the template radius";
    EXPECT_EQ(shapes[0].width, defaults.width);
    EXPECT_EQ(shapes[0].segments, defaults.segments);
    ASSERT_EQ(shapes[0].rows.size(), 1u);
    EXPECT_EQ(shapes[0].rows[0].blocks, 0);
    EXPECT_EQ(shapes[0].rows[0].depth, 0.04f);
    EXPECT_EQ(shapes[0].rimMaterial, defaults.rimMaterial);
    EXPECT_EQ(shapes[1].rows.size(), defaults.rows.size()) << "an empty tread keeps the default row";
    const std::string file = path.filename().string();
    for (const char* field : {"\"width\"", "\"segments\"", "\"blocks\"", "\"rimMaterial\"", "\"tread\""})
        EXPECT_TRUE(Logged({file + ": tire '", field})) << field;
    EXPECT_TRUE(Logged({file, "tire 1 has no \"name\""}));
    EXPECT_TRUE(Logged({file, "tire 'a' is listed twice"}));
    for (const TireShape& s : shapes) ExpectOutwardFaces(*TireMesh::Build(s).tire, s.name);
}

TEST_F(TireFile, AMissingOrBrokenFileGivesNoTiresAndSaysSo) {
    EXPECT_TRUE(TireMesh::LoadShapes(path.string() + ".missing").empty());
    EXPECT_TRUE(Logged({"cannot be read"}));
    EXPECT_TRUE(Load("{\"tires\": 3}").empty());
    EXPECT_TRUE(Logged({path.filename().string(), "\"tires\" must be an array"}));
}

}  // namespace
}  // namespace zemba
