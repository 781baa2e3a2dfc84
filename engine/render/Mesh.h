// Meshes as CPU data: vertex streams and an index buffer filled from raw memory, sub-mesh descriptors
// and bounds. A drawing back end uploads a mesh whenever version() has moved on since its last upload;
// the null back end never does. Physics reads the CPU copy (convex colliders are built from it), so a
// mesh keeps it unless UploadMeshData(true) says the GPU copy is enough.
//
// The voxel builders rewrite whole meshes every time a car is hit, so the fill path is built to be
// cheap: the caller sizes the buffers, copies its bytes in with validation, bounds and notification
// switched off (MeshUpdateFlags), then asks for bounds and marks the mesh modified once. Reserve() sizes
// the storage once for the worst case, after which no resize allocates.
//
// Decisions:
// - Layout: up to MAX_ATTRIBUTES attributes over up to MAX_STREAMS streams; attributes of one stream are
//   packed in the order given, so the stride of a stream is the sum of its attribute sizes.
// - SetVertexBufferData / SetIndexBufferData copy bytes; a range outside either side asserts and copies
//   nothing. Index values are checked against the vertex count by SetSubMesh unless
//   DontValidateIndices is given; a bad sub-mesh is logged and left unchanged.
// - Bounds come from the Position attribute (Float32 x3) of the vertices a sub-mesh uses, or of every
//   vertex for RecalculateBounds(); an empty mesh has zero bounds at the origin.
// - A mesh with 0 vertices and 0 indices is valid (a voxel group with nothing left alive).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/vec3.hpp>

namespace zemba {

// Axis-aligned box by centre and half size (extents), in the mesh's local space.
struct MeshBounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};

    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    glm::vec3 size() const { return extents * 2.0f; }
    static MeshBounds FromMinMax(glm::vec3 min, glm::vec3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
    bool operator==(const MeshBounds&) const = default;
};

enum class VertexAttribute : std::uint8_t { Position, Normal, Tangent, Color, TexCoord0, TexCoord1 };
enum class VertexAttributeFormat : std::uint8_t { Float32, UNorm8 };

struct VertexAttributeDescriptor {
    VertexAttribute attribute = VertexAttribute::Position;
    VertexAttributeFormat format = VertexAttributeFormat::Float32;
    int dimension = 3;  // 1..4 components
    int stream = 0;
};

enum class IndexFormat : std::uint8_t { UInt16, UInt32 };
enum class MeshTopology : std::uint8_t { Triangles, Lines, Points };

