// Meshes fed from raw buffers (engine/render/Mesh): layout and stride, copies in and out, sub-mesh
// checks, bounds, the CPU copy, and that a reserved mesh never reallocates when refilled.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "tests/engine/jobs/AssertCounter.h"

namespace zemba {
namespace {

// Feeds small hand-written buffers to a Mesh and reads back sizes, bytes, bounds and counters.
// Several tests start from FillTriangle with the QUIET flags, which leaves bounds and version
// untouched, so the next call is the one whose effect shows. Refused calls are observed from
// outside, through an AssertCounter or the count of logged errors, and the mesh is then read again
// to see that it kept its state. Buffer sizes are set before data in each test, since copies are
// checked against them.
struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
};

// Both attributes sit in stream 0, so they interleave in the order of Vertex's fields: 3 floats
// and 3 floats, 24 bytes. A change to Vertex must be matched here, because the copies are raw.
constexpr std::array<VertexAttributeDescriptor, 2> LAYOUT = {
    VertexAttributeDescriptor{VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0},
    VertexAttributeDescriptor{VertexAttribute::Normal, VertexAttributeFormat::Float32, 3, 0},
};
// Leaves out index checks, bounds and notification, so a test can ask for one of them later and
// see it happen on its own.
constexpr MeshUpdateFlags QUIET = MeshUpdateFlags::DontValidateIndices | MeshUpdateFlags::DontResetBoneBounds |
                                  MeshUpdateFlags::DontNotifyMeshUsers | MeshUpdateFlags::DontRecalculateBounds;

// The three corners are deliberately lopsided: their box runs from (0, 0, -1) to (2, 1, 0), so a
// swapped axis or a missed vertex gives different bounds.
void FillTriangle(Mesh& mesh, MeshUpdateFlags flags) {
    const std::vector<Vertex> vertices = {{{0, 0, 0}, {0, 0, -1}}, {{0, 1, 0}, {0, 0, -1}}, {{2, 0, -1}, {0, 0, -1}}};
    const std::vector<std::uint32_t> indices = {0, 1, 2};
    mesh.SetVertexBufferParams(3, LAYOUT);
    // The numbers after the data are source start, mesh start, count and stream; the index call
    // below has the same order without a stream.
    mesh.SetVertexBufferData(std::span<const Vertex>(vertices), 0, 0, 3, 0, flags);
    mesh.SetIndexBufferParams(3, IndexFormat::UInt32);
    mesh.SetIndexBufferData(std::span<const std::uint32_t>(indices), 0, 0, 3, flags);
}

TEST(Mesh, RawBuffersGoInAndComeOutByteForByte) {
    Mesh mesh;
    FillTriangle(mesh, QUIET);
    EXPECT_EQ(QUIET, static_cast<MeshUpdateFlags>(15));
    EXPECT_EQ(mesh.vertexCount(), 3);
    EXPECT_EQ(mesh.GetVertexBufferStride(0), 24);
    // 3 vertices of 24 bytes each.
    EXPECT_EQ(mesh.GetVertexBufferData(0).size(), 72u);
    EXPECT_EQ(mesh.GetVertexPosition(2), glm::vec3(2, 0, -1));
    EXPECT_EQ(mesh.GetIndex(1), 1u);
    EXPECT_EQ(mesh.version(), 0u);  // nobody was told yet
    mesh.RecalculateBounds();
    EXPECT_EQ(mesh.bounds().min(), glm::vec3(0, 0, -1));
    EXPECT_EQ(mesh.bounds().max(), glm::vec3(2, 1, 0));
    EXPECT_EQ(mesh.version(), 1u);
}

// Stream 1 packs two floats (8 bytes) and four UNorm8 channels (4 bytes) into 12, the same stride
// as the three floats of stream 0.
TEST(Mesh, SeveralStreamsEachHaveTheirOwnStride) {
    Mesh mesh;
    const std::array<VertexAttributeDescriptor, 3> layout = {
        VertexAttributeDescriptor{VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0},
        VertexAttributeDescriptor{VertexAttribute::TexCoord0, VertexAttributeFormat::Float32, 2, 1},
        VertexAttributeDescriptor{VertexAttribute::Color, VertexAttributeFormat::UNorm8, 4, 1},
    };
    mesh.SetVertexBufferParams(3, layout);
    EXPECT_EQ(mesh.GetVertexBufferStride(0), 12);
    EXPECT_EQ(mesh.GetVertexBufferStride(1), 12);
    // The clip-space triangle of a full-screen pass: positions and UVs, CPU copy released after upload.
    const std::vector<glm::vec3> positions = {{-1, -1, 0}, {-1, 3, 0}, {3, -1, 0}};
    mesh.SetVertexBufferData(std::span<const glm::vec3>(positions), 0, 0, 3);
    mesh.UploadMeshData(true);
    EXPECT_FALSE(mesh.isReadable());
    // Created after the upload, so it counts the refused write alone. Once the CPU copy is gone, a
    // write asserts and causes no second upload.
    test::AssertCounter asserts;
    mesh.SetVertexBufferData(std::span<const glm::vec3>(positions), 0, 0, 3);
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(mesh.uploadCount(), 1u);
}

// The same descriptor is set twice. With QUIET both the sub-mesh's and the mesh's bounds stay at
// their default; without flags both are derived from the three vertices.
TEST(Mesh, SubMeshDerivesItsBoundsUnlessToldNotTo) {
    Mesh mesh;
    FillTriangle(mesh, QUIET);
    SubMeshDescriptor sub;
    sub.indexCount = 3;
    sub.vertexCount = 3;
    mesh.SetSubMesh(0, sub, QUIET);
    EXPECT_EQ(mesh.GetSubMesh(0).bounds, MeshBounds{});
    EXPECT_EQ(mesh.bounds(), MeshBounds{});
    mesh.SetSubMesh(0, sub);
    EXPECT_EQ(mesh.GetSubMesh(0).bounds, MeshBounds::FromMinMax({0, 0, -1}, {2, 1, 0}));
    EXPECT_EQ(mesh.bounds(), MeshBounds::FromMinMax({0, 0, -1}, {2, 1, 0}));
}

TEST(Mesh, SubMeshNamingMissingVerticesIsRefusedWithALogLine) {
    Mesh mesh;
    mesh.name = "broken";
    FillTriangle(mesh, QUIET);
    const std::uint32_t bad = 7;
    // Overwrites the third index, so the triangle becomes 0, 1, 7 while only vertices 0 to 2
    // exist. QUIET lets the bad value in, leaving SetSubMesh to find it.
    mesh.SetIndexBufferData(std::span<const std::uint32_t>(&bad, 1), 0, 2, 1, QUIET);
    SubMeshDescriptor sub;
    sub.indexCount = 3;
    sub.vertexCount = 3;
    Debug::SetEchoToStderr(false);
    // Taken as a starting count, because the log is shared and earlier tests may have added
    // errors.
    const std::size_t errors = Debug::Count(LogType::Error);
    mesh.SetSubMesh(0, sub);
    sub.indexCount = 4;  // past the index buffer
    // QUIET drops the check of index values, not the check of the range: 4 indices from a buffer
    // of 3 are still refused. Together with the call above that makes two errors, and sub-mesh 0
    // stays empty.
    mesh.SetSubMesh(0, sub, QUIET);
    Debug::SetEchoToStderr(true);
    EXPECT_EQ(Debug::Count(LogType::Error), errors + 2);
    EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 0);
    mesh.SetSubMesh(0, SubMeshDescriptor{MeshTopology::Triangles, 0, 3, 0, 0, 3, {}}, QUIET);  // unchecked on request
    EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 3);
}

