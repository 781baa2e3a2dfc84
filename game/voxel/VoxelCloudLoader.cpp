/*
 * Turns the bytes of a voxel cloud file into a checked VoxelCloudSO and back. Load, LoadContent
 * and Parse all end in TryParse, which walks the bytes once with a ByteReader, asks Has before it
 * reads, and passes the finished cloud through FindProblem before handing it out. TryParse only
 * reports a problem; Parse adds the log line and the cloud's name. Save runs the same FindProblem
 * before writing what Serialize lays out, so a change of format has to be made in TryParse and
 * Serialize together.
 */
#include "game/voxel/VoxelCloudLoader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/storage/ContentLoader.h"
#include "engine/storage/File.h"

namespace zemba {

namespace {

constexpr char MAGIC[4] = {'Z', 'V', 'O', 'X'};
// Signature, version, voxel count and sub-cloud count at 4 bytes each.
constexpr std::size_t HEADER_BYTES = 16;
constexpr std::size_t POSITION_BYTES = 16;

// Reads little-endian values off the front of the bytes; every read says what it was for, so that a
// short file is reported by the field it ran out in.
class ByteReader {
public:
    // Keeps a view, not a copy, so the bytes must outlive the reader.
    explicit ByteReader(std::span<const std::byte> data) : bytes(data) {}

    // The only bounds check here: U32, U16, F32 and Text read without one, so an earlier Has must
    // cover them. Comparing with what is left, rather than testing offset + count, cannot overflow
    // on a huge count.
    bool Has(std::size_t count, const char* what, std::string& problem) {
        if (bytes.size() - offset >= count) return true;
        problem = "truncated: " + std::string(what) + " needs " + std::to_string(count) + " bytes at offset " +
                  std::to_string(offset) + ", " + std::to_string(bytes.size() - offset) + " left";
        return false;
    }
    std::uint32_t U32() {
        std::uint32_t v = 0;
        // Works from the highest byte down, so the result does not depend on the machine's own
        // byte order: 01 02 00 00 gives 0x0201, which is 513.
        for (int i = 3; i >= 0; --i) v = (v << 8) | std::to_integer<std::uint32_t>(bytes[offset + static_cast<std::size_t>(i)]);
        offset += 4;
        return v;
    }
    std::uint16_t U16() {
        const auto v = static_cast<std::uint16_t>(std::to_integer<unsigned>(bytes[offset]) |
                                                  (std::to_integer<unsigned>(bytes[offset + 1]) << 8));
        offset += 2;
        return v;
    }
    float F32() {
        const std::uint32_t bits = U32();
        float f;
        // Copies the bit pattern; a cast would convert the integer's value instead.
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    std::string Text(std::size_t count) {
        std::string s(reinterpret_cast<const char*>(bytes.data() + offset), count);
        offset += count;
        return s;
    }
    std::size_t Offset() const { return offset; }
    std::size_t Left() const { return bytes.size() - offset; }

private:
    std::span<const std::byte> bytes;
    std::size_t offset = 0;
};

// The mirror of ByteReader::U32, lowest byte first: 513 goes out as 01 02 00 00.
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
}
void PutU16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFFu));
    out.push_back(static_cast<char>(v >> 8));
}
void PutF32(std::string& out, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    PutU32(out, bits);
}

void LogRejected(std::string_view fileName, const std::string& problem) {
    Debug::LogError("Voxel cloud '" + std::string(fileName) + "' rejected: " + problem + ".");
}

}  // namespace

std::shared_ptr<VoxelCloudSO> VoxelCloudLoader::TryParse(std::span<const std::byte> bytes, std::string& problem) {
    // Each exit with null leaves a problem text behind; the successful one leaves it empty,
    // because FindProblem's empty answer is the last thing assigned to it.
    problem.clear();
    ByteReader in(bytes);
    // Covers the signature and the three numbers after it in one go, so they are read below
    // without further checks.
    if (!in.Has(HEADER_BYTES, "the header", problem)) return nullptr;
    if (std::memcmp(bytes.data(), MAGIC, sizeof MAGIC) != 0) {
        problem = "not a voxel cloud file (no \"ZVOX\" signature)";
        return nullptr;
    }
    // Only moves the reader past the signature that memcmp has just compared.
    in.Text(sizeof MAGIC);
    const std::uint32_t version = in.U32();
    if (version != FORMAT_VERSION) {
        problem = "format version " + std::to_string(version) + " is not the supported version " +
                  std::to_string(FORMAT_VERSION);
        return nullptr;
    }
    const std::uint32_t voxelCount = in.U32();
    const std::uint32_t subCloudCount = in.U32();
    problem = VoxelCloudSO::FindCountProblem(voxelCount);  // before a corrupt count sizes an allocation
    if (!problem.empty()) return nullptr;
    // The count is capped by now, so the product is at most 1,048,576 x 16 bytes, or 16 MiB, and
    // the file must really hold that much before the vector is sized.
    if (!in.Has(static_cast<std::size_t>(voxelCount) * POSITION_BYTES, "the voxel positions", problem)) return nullptr;

    auto cloud = std::make_shared<VoxelCloudSO>();
    cloud->localPositions.resize(voxelCount);
    for (glm::vec4& p : cloud->localPositions) {
        p.x = in.F32();
        p.y = in.F32();
        p.z = in.F32();
        p.w = in.F32();
    }
    // Each sub-cloud takes at least 6 bytes, so a count the rest of the file cannot hold is corrupt.
    if (subCloudCount > in.Left() / 6) {
        problem = "truncated: " + std::to_string(subCloudCount) + " sub-clouds cannot fit in the " +
                  std::to_string(in.Left()) + " bytes left";
        return nullptr;
    }
    // The 6 bytes are a 2-byte name length and a 4-byte index count, so with 60 bytes left at most
    // 10 sub-clouds get this far.
    cloud->subClouds.resize(subCloudCount);
    for (std::uint32_t s = 0; s < subCloudCount; ++s) {
        VoxelCloudSO::SubCloud& sub = cloud->subClouds[s];
        const std::string label = "sub-cloud " + std::to_string(s);
        if (!in.Has(2, (label + " name length").c_str(), problem)) return nullptr;
        const std::uint16_t nameBytes = in.U16();
        if (!in.Has(nameBytes, (label + " name").c_str(), problem)) return nullptr;
        sub.material = in.Text(nameBytes);
        if (!in.Has(4, (label + " index count").c_str(), problem)) return nullptr;
        const std::uint32_t indexCount = in.U32();
        // indexCount has no cap of its own, but the file must hold 4 bytes for each index, so the
        // resize below cannot outgrow the input.
        if (!in.Has(static_cast<std::size_t>(indexCount) * 4, (label + " indices").c_str(), problem)) return nullptr;
        sub.indices.resize(indexCount);
        for (std::int32_t& index : sub.indices) {
            const std::uint32_t raw = in.U32();
            // Out-of-range values stay visible to the check below rather than wrapping into range.
            index = raw > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())
                        ? std::numeric_limits<std::int32_t>::max()
                        : static_cast<std::int32_t>(raw);
        }
    }
    // Leftover bytes refuse the whole file, even though everything before them parsed.
    if (in.Left() != 0) {
        problem = std::to_string(in.Left()) + " unexpected bytes after the last sub-cloud";
        return nullptr;
    }
    // So far the file has only proved to have the right length; this checks the positions and the
    // split into sub-clouds.
    problem = cloud->FindProblem();
    if (!problem.empty()) return nullptr;
    return cloud;
}

