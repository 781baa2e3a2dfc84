/*
 * Holds a mesh's geometry on the CPU as raw bytes: interleaved vertex streams, an index buffer and
 * sub-mesh ranges over both. The Params calls fix layout and size, the Copy calls then fill the
 * bytes, and SetSubMesh comes last because it checks its range and indices against what is stored.
 * Bounds are computed from the position attribute. Changes made through the Copy, sub-mesh and
 * bounds calls end in Changed, which marks the mesh modified unless the flags say not to. Once
 * UploadMeshData releases the CPU copy, CheckReadable turns later buffer edits into ignored calls.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <glm/common.hpp>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace zemba {

namespace {

// Three Float32 components take 12 bytes; every other format counts one byte per component, so
// four take 4.
int AttributeBytes(const VertexAttributeDescriptor& d) {
    return d.dimension * (d.format == VertexAttributeFormat::Float32 ? 4 : 1);
}

int IndexBytes(IndexFormat format) { return format == IndexFormat::UInt32 ? 4 : 2; }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] vertex streams

void Mesh::SetVertexBufferParams(int vertexCount, std::span<const VertexAttributeDescriptor> layout) {
    if (!CheckReadable("SetVertexBufferParams")) return;
    if (vertexCount < 0) {
        ZEMBA_ASSERT(vertexCount >= 0, "a vertex count must not be negative; using 0");
        vertexCount = 0;
    }
    if (layout.size() > static_cast<std::size_t>(MAX_ATTRIBUTES)) {
        ZEMBA_ASSERT(layout.size() <= static_cast<std::size_t>(MAX_ATTRIBUTES), "too many vertex attributes; layout kept");
        return;
    }
    // The new layout is built in locals and stored only after every attribute has passed, so a bad
    // one midway leaves the old layout whole.
    std::array<Attribute, MAX_ATTRIBUTES> next{};
    std::array<int, MAX_STREAMS> nextStrides{};
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const VertexAttributeDescriptor& d = layout[i];
        const bool valid = d.stream >= 0 && d.stream < MAX_STREAMS && d.dimension >= 1 && d.dimension <= 4;
        if (!valid) {
            ZEMBA_ASSERT(valid, "a vertex attribute needs a stream in [0, 4) and 1 to 4 components; layout kept");
            return;
        }
        const auto stream = static_cast<std::size_t>(d.stream);
        // An attribute's offset is its stream's stride so far, with no padding added. Float32 x3
        // followed by Float32 x2 in one stream gives offsets 0 and 12 and a stride of 20.
        next[i] = Attribute{d, nextStrides[stream]};
        nextStrides[stream] += AttributeBytes(d);
    }
    attributes = next;
    attributeCount = static_cast<int>(layout.size());
    strides = nextStrides;
    vertices = vertexCount;
    ResizeStreams();
}

// Sizes each stream to vertices times stride, so 100 vertices at stride 20 take 2000 bytes and a
// stream without attributes takes none. Existing bytes are not rearranged for a new layout, so the
// data has to be copied in again after a layout change.
void Mesh::ResizeStreams() {
    for (std::size_t s = 0; s < streams.size(); ++s)
        streams[s].resize(static_cast<std::size_t>(vertices) * static_cast<std::size_t>(strides[s]));
}

VertexAttributeDescriptor Mesh::GetVertexAttribute(int index) const {
    if (index < 0 || index >= attributeCount) {
        ZEMBA_ASSERT(index >= 0 && index < attributeCount, "vertex attribute index out of range");
        return {};
    }
    return attributes[static_cast<std::size_t>(index)].descriptor;
}

int Mesh::GetVertexBufferStride(int stream) const {
    if (stream < 0 || stream >= MAX_STREAMS) return 0;
    return strides[static_cast<std::size_t>(stream)];
}

// The span views the stream's own storage; resizing, clearing or releasing the mesh invalidates
// it.
std::span<const std::byte> Mesh::GetVertexBufferData(int stream) const {
    if (stream < 0 || stream >= MAX_STREAMS) return {};
    return streams[static_cast<std::size_t>(stream)];
}

glm::vec3 Mesh::GetVertexPosition(int vertex) const {
    if (!CheckReadable("GetVertexPosition")) return glm::vec3(0.0f);
    if (vertex < 0 || vertex >= vertices) {
        ZEMBA_ASSERT(vertex >= 0 && vertex < vertices, "vertex index out of range");
        return glm::vec3(0.0f);
    }
    for (int i = 0; i < attributeCount; ++i) {
        const Attribute& a = attributes[static_cast<std::size_t>(i)];
        if (a.descriptor.attribute != VertexAttribute::Position) continue;
        // A position that is not at least three floats ends the search, and the caller gets the
        // origin.
        if (a.descriptor.format != VertexAttributeFormat::Float32 || a.descriptor.dimension < 3) break;
        const auto stream = static_cast<std::size_t>(a.descriptor.stream);
        const std::byte* at = streams[stream].data() + static_cast<std::size_t>(vertex) * static_cast<std::size_t>(strides[stream]) +
                              static_cast<std::size_t>(a.offset);
        glm::vec3 p;
        // Copied out because the byte buffer promises no float alignment at this offset. A fourth
        // component, if there is one, is ignored.
        std::memcpy(&p, at, sizeof p);
        return p;
    }
    return glm::vec3(0.0f);
}

// The starts and the count are in elements of elementSize, not in bytes. With elementSize 20,
// dataStart 2, meshStart 10 and count 3, it copies 60 bytes from source offset 40 to stream offset
// 200.
void Mesh::CopyVertexBytes(const void* source, std::size_t sourceBytes, std::size_t elementSize, int dataStart,
                           int meshStart, int count, int stream, MeshUpdateFlags flags) {
    if (!CheckReadable("SetVertexBufferData")) return;
    if (stream < 0 || stream >= MAX_STREAMS) {
        ZEMBA_ASSERT(false, "vertex stream out of range; nothing copied");
        return;
    }
    std::vector<std::byte>& target = streams[static_cast<std::size_t>(stream)];
    // Negatives are clamped only so that the conversion to size_t does not yield huge values; the
    // range test below still rejects them.
    const std::size_t bytes = static_cast<std::size_t>(std::max(count, 0)) * elementSize;
    const std::size_t from = static_cast<std::size_t>(std::max(dataStart, 0)) * elementSize;
    const std::size_t to = static_cast<std::size_t>(std::max(meshStart, 0)) * elementSize;
    const bool inRange = count >= 0 && dataStart >= 0 && meshStart >= 0 && from + bytes <= sourceBytes &&
                         to + bytes <= target.size();
    if (!inRange) {
        ZEMBA_ASSERT(inRange, "vertex data range outside the source or the vertex buffer; nothing copied");
        return;
    }
    // An empty copy skips memcpy, whose pointers must be valid even for zero bytes, but it still
    // counts as a change.
    if (bytes > 0) std::memcpy(target.data() + to, static_cast<const std::byte*>(source) + from, bytes);
    Changed(flags);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] indices

void Mesh::SetIndexBufferParams(int indexCount, IndexFormat indexFormat) {
    if (!CheckReadable("SetIndexBufferParams")) return;
    if (indexCount < 0) {
        ZEMBA_ASSERT(indexCount >= 0, "an index count must not be negative; using 0");
        indexCount = 0;
    }
    indices = indexCount;
    format = indexFormat;
    // Six indices take 12 bytes as UInt16 or 24 as UInt32. Old bytes are not converted when the
    // format changes, so the indices must be copied in again.
    indexBytes.resize(static_cast<std::size_t>(indexCount) * static_cast<std::size_t>(IndexBytes(format)));
}

// Returns the stored value widened to 32 bits, without any sub-mesh's baseVertex.
std::uint32_t Mesh::GetIndex(int index) const {
    if (!CheckReadable("GetIndex")) return 0;
    if (index < 0 || index >= indices) {
        ZEMBA_ASSERT(index >= 0 && index < indices, "index out of range");
        return 0;
    }
    if (format == IndexFormat::UInt32) {
        std::uint32_t v;
        std::memcpy(&v, indexBytes.data() + static_cast<std::size_t>(index) * 4, 4);
        return v;
    }
    std::uint16_t v;
    std::memcpy(&v, indexBytes.data() + static_cast<std::size_t>(index) * 2, 2);
    return v;
}

std::span<const std::byte> Mesh::GetIndexBufferData() const { return indexBytes; }

void Mesh::CopyIndexBytes(const void* source, std::size_t sourceBytes, std::size_t elementSize, int dataStart,
                          int meshStart, int count, MeshUpdateFlags flags) {
    if (!CheckReadable("SetIndexBufferData")) return;
    // Indices are copied byte for byte, so data of the other width would be read back as wrong
    // values. SetIndexBufferParams must therefore have chosen the matching format first.
    const bool sameWidth = elementSize == static_cast<std::size_t>(IndexBytes(format));
    if (!sameWidth) {
        ZEMBA_ASSERT(sameWidth, "index data width differs from the index format; nothing copied");
        return;
    }
    const std::size_t bytes = static_cast<std::size_t>(std::max(count, 0)) * elementSize;
    const std::size_t from = static_cast<std::size_t>(std::max(dataStart, 0)) * elementSize;
    const std::size_t to = static_cast<std::size_t>(std::max(meshStart, 0)) * elementSize;
    const bool inRange = count >= 0 && dataStart >= 0 && meshStart >= 0 && from + bytes <= sourceBytes &&
                         to + bytes <= indexBytes.size();
    if (!inRange) {
        ZEMBA_ASSERT(inRange, "index data range outside the source or the index buffer; nothing copied");
        return;
    }
    if (bytes > 0) std::memcpy(indexBytes.data() + to, static_cast<const std::byte*>(source) + from, bytes);
    Changed(flags);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] sub-meshes

void Mesh::SetSubMeshCount(int count) {
    if (count < 0) {
        ZEMBA_ASSERT(count >= 0, "a sub-mesh count must not be negative; using 0");
        count = 0;
    }
    // Growing adds default descriptors at the end and shrinking drops the last ones. An index must
    // exist here before SetSubMesh accepts it.
    subMeshes.resize(static_cast<std::size_t>(count));
}

void Mesh::SetSubMesh(int index, const SubMeshDescriptor& descriptor, MeshUpdateFlags flags) {
    if (index < 0 || index >= subMeshCount()) {
        ZEMBA_ASSERT(index >= 0 && index < subMeshCount(), "sub-mesh index out of range");
        return;
    }
    const SubMeshDescriptor& d = descriptor;
    // Subtracting the count keeps the test free of int overflow, which start plus count could hit.
    // With 36 indices, start 30 and count 6 pass (30 <= 30), while count 7 fails (30 <= 29).
    const bool rangeOk = d.indexStart >= 0 && d.indexCount >= 0 && d.indexStart <= indices - d.indexCount &&
                         d.firstVertex >= 0 && d.vertexCount >= 0 && d.firstVertex <= vertices - d.vertexCount;
    if (!rangeOk) {
        Debug::LogError("Mesh '" + name + "': sub-mesh " + std::to_string(index) +
                        " reaches outside the index or vertex buffer; sub-mesh left unchanged.");
        return;
    }
    // Reads the stored indices, so they must be copied in before this call. The check finishes
    // before the descriptor is written, which is what leaves the sub-mesh unchanged on failure.
    if (!HasFlag(flags, MeshUpdateFlags::DontValidateIndices)) {
        for (int i = d.indexStart; i < d.indexStart + d.indexCount; ++i) {
            // Index 5 with baseVertex 100 names vertex 105, so the mesh needs at least 106
            // vertices. The 64-bit sum keeps large 32-bit indices and negative bases from
            // wrapping.
            const long long value = static_cast<long long>(GetIndex(i)) + d.baseVertex;
            if (value < 0 || value >= vertices) {
                Debug::LogError("Mesh '" + name + "': index " + std::to_string(i) + " of sub-mesh " +
                                std::to_string(index) + " names vertex " + std::to_string(value) + " of " +
                                std::to_string(vertices) + "; sub-mesh left unchanged.");
                return;
            }
        }
    }
    SubMeshDescriptor& target = subMeshes[static_cast<std::size_t>(index)];
    target = d;
    // With DontRecalculateBounds the bounds given in the descriptor stand; otherwise they are
    // replaced by those of the vertex range firstVertex and vertexCount.
    if (!HasFlag(flags, MeshUpdateFlags::DontRecalculateBounds)) {
        target.bounds = PositionBounds(d.firstVertex, d.vertexCount);
        RecalculateBounds(flags);
        // RecalculateBounds has already called Changed with these flags, so returning here avoids
        // a second notification.
        return;
    }
    Changed(flags);
}

const SubMeshDescriptor& Mesh::GetSubMesh(int index) const {
    if (index < 0 || index >= subMeshCount()) {
        ZEMBA_ASSERT(index >= 0 && index < subMeshCount(), "sub-mesh index out of range");
        // A static object gives the returned reference something lasting to refer to. References
        // to real sub-meshes end when the sub-mesh list is resized or cleared.
        static const SubMeshDescriptor none{};
        return none;
    }
    return subMeshes[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] bounds, flags, upload

MeshBounds Mesh::PositionBounds(int firstVertex, int count) const {
    if (count <= 0) return MeshBounds{};
    const Attribute* position = nullptr;
    for (int i = 0; i < attributeCount; ++i) {
        const Attribute& a = attributes[static_cast<std::size_t>(i)];
        if (a.descriptor.attribute == VertexAttribute::Position && a.descriptor.format == VertexAttributeFormat::Float32 &&
            a.descriptor.dimension >= 3) {
            position = &a;
            break;
        }
    }
    if (position == nullptr) return MeshBounds{};
    const auto stream = static_cast<std::size_t>(position->descriptor.stream);
    const auto stride = static_cast<std::size_t>(strides[stream]);
    const std::byte* at = streams[stream].data() + static_cast<std::size_t>(firstVertex) * stride +
                          static_cast<std::size_t>(position->offset);
    // Starting from the opposite extremes lets the first vertex set both corners. Positions (1, 2,
    // 3) and (-1, 5, 0) end as lo (-1, 2, 0) and hi (1, 5, 3). lowest() is needed because min()
    // for floats is the smallest positive value.
    glm::vec3 lo(std::numeric_limits<float>::max());
    glm::vec3 hi(std::numeric_limits<float>::lowest());
    for (int v = 0; v < count; ++v, at += stride) {
        glm::vec3 p;
        std::memcpy(&p, at, sizeof p);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return MeshBounds::FromMinMax(lo, hi);
}

// Covers every vertex, whether or not an index uses it, and leaves the sub-meshes' own bounds
// alone.
void Mesh::RecalculateBounds(MeshUpdateFlags flags) {
    if (!CheckReadable("RecalculateBounds")) return;
    meshBounds = PositionBounds(0, vertices);
    Changed(flags);
}

// Capacity is worked out from the current strides and index format, so set those first: a stream
// whose stride is still 0 reserves nothing. Counts and contents stay as they are.
void Mesh::Reserve(int vertexCapacity, int indexCapacity) {
    if (!CheckReadable("Reserve")) return;
    for (std::size_t s = 0; s < streams.size(); ++s)
        streams[s].reserve(static_cast<std::size_t>(std::max(vertexCapacity, 0)) * static_cast<std::size_t>(strides[s]));
    indexBytes.reserve(static_cast<std::size_t>(std::max(indexCapacity, 0)) * static_cast<std::size_t>(IndexBytes(format)));
}

void Mesh::UploadMeshData(bool markNoLongerReadable) {
    if (!CheckReadable("UploadMeshData")) return;
    ++uploads;
    if (!markNoLongerReadable) return;
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity. The counts, layout, sub-meshes and bounds remain available.
    for (auto& s : streams) std::vector<std::byte>().swap(s);
    std::vector<std::byte>().swap(indexBytes);
    readable = false;
}

void Mesh::Clear() {
    if (!CheckReadable("Clear")) return;
    vertices = 0;
    indices = 0;
    // The streams shrink to zero bytes but keep their capacity, and the vertex layout and index
    // format survive, so refilling to a similar size need not allocate.
    ResizeStreams();
    indexBytes.clear();
    // One empty sub-mesh remains, so index 0 is valid again straight after Clear.
    subMeshes.assign(1, SubMeshDescriptor{});
    meshBounds = MeshBounds{};
    MarkModified();
}

bool Mesh::CheckReadable(const char* action) const {
    if (readable) [[likely]]
        return true;
    // The message is built only on the failure path, so the usual call costs a single test.
    const std::string message = std::string(action) + " on mesh '" + name +
                                "' after UploadMeshData(true) released its CPU copy; ignored";
    ZEMBA_ASSERT(readable, message.c_str());
    return false;
}

// To batch several edits, pass DontNotifyMeshUsers on all but the last; the data changes either
// way, only the mark is held back.
void Mesh::Changed(MeshUpdateFlags flags) {
    if (!HasFlag(flags, MeshUpdateFlags::DontNotifyMeshUsers)) MarkModified();
}

}  // namespace zemba