TEST(Mesh, CopiesOutsideEitherBufferAssertAndCopyNothing) {
    Mesh mesh;
    FillTriangle(mesh, QUIET);
    const std::vector<Vertex> two(2);
    test::AssertCounter asserts;
    // Would cover mesh vertices 2 and 3. Vertex 2 does exist, so the position check at the end
    // proves that no partial copy was made.
    mesh.SetVertexBufferData(std::span<const Vertex>(two), 0, 2, 2);  // past the mesh's 3 vertices
    mesh.SetVertexBufferData(std::span<const Vertex>(two), 1, 0, 2);  // past the source
    const std::vector<std::uint16_t> narrow = {0};
    mesh.SetIndexBufferData(std::span<const std::uint16_t>(narrow), 0, 0, 1);  // 16-bit into 32-bit
    EXPECT_EQ(asserts.Count(), 3);
    EXPECT_EQ(mesh.GetVertexPosition(2), glm::vec3(2, 0, -1));
}

// Zero counts go through the default flags, so validation and bounds run over nothing and must
// leave default bounds.
TEST(Mesh, EmptyMeshIsValid) {
    Mesh mesh;
    mesh.SetVertexBufferParams(0, LAYOUT);
    mesh.SetIndexBufferParams(0, IndexFormat::UInt32);
    mesh.SetSubMesh(0, SubMeshDescriptor{});
    mesh.RecalculateBounds();
    EXPECT_EQ(mesh.vertexCount(), 0);
    EXPECT_EQ(mesh.bounds(), MeshBounds{});
}

TEST(Mesh, ReservedMeshRefillsWithoutMovingItsStorage) {
    Mesh mesh;
    mesh.SetVertexBufferParams(0, LAYOUT);
    mesh.SetIndexBufferParams(0, IndexFormat::UInt32);
    mesh.Reserve(1000, 1500);
    mesh.SetVertexBufferParams(10, LAYOUT);
    mesh.SetIndexBufferParams(15, IndexFormat::UInt32);
    // Read only after the buffers hold something, since the address of an empty buffer need not
    // mean anything.
    const std::byte* vertices = mesh.GetVertexBufferData(0).data();
    const std::byte* indices = mesh.GetIndexBufferData().data();
    // Goes to the full reserve (1000 vertices, 1500 indices), to nothing, to 400 and 600, and
    // back. The zero step compares no addresses, but the steps after it show that emptying did not
    // give up the storage.
    for (int n : {1000, 0, 400, 1000}) {
        mesh.SetVertexBufferParams(n, LAYOUT);
        mesh.SetIndexBufferParams(n * 3 / 2, IndexFormat::UInt32);
        if (n == 0) continue;
        EXPECT_EQ(mesh.GetVertexBufferData(0).data(), vertices);
        EXPECT_EQ(mesh.GetIndexBufferData().data(), indices);
    }
}

TEST(MeshRenderer, PropertyBlockKeepsOneValuePerName) {
    MaterialPropertyBlock block;
    block.SetFloat("_PulseTimestamp", 3.0f);
    block.SetFloat("_PulseTimestamp", 4.5f);
    block.SetColor("_pulseColor", glm::vec4(1, 0, 0, 1));
    // The second _PulseTimestamp replaced the first, leaving one float and one colour. Asking for
    // a name as the wrong type gives no value, just like a missing name.
    EXPECT_EQ(block.Count(), 2);
    EXPECT_EQ(block.GetFloat("_PulseTimestamp"), 4.5f);
    EXPECT_FALSE(block.GetColor("_PulseTimestamp").has_value());
    EXPECT_EQ(block.GetColor("_pulseColor"), glm::vec4(1, 0, 0, 1));
    EXPECT_FALSE(block.GetFloat("_missing").has_value());
}

}  // namespace
}  // namespace zemba