std::shared_ptr<const VoxelCloudSO> VoxelCloudLoader::Parse(std::span<const std::byte> bytes, std::string_view fileName) {
    std::string problem;
    std::shared_ptr<VoxelCloudSO> cloud = TryParse(bytes, problem);
    if (!cloud) {
        LogRejected(fileName, problem);
        return nullptr;
    }
    // TryParse leaves the name empty. Only the stem is kept, so "voxels/rock.zvox" gives "rock".
    cloud->name = std::filesystem::path(fileName).stem().string();
    return cloud;
}

std::shared_ptr<const VoxelCloudSO> VoxelCloudLoader::Load(const std::filesystem::path& file) {
    std::string error;
    const std::optional<std::string> text = File::ReadAllText(file, &error);
    if (!text) {
        LogRejected(file.string(), "cannot be read (" + error + ")");
        return nullptr;
    }
    // The span views the text in place, so text must live until Parse returns; the cloud holds its
    // own copies.
    return Parse(std::as_bytes(std::span<const char>(text->data(), text->size())), file.string());
}

std::shared_ptr<const VoxelCloudSO> VoxelCloudLoader::LoadContent(std::string_view name) {
    if (!ContentLoader::IsContentPath(name)) {
        Debug::LogError("voxel cloud '" + std::string(name) + "' is not a content name (plain names joined by '/'); not read.");
        return nullptr;
    }
    return Load(Content::Path("voxels/" + std::string(name) + std::string(FILE_EXTENSION)));
}

std::string VoxelCloudLoader::Serialize(const VoxelCloudSO& cloud) {
    std::string out;
    std::size_t size = HEADER_BYTES + cloud.localPositions.size() * POSITION_BYTES;
    // Exact size for names that fit their length field: 8 voxels in one sub-cloud with a 5-byte
    // name take 16 + 128 + 6 + 5 + 32 = 187 bytes.
    for (const auto& sub : cloud.subClouds) size += 6 + sub.material.size() + sub.indices.size() * 4;
    out.reserve(size);
    out.append(MAGIC, sizeof MAGIC);
    PutU32(out, FORMAT_VERSION);
    PutU32(out, static_cast<std::uint32_t>(cloud.localPositions.size()));
    PutU32(out, static_cast<std::uint32_t>(cloud.subClouds.size()));
    for (const glm::vec4& p : cloud.localPositions) {
        PutF32(out, p.x);
        PutF32(out, p.y);
        PutF32(out, p.z);
        PutF32(out, p.w);
    }
    for (const auto& sub : cloud.subClouds) {
        // The length field has 16 bits, so a longer name is cut at 65,535 bytes. Length and bytes
        // both use the cut number, which keeps a reader in step with what follows.
        const std::size_t nameBytes = std::min<std::size_t>(sub.material.size(), std::numeric_limits<std::uint16_t>::max());
        PutU16(out, static_cast<std::uint16_t>(nameBytes));
        out.append(sub.material.data(), nameBytes);
        PutU32(out, static_cast<std::uint32_t>(sub.indices.size()));
        for (const std::int32_t index : sub.indices) PutU32(out, static_cast<std::uint32_t>(index));
    }
    return out;
}

bool VoxelCloudLoader::Save(const VoxelCloudSO& cloud, const std::filesystem::path& file, std::string* error) {
    // Refusing here, before the file is touched, leaves an earlier file at this path as it was.
    const std::string problem = cloud.FindProblem();
    if (!problem.empty()) {
        if (error) *error = "cloud is not sound: " + problem;
        return false;
    }
    return File::WriteAllTextAtomic(file, Serialize(cloud), error);
}

}  // namespace zemba
