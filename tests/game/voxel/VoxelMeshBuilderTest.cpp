// Voxel meshes: the exact cube of one voxel, one cube per alive voxel, the group objects, when builds
// start and land, and that change events collapse into one rebuild without a late change being lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/World.h"
#include "engine/jobs/Jobs.h"
#include "engine/render/MeshRenderer.h"
#include "tests/game/voxel/VoxelTestBodies.h"

namespace zemba {
namespace {

using test::Body;
using test::BodySettings;
using test::MakeBody;
using test::MakeCloud;

// Reads vertex stream 0 as raw bytes and reinterprets it as typed vertices. This holds only while
// the stream's stride equals sizeof(VoxelVertexData); the one-voxel test pins that stride to 24
// bytes.
std::vector<VoxelVertexData> Vertices(const Mesh& mesh) {
    std::vector<VoxelVertexData> out(static_cast<std::size_t>(mesh.vertexCount()));
    const auto bytes = mesh.GetVertexBufferData(0);
    // An empty vector may return a null data pointer, and memcpy must not get one even for zero
    // bytes, so an empty mesh skips the copy.
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(VoxelVertexData));
    return out;
}

// The cube centres a mesh draws: the mean of each 24-vertex block.
std::multiset<std::tuple<float, float, float>> CubeCentres(const Mesh& mesh) {
    // A multiset ignores the order in which cubes were written but keeps duplicates, so a voxel
    // drawn twice does not compare equal to one drawn once.
    std::multiset<std::tuple<float, float, float>> out;
    const auto vertices = Vertices(mesh);
    // A trailing block of fewer than 24 vertices is skipped silently, so callers have to check
    // vertexCount themselves.
    for (std::size_t first = 0; first + 24 <= vertices.size(); first += 24) {
        glm::vec3 sum(0.0f);
        for (std::size_t k = 0; k < 24; ++k) sum += vertices[first + k].position;
        const glm::vec3 c = sum / 24.0f;
        // Rounding to thousandths absorbs the error of the 24-term sum, so centres can be compared
        // as exact keys.
        out.insert({std::round(c.x * 1000.0f) / 1000.0f, std::round(c.y * 1000.0f) / 1000.0f, std::round(c.z * 1000.0f) / 1000.0f});
    }
    return out;
}

// Without manipulator and colliders, the tests drive the alive flags and the change events by
// hand.
BodySettings BuilderOnly() {
    BodySettings s;
    s.withManipulator = false;
    s.withColliders = false;
    return s;
}

// gtest builds a new fixture for each test, so each one starts with its own World and no objects
// or jobs from another test.
class VoxelMeshBuilderTest : public testing::Test {
protected:
    World world;
    // Tests hold this reference from before a build until after it, so a rebuild has to refill the
    // same Mesh and not swap in another. The group index counts across all clouds of the
    // structure.
    const Mesh& MeshOf(const Body& body, int group = 0) { return *body.builder->builders()[static_cast<std::size_t>(group)]->targetMesh(); }
};

TEST_F(VoxelMeshBuilderTest, OneVoxelIsTheExactCube) {
    Body body = MakeBody({MakeCloud({glm::vec4(0.0f)})}, BuilderOnly());
    world.Frame(0.02);
    const Mesh& mesh = MeshOf(body);

    // Six faces of four corners make 24 vertices, since corners are not shared between faces with
    // different normals; six faces of two triangles make 36 indices. These are ASSERTs because the
    // code below indexes up to those counts.
    ASSERT_EQ(mesh.vertexCount(), 24);
    ASSERT_EQ(mesh.indexCount(), 36);
    EXPECT_EQ(mesh.indexFormat(), IndexFormat::UInt32);
    EXPECT_EQ(mesh.GetVertexBufferStride(0), 24);
    const auto v = Vertices(mesh);
    EXPECT_EQ(v[0].position, glm::vec3(0.0695f, 0.0695f, 0.0695f));
    EXPECT_EQ(v[0].normal, glm::vec3(0.0f, 1.0f, 0.0f));
    // The two triangles (2, 1, 0) and (0, 3, 2) share the diagonal from corner 0 to corner 2.
    const std::vector<std::uint32_t> firstFace{2, 1, 0, 0, 3, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(mesh.GetIndex(i), firstFace[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(mesh.bounds().center, glm::vec3(0.0f));
    EXPECT_EQ(mesh.bounds().extents, glm::vec3(0.0695f));
    const SubMeshDescriptor& sub = mesh.GetSubMesh(0);
    EXPECT_EQ(sub.topology, MeshTopology::Triangles);
    EXPECT_EQ(sub.indexCount, 36);
    EXPECT_EQ(sub.vertexCount, 24);

    // Every triangle faces out: (b - a) x (c - a) is its vertices' normal and points away from the
    // centre, which is what the clockwise front-face winding of the renderer relies on.
    for (int t = 0; t < 12; ++t) {
        const VoxelVertexData& a = v[mesh.GetIndex(3 * t)];
        const VoxelVertexData& b = v[mesh.GetIndex(3 * t + 1)];
        const VoxelVertexData& c = v[mesh.GetIndex(3 * t + 2)];
        // With outward triangles, swapping two indices would flip this cross product, so a winding
        // mistake fails here even when positions and normals are right.
        const glm::vec3 n = glm::normalize(glm::cross(b.position - a.position, c.position - a.position));
        EXPECT_NEAR(glm::distance(n, a.normal), 0.0f, 1e-6f) << "triangle " << t;
        EXPECT_EQ(a.normal, b.normal);
        EXPECT_EQ(a.normal, c.normal);
        EXPECT_GT(glm::dot((a.position + b.position + c.position) / 3.0f, n), 0.0f) << "triangle " << t;
    }
    // Each face's four corners lie on the face plane at the half edge.
    for (int k = 0; k < 24; ++k) EXPECT_FLOAT_EQ(glm::dot(v[static_cast<std::size_t>(k)].position, v[static_cast<std::size_t>(k)].normal), 0.0695f);
}

TEST_F(VoxelMeshBuilderTest, DrawsOneCubePerAliveVoxelOnly) {
    Body body = MakeBody({MakeCloud(test::Row(10))}, BuilderOnly());
    // The flags are cleared before the first frame, so the first build already sees them and no
    // MarkAsChanged is needed. Six of ten voxels go, which leaves 4 x 24 = 96 vertices and 4 x 36
    // = 144 indices.
    body.structure->BeginMainThreadWrite();
    for (int v : {0, 2, 3, 5, 7, 9}) body.structure->n_States[v] = false;
    world.Frame(0.02);

    const Mesh& mesh = MeshOf(body);
    EXPECT_EQ(mesh.vertexCount(), 96);
    EXPECT_EQ(mesh.indexCount(), 144);
    std::multiset<std::tuple<float, float, float>> expected;
    // The same rounding as in CubeCentres is applied so that the keys match exactly; voxel 4 sits
    // at 4 x 0.139 = 0.556.
    for (int v : {1, 4, 6, 8}) expected.insert({std::round(0.139f * v * 1000.0f) / 1000.0f, 0.5f, 0.0f});
    EXPECT_EQ(CubeCentres(mesh), expected);
    // Indices stay inside their own cube's 24 vertices.
    for (int i = 0; i < mesh.indexCount(); ++i) EXPECT_EQ(mesh.GetIndex(i) / 24, static_cast<std::uint32_t>(i / 36)) << i;
}

// Neighbours are not culled against each other: two cubes give 2 x 12 = 24 triangles, where
// dropping the touching pair of faces would leave 20.
TEST_F(VoxelMeshBuilderTest, TouchingVoxelsKeepTheirInnerFaces) {
    Body body = MakeBody({MakeCloud(test::Row(2))}, BuilderOnly());
    world.Frame(0.02);
    EXPECT_EQ(MeshOf(body).indexCount() / 3, 24);
}

// Voxel 2 is the only one in group B, so clearing it empties that mesh while group A keeps 2 x 24
// = 48 vertices. The empty mesh must report default bounds, as there are no positions to measure.
TEST_F(VoxelMeshBuilderTest, GroupWithNothingAliveIsAnEmptyMesh) {
    Body body = MakeBody({MakeCloud(test::Row(3), {{"A", {0, 1}}, {"B", {2}}})}, BuilderOnly());
    body.structure->BeginMainThreadWrite();
    body.structure->n_States[2] = false;
    world.Frame(0.02);
    EXPECT_EQ(MeshOf(body, 0).vertexCount(), 48);
    EXPECT_EQ(MeshOf(body, 1).vertexCount(), 0);
    EXPECT_EQ(MeshOf(body, 1).indexCount(), 0);
    EXPECT_EQ(MeshOf(body, 1).bounds(), MeshBounds{});
}

// Groups are numbered straight through the clouds in the order given: the chassis takes 0 and 1,
// the bumper takes 2. Child order, object names and builders() all follow that one numbering.
TEST_F(VoxelMeshBuilderTest, CreatesOneRendererObjectPerGroupWithItsSharedMaterial) {
    auto chassis = MakeCloud(test::Row(3), {{"Paint", {0, 2}}, {"Glass", {1}}});
    auto bumper = MakeCloud(test::Row(2, 1.0f), {{"Metal", {0, 1}}});
    GameObject* object = GameObject::Create("Car");
    auto* structure = object->AddComponent<VoxelStructure>();
    auto* builder = object->AddComponent<VoxelMeshBuilder>();
    // Set before Initialize, because the holder object is created and placed there, with this
    // value as its local y.
    builder->meshHolderHeightOffset = 0.25f;
    int initializedEvents = 0;
    // The handler has to be added before Initialize: the event fires inside that call, as the
    // count is checked without running a frame.
    builder->BuilderInitializedEvent.Add([&](VoxelMeshBuilder* b) {
        EXPECT_EQ(b, builder);
        ++initializedEvents;
    });
    structure->Initialize(std::vector{chassis, bumper});

    EXPECT_EQ(initializedEvents, 1);
    GameObject* holder = builder->meshHolder();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->name(), "Baked Voxel Meshes");
    EXPECT_EQ(holder->layer(), 12);
    EXPECT_EQ(holder->transform().parent(), &object->transform());
    EXPECT_EQ(holder->transform().localPosition(), glm::vec3(0.0f, 0.25f, 0.0f));
    ASSERT_EQ(holder->transform().childCount(), 3);
    const char* materials[] = {"Paint", "Glass", "Metal"};
    for (int k = 0; k < 3; ++k) {
        GameObject& group = holder->transform().GetChild(k)->gameObject();
        EXPECT_EQ(group.name(), "subStructure_" + std::to_string(k) + "_baked");
        EXPECT_EQ(group.layer(), 12);
        auto* renderer = group.GetComponent<MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->sharedMaterial, materials[k]);
        // Renderer and builder point at the same Mesh, so a finished rebuild shows up without
        // assigning it again.
        EXPECT_EQ(renderer->sharedMesh(), builder->builders()[static_cast<std::size_t>(k)]->targetMesh());
        EXPECT_TRUE(renderer->sharedMesh()->isDynamic());
    }
}

TEST_F(VoxelMeshBuilderTest, FirstBuildStartsInTheNextFrameAndLandsAtItsEnd) {
    Body body = MakeBody({MakeCloud(test::Row(4))}, BuilderOnly());
    const Mesh& mesh = MeshOf(body);
    EXPECT_EQ(mesh.vertexCount(), 0);  // never inside Initialize
    // Idle does not mean built: the builder reports idle here although its mesh is still empty.
    EXPECT_TRUE(body.builder->IsIdle());
    const std::uint64_t versionBefore = mesh.version();
    world.Frame(0.02);
    EXPECT_EQ(mesh.vertexCount(), 96);
    EXPECT_GT(mesh.version(), versionBefore);
    EXPECT_EQ(mesh.uploadCount(), 1u);
    EXPECT_TRUE(mesh.isReadable());  // the convex collider reads the CPU copy
    EXPECT_TRUE(body.builder->IsIdle());
}

// The first event starts a rebuild and the second adds nothing, because no flag was written
// between them. The second frame is there to expose a follow-up rebuild, which would land only
// then.
TEST_F(VoxelMeshBuilderTest, TwoChangeEventsInOneFrameMakeOneRebuild) {
    Body body = MakeBody({MakeCloud(test::Row(4))}, BuilderOnly());
    world.Frame(0.02);
    const auto& builder = *body.builder->builders()[0];
    // Counts are compared with this value because the first build has already run.
    const int before = builder.rebuildCount();
    body.structure->MarkAsChanged();
    body.structure->MarkAsChanged();
    EXPECT_FALSE(builder.IsReady());
    world.Frame(0.02);
    world.Frame(0.02);
    EXPECT_EQ(builder.rebuildCount(), before + 1);
}

// Differs from the two-event case by the flag write between the two events. The rebuild in flight
// may have read the old flags, so dropping the second event would leave voxels 0 and 5 drawn for
// good.
TEST_F(VoxelMeshBuilderTest, ChangeAfterTheFilterWasScheduledIsDrawnOneRebuildLater) {
    Body body = MakeBody({MakeCloud(test::Row(6))}, BuilderOnly());
    world.Frame(0.02);
    const auto& builder = *body.builder->builders()[0];
    const Mesh& mesh = MeshOf(body);
    const int before = builder.rebuildCount();

    body.structure->MarkAsChanged();  // rebuild in flight, reading the flags
    body.structure->BeginMainThreadWrite();  // a repair-like write lands under it
    body.structure->n_States[0] = false;
    body.structure->n_States[5] = false;
    body.structure->MarkAsChanged();  // not dropped: the flags changed since the filter was scheduled
    world.Frame(0.02);
    EXPECT_EQ(builder.rebuildCount(), before + 1);
    EXPECT_FALSE(builder.IsReady());  // the follow-up is on its way
    world.Frame(0.02);
    EXPECT_EQ(builder.rebuildCount(), before + 2);
    // Six voxels minus the two cleared leave four cubes, which proves that the second rebuild read
    // the new flags.
    EXPECT_EQ(mesh.vertexCount(), 4 * 24);
    world.Frame(0.02);
    EXPECT_EQ(builder.rebuildCount(), before + 2);  // and nothing more
}

// An inactive builder cannot count on a later frame to finish its work, so the change event
// completes the build before it returns: two cubes, 48 vertices, with no frame in between.
TEST_F(VoxelMeshBuilderTest, InactiveBuilderRebuildsAtOnce) {
    Body body = MakeBody({MakeCloud(test::Row(3))}, BuilderOnly());
    world.Frame(0.02);
    body.object->SetActive(false);
    body.structure->BeginMainThreadWrite();
    body.structure->n_States[1] = false;
    body.structure->MarkAsChanged();
    EXPECT_TRUE(body.builder->IsIdle());
    EXPECT_EQ(MeshOf(body).vertexCount(), 48);
    // Once active again, the builder must take the frame-driven path and come back to idle, not
    // stay stuck after the immediate build.
    body.object->SetActive(true);
    body.structure->MarkAsChanged();
    world.Frame(0.02);
    EXPECT_TRUE(body.builder->IsIdle());
}

}  // namespace
}  // namespace zemba