enum class MeshUpdateFlags : std::uint32_t {
    Default = 0,
    DontValidateIndices = 1,
    DontResetBoneBounds = 2,  // no bones here; kept so the voxel flags read as authored (value 15)
    DontNotifyMeshUsers = 4,
    DontRecalculateBounds = 8,
};
constexpr MeshUpdateFlags operator|(MeshUpdateFlags a, MeshUpdateFlags b) {
    return static_cast<MeshUpdateFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool HasFlag(MeshUpdateFlags flags, MeshUpdateFlags flag) {
    return (static_cast<std::uint32_t>(flags) & static_cast<std::uint32_t>(flag)) != 0;
}

struct SubMeshDescriptor {
    MeshTopology topology = MeshTopology::Triangles;
    int indexStart = 0;
    int indexCount = 0;
    int baseVertex = 0;   // added to every index value
    int firstVertex = 0;  // the range of vertices the indices reach (after baseVertex)
    int vertexCount = 0;
    MeshBounds bounds;
};

class Mesh {
public:
    static constexpr int MAX_ATTRIBUTES = 8;
    static constexpr int MAX_STREAMS = 4;

    std::string name;

    // ---- vertex streams ----
    // Sets the vertex count and layout; existing bytes up to the new size are kept.
    void SetVertexBufferParams(int vertexCount, std::span<const VertexAttributeDescriptor> layout);
    // Copies `count` elements of `data` from dataStart into the stream at byte offset meshStart*sizeof(T).
    template <class T>
    void SetVertexBufferData(std::span<const T> data, int dataStart, int meshStart, int count, int stream = 0,
                             MeshUpdateFlags flags = MeshUpdateFlags::Default) {
        static_assert(std::is_trivially_copyable_v<T>);
        CopyVertexBytes(data.data(), data.size() * sizeof(T), sizeof(T), dataStart, meshStart, count, stream, flags);
    }
    int vertexCount() const { return vertices; }
    int vertexAttributeCount() const { return attributeCount; }
    VertexAttributeDescriptor GetVertexAttribute(int index) const;
    int GetVertexBufferStride(int stream) const;
    std::span<const std::byte> GetVertexBufferData(int stream) const;
    // The Position attribute of one vertex (zero when the layout has none).
    glm::vec3 GetVertexPosition(int vertex) const;

    // ---- indices ----
    void SetIndexBufferParams(int indexCount, IndexFormat format);
    template <class T>
    void SetIndexBufferData(std::span<const T> data, int dataStart, int meshStart, int count,
                            MeshUpdateFlags flags = MeshUpdateFlags::Default) {
        static_assert(std::is_integral_v<T> && (sizeof(T) == 2 || sizeof(T) == 4));
        CopyIndexBytes(data.data(), data.size() * sizeof(T), sizeof(T), dataStart, meshStart, count, flags);
    }
    int indexCount() const { return indices; }
    IndexFormat indexFormat() const { return format; }
    std::uint32_t GetIndex(int index) const;
    std::span<const std::byte> GetIndexBufferData() const;

    // ---- sub-meshes ----
    void SetSubMeshCount(int count);
    int subMeshCount() const { return static_cast<int>(subMeshes.size()); }
    void SetSubMesh(int index, const SubMeshDescriptor& descriptor, MeshUpdateFlags flags = MeshUpdateFlags::Default);
    const SubMeshDescriptor& GetSubMesh(int index) const;

    // ---- bounds, flags, upload ----
    void RecalculateBounds(MeshUpdateFlags flags = MeshUpdateFlags::Default);
    const MeshBounds& bounds() const { return meshBounds; }
    void SetBounds(const MeshBounds& value) { meshBounds = value; }

    void MarkDynamic() { dynamic = true; }  // optimised for frequent updates (a GL back end streams it)
    bool isDynamic() const { return dynamic; }
    // Sizes the storage once for the worst case so that later buffer resizes never allocate.
    void Reserve(int vertexCapacity, int indexCapacity);
    // Hands the data to the GPU copy; with markNoLongerReadable the CPU copy is released (and reading
    // or rewriting the buffers afterwards asserts).
    void UploadMeshData(bool markNoLongerReadable);
    bool isReadable() const { return readable; }
    // Renderers and colliders pick up a modified mesh; the counter moves on every change they must see.
    void MarkModified() { ++changeVersion; }
    std::uint64_t version() const { return changeVersion; }
    std::uint64_t uploadCount() const { return uploads; }

    void Clear();  // no vertices, no indices, one empty sub-mesh; layout and flags stay

private:
    void CopyVertexBytes(const void* source, std::size_t sourceBytes, std::size_t elementSize, int dataStart,
                         int meshStart, int count, int stream, MeshUpdateFlags flags);
    void CopyIndexBytes(const void* source, std::size_t sourceBytes, std::size_t elementSize, int dataStart,
                        int meshStart, int count, MeshUpdateFlags flags);
    bool CheckReadable(const char* action) const;
    void ResizeStreams();
    MeshBounds PositionBounds(int firstVertex, int count) const;
    void Changed(MeshUpdateFlags flags);

    struct Attribute {
        VertexAttributeDescriptor descriptor;
        int offset = 0;  // bytes within its stream's vertex
    };

    std::array<Attribute, MAX_ATTRIBUTES> attributes{};
    int attributeCount = 0;
    std::array<int, MAX_STREAMS> strides{};
    std::array<std::vector<std::byte>, MAX_STREAMS> streams;
    std::vector<std::byte> indexBytes;
    std::vector<SubMeshDescriptor> subMeshes = std::vector<SubMeshDescriptor>(1);
    int vertices = 0;
    int indices = 0;
    IndexFormat format = IndexFormat::UInt16;
    MeshBounds meshBounds;
    bool dynamic = false;
    bool readable = true;
    std::uint64_t changeVersion = 0;
    std::uint64_t uploads = 0;
};

}  // namespace zemba
