/*
 * Turns the bytes of a .vox file into a voxel cloud in two stages. The first walks the chunks
 * under MAIN, checking each declared length before reading, and collects models and an optional
 * palette. The second takes the chosen model, converts its voxels to game axes and groups their
 * indices by colour and then by material name. A rejected file is reported as an empty cloud
 * pointer plus a problem text, while skipped voxels only add warnings. ImportFile wraps this with
 * reading the file, logging and naming the cloud.
 */
#include "tools/voxel/VoxImporter.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/storage/File.h"

namespace zemba {

namespace {

constexpr int MAX_EXTENT = 2048;

// Filled in two steps: a SIZE chunk creates the model, and the XYZI chunk after it fills in the
// voxels. A model whose XYZI chunk never comes stays in the list with no voxels.
struct Model {
    int sizeX = 0, sizeY = 0, sizeZ = 0;
    std::vector<std::array<std::uint8_t, 4>> voxels;  // x, y, z, colour index
};

// A cursor over bytes it doesn't own. No read checks the bounds, so the caller must compare
// against Left() or a chunk's length first; Import does this before each group of reads.
class Reader {
public:
    explicit Reader(std::span<const std::byte> data) : bytes(data) {}
    std::size_t Left() const { return bytes.size() - offset; }
    std::size_t Offset() const { return offset; }
    // Assembles a little-endian number whatever the machine's own byte order, starting from the
    // highest byte: 01 02 00 00 gives 0x0201, or 513.
    std::uint32_t U32() {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | std::to_integer<std::uint32_t>(bytes[offset + static_cast<std::size_t>(i)]);
        offset += 4;
        return v;
    }
    std::uint8_t U8() { return std::to_integer<std::uint8_t>(bytes[offset++]); }
    std::string Id() {
        std::string id(reinterpret_cast<const char*>(bytes.data() + offset), 4);
        offset += 4;
        return id;
    }
    void Skip(std::size_t count) { offset += count; }

private:
    std::span<const std::byte> bytes;
    std::size_t offset = 0;
};

std::string Hex(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Six hex digits and the terminating zero need seven bytes, which holds because each argument
    // is one byte and so prints as exactly two digits.
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", r, g, b);
    return text;
}

}  // namespace

VoxImportResult VoxImporter::Import(std::span<const std::byte> bytes, const VoxImportOptions& options) {
    VoxImportResult result;
    // An alias into the result, so setting it and returning result is all a rejection takes. The
    // cloud pointer stays empty until the very end, and callers test that pointer.
    std::string& problem = result.problem;
    Reader in(bytes);
    if (in.Left() < 8) {
        problem = "truncated: " + std::to_string(in.Left()) + " bytes, shorter than the 8-byte header";
        return result;
    }
    if (in.Id() != "VOX ") {
        problem = "not a MagicaVoxel file (no \"VOX \" signature)";
        return result;
    }
    in.U32();  // version: 150 and 200 share every chunk read here
    if (in.Left() < 12) {
        problem = "truncated: the MAIN chunk header needs 12 bytes, " + std::to_string(in.Left()) + " left";
        return result;
    }
    const std::string mainId = in.Id();
    const std::uint32_t mainContent = in.U32();
    const std::uint32_t mainChildren = in.U32();
    if (mainId != "MAIN") {
        problem = "the first chunk is '" + mainId + "', not 'MAIN'";
        return result;
    }
    // Added in 64 bits, since two 32-bit lengths could wrap to a small sum and pass the test.
    if (static_cast<std::uint64_t>(mainContent) + mainChildren > in.Left()) {
        problem = "truncated: the MAIN chunk declares " + std::to_string(static_cast<std::uint64_t>(mainContent) + mainChildren) +
                  " bytes, " + std::to_string(in.Left()) + " left";
        return result;
    }
    in.Skip(mainContent);

    std::vector<Model> models;
    std::optional<std::array<std::array<std::uint8_t, 4>, 256>> palette;
    bool sizePending = false;
    // The walk ends where MAIN's children end, so bytes after that point are not read.
    const std::size_t end = in.Offset() + mainChildren;
    while (in.Offset() < end) {
        const std::size_t at = in.Offset();
        if (end - at < 12) {
            problem = "truncated: a chunk header at offset " + std::to_string(at) + " needs 12 bytes, " +
                      std::to_string(end - at) + " left";
            return result;
        }
        const std::string id = in.Id();
        const std::uint32_t content = in.U32();
        const std::uint32_t children = in.U32();
        // This check is what makes the unchecked reads and both skips at the bottom of the loop
        // stay inside MAIN. It also guarantees that the loop lands on end exactly or stops before
        // it, never past it.
        if (static_cast<std::uint64_t>(content) + children > end - in.Offset()) {
            problem = "truncated: chunk '" + id + "' at offset " + std::to_string(at) + " declares " +
                      std::to_string(static_cast<std::uint64_t>(content) + children) + " bytes, " +
                      std::to_string(end - in.Offset()) + " left";
            return result;
        }
        // Remembered so that each branch may read just the part of the content it needs.
        const std::size_t contentEnd = in.Offset() + content;
        if (id == "SIZE") {
            if (content < 12) {
                problem = "chunk 'SIZE' at offset " + std::to_string(at) + " is shorter than 12 bytes";
                return result;
            }
            Model m;
            // A length above the int range turns negative in the cast and is caught by the "<= 0"
            // tests below.
            m.sizeX = static_cast<int>(in.U32());
            m.sizeY = static_cast<int>(in.U32());
            m.sizeZ = static_cast<int>(in.U32());
            if (m.sizeX <= 0 || m.sizeY <= 0 || m.sizeZ <= 0 || m.sizeX > MAX_EXTENT || m.sizeY > MAX_EXTENT || m.sizeZ > MAX_EXTENT) {
                problem = "model " + std::to_string(models.size()) + " has size " + std::to_string(m.sizeX) + " x " +
                          std::to_string(m.sizeY) + " x " + std::to_string(m.sizeZ) + ", outside 1.." + std::to_string(MAX_EXTENT);
                return result;
            }
            models.push_back(std::move(m));
            sizePending = true;
        } else if (id == "XYZI") {
            // Each SIZE allows one XYZI. Without the flag a second XYZI would overwrite the voxels
            // of the model before it, and a first one without SIZE would call back() on an empty
            // list.
            if (!sizePending) {
                problem = "chunk 'XYZI' at offset " + std::to_string(at) + " has no 'SIZE' chunk before it";
                return result;
            }
            sizePending = false;
            if (content < 4) {
                problem = "truncated: chunk 'XYZI' at offset " + std::to_string(at) + " has no voxel count";
                return result;
            }
            const std::uint32_t count = in.U32();
            // Tested before the resize, so a wrong count can't ask for a huge allocation. With
            // content 20 there are 16 bytes after the count, room for 4 voxels; the subtraction
            // can't wrap because content is at least 4 here.
            if (static_cast<std::uint64_t>(count) * 4 > content - 4) {
                problem = "truncated: chunk 'XYZI' at offset " + std::to_string(at) + " lists " + std::to_string(count) +
                          " voxels but holds " + std::to_string((content - 4) / 4);
                return result;
            }
            Model& m = models.back();
            m.voxels.resize(count);
            for (auto& v : m.voxels)
                for (auto& b : v) b = in.U8();
        } else if (id == "RGBA") {
            if (content < 1024) {
                problem = "truncated: chunk 'RGBA' at offset " + std::to_string(at) + " holds " + std::to_string(content) +
                          " of its 1024 bytes";
                return result;
            }
            palette.emplace();
            // Entry k of the chunk is colour index k + 1; index 0 means "empty" and has no colour.
            for (int k = 0; k < 256; ++k) {
                // Entry 0 goes to index 1 and entry 254 to index 255; entry 255 wraps to index 0,
                // whose voxels are skipped further down.
                auto& c = (*palette)[static_cast<std::size_t>((k + 1) % 256)];
                for (auto& b : c) b = in.U8();
            }
        }
        // Moves over whatever the branch left unread, which for an unknown chunk is its whole
        // content. The difference can't go below zero, because each branch checks content before
        // it reads.
        in.Skip(contentEnd - in.Offset());
        in.Skip(children);
    }
    if (models.empty()) {
        problem = "no model (no 'SIZE' and 'XYZI' chunks)";
        return result;
    }
    if (options.model < 0 || options.model >= static_cast<int>(models.size())) {
        problem = "model " + std::to_string(options.model) + " asked for, the file has " + std::to_string(models.size());
        return result;
    }
    if (models.size() > 1)
        result.warnings.push_back("the file has " + std::to_string(models.size()) + " models; only model " +
                                  std::to_string(options.model) + " was imported");
    const Model& model = models[static_cast<std::size_t>(options.model)];

    auto cloud = std::make_shared<VoxelCloudSO>();
    std::set<std::tuple<int, int, int>> seen;
    std::map<int, std::vector<std::int32_t>> byColour;
    for (std::size_t k = 0; k < model.voxels.size(); ++k) {
        const auto& v = model.voxels[k];
        const int x = v[0], y = v[1], z = v[2], colour = v[3];
        if (x >= model.sizeX || y >= model.sizeY || z >= model.sizeZ) {
            problem = "voxel " + std::to_string(k) + " at (" + std::to_string(x) + ", " + std::to_string(y) + ", " +
                      std::to_string(z) + ") lies outside the model size";
            return VoxImportResult{nullptr, problem, result.warnings};
        }
        // Tested before the position is recorded, so a skipped empty voxel doesn't block a later
        // coloured one at the same place.
        if (colour == 0) {
            result.warnings.push_back("voxel " + std::to_string(k) + " has colour index 0 (empty); skipped");
            continue;
        }
        // The first voxel at a position wins; insert reports false for the later ones.
        if (!seen.insert({x, y, z}).second) {
            result.warnings.push_back("voxel " + std::to_string(k) + " repeats an earlier position; skipped");
            continue;
        }
        const float s = options.spacing;
        // The count before the append is the index the new position is about to get, so this line
        // must stay above the emplace_back.
        byColour[colour].push_back(cloud->VoxelCount());
        // The half puts the position at the voxel's centre. With sizeX 4, x = 0 gives -1.5
        // spacings and x = 3 gives +1.5, so the model is centred; z = 0 gives a height of 0.5
        // spacings, so its lowest face lies on y = 0.
        cloud->localPositions.emplace_back((static_cast<float>(x) + 0.5f - static_cast<float>(model.sizeX) * 0.5f) * s,
                                           (static_cast<float>(z) + 0.5f) * s,
                                           (static_cast<float>(y) + 0.5f - static_cast<float>(model.sizeY) * 0.5f) * s, 0.0f);
    }
    // The map runs in ascending colour index, which makes the order of the sub-clouds repeatable.
    // An override from the options wins over the palette colour.
    for (auto& [colour, indices] : byColour) {
        std::string name;
        if (auto it = options.materialNames.find(colour); it != options.materialNames.end()) {
            name = it->second;
        } else if (palette) {
            const auto& c = (*palette)[static_cast<std::size_t>(colour)];
            name = "vox_" + Hex(c[0], c[1], c[2]);
        } else {
            name = "vox_index_" + std::to_string(colour);
        }
        // Names can meet in two ways: two indices get the same override, or two palette entries
        // hold the same colour. The indices are then joined under one sub-cloud.
        auto same = std::find_if(cloud->subClouds.begin(), cloud->subClouds.end(),
                                 [&](const VoxelCloudSO::SubCloud& sub) { return sub.material == name; });
        if (same == cloud->subClouds.end()) {
            cloud->subClouds.push_back(VoxelCloudSO::SubCloud{name, std::move(indices)});
        } else {
            same->indices.insert(same->indices.end(), indices.begin(), indices.end());
        }
    }
    // What the game would refuse is not written: a model with nothing left to import, more voxels
    // than a cloud may hold, or a spacing that puts voxels past the coordinate limit.
    if (cloud->localPositions.empty()) {
        problem = "model " + std::to_string(options.model) + " has no voxels to import";
        if (!result.warnings.empty()) problem += " (see the warnings for what was skipped)";
        return result;
    }
    // FindProblem's empty text counts as acceptance here. It needs the finished cloud, positions
    // and sub-clouds alike, so it runs last.
    if (const std::string refused = cloud->FindProblem(); !refused.empty()) {
        problem = "the game would refuse the cloud: " + refused;
        return result;
    }
    // The single place where Import hands out a cloud; reaching it means that every check has
    // passed.
    result.cloud = std::move(cloud);
    return result;
}

std::shared_ptr<VoxelCloudSO> VoxImporter::ImportFile(const std::filesystem::path& file, const VoxImportOptions& options) {
    std::string error;
    const std::optional<std::string> bytes = File::ReadAllText(file, &error);
    if (!bytes) {
        Debug::LogError("MagicaVoxel file '" + file.string() + "' cannot be read (" + error + ").");
        return nullptr;
    }
    // The span only points into bytes, which lives until this function returns, so the whole
    // import runs on the one buffer.
    VoxImportResult result = VoxImporter::Import(std::as_bytes(std::span<const char>(bytes->data(), bytes->size())), options);
    // Logged before the success test, because the problem text of a rejected file may refer to
    // these warnings.
    for (const std::string& warning : result.warnings) Debug::LogWarning("MagicaVoxel file '" + file.string() + "': " + warning + ".");
    if (!result.cloud) {
        Debug::LogError("MagicaVoxel file '" + file.string() + "' rejected: " + result.problem + ".");
        return nullptr;
    }
    result.cloud->name = file.stem().string();
    return result.cloud;
}

}  // namespace zemba
