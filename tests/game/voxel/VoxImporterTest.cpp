// The MagicaVoxel importer, on .vox files written here: axes, centring, one sub-cloud per palette
// colour, skipped chunks, and files it must refuse.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/File.h"
#include "tools/voxel/VoxImporter.h"

namespace zemba {
namespace {

// Builds .vox files in memory so that the importer can be tested on exact bytes, both sound and
// damaged. Each chained call on the writer appends one chunk to a shared string, and Bytes wraps
// that string in the signature and the MAIN chunk. Chunks keep the order of the calls, so Size has
// to come before its Voxels unless the test wants that refused. The tests pass the bytes through
// Import and look at the cloud, the warnings or the problem text; the last one goes through a real
// file and the log.
class VoxWriter {
public:
    VoxWriter& Size(int x, int y, int z) {
        Chunk("SIZE", {U32(x), U32(y), U32(z)});
        return *this;
    }
    // Content is a voxel count, then four bytes per voxel: x, y, z and the colour index.
    VoxWriter& Voxels(const std::vector<std::array<std::uint8_t, 4>>& voxels) {
        std::string content = U32(static_cast<std::uint32_t>(voxels.size()));
        for (const auto& v : voxels) content.append(reinterpret_cast<const char*>(v.data()), 4);
        Chunk("XYZI", {content});
        return *this;
    }
    // Palette entries by colour index (1..255); the rest stay black.
    VoxWriter& Palette(const std::vector<std::pair<int, std::uint32_t>>& colours) {
        // 256 entries of four bytes. Colour index 1 is stored first, so index 5 starts at byte 16;
        // index 0 has no slot and must not be passed.
        std::string content(1024, '\0');
        for (const auto& [index, rgb] : colours) {
            const std::size_t at = static_cast<std::size_t>(index - 1) * 4;
            content[at] = static_cast<char>((rgb >> 16) & 0xFF);
            content[at + 1] = static_cast<char>((rgb >> 8) & 0xFF);
            content[at + 2] = static_cast<char>(rgb & 0xFF);
            content[at + 3] = static_cast<char>(0xFF);
        }
        Chunk("RGBA", {content});
        return *this;
    }
    // Takes the content as it stands. The id needs at least four characters, because Chunk reads
    // exactly four.
    VoxWriter& Other(const char* id, std::string content) {
        Chunk(id, {std::move(content)});
        return *this;
    }
    // MAIN has no content of its own, hence the 0; its second size covers all the chunks inside
    // it.
    std::string Bytes() const { return "VOX " + U32(150) + "MAIN" + U32(0) + U32(static_cast<std::uint32_t>(children.size())) + children; }

private:
    static std::string U32(std::uint32_t v) {
        std::string s(4, '\0');
        // Lowest byte first, whatever the machine's own order: 300 becomes 2C 01 00 00.
        for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    }
    static std::string U32(int v) { return U32(static_cast<std::uint32_t>(v)); }
    void Chunk(const char* id, const std::vector<std::string>& parts) {
        std::string content;
        for (const auto& p : parts) content += p;
        // A chunk is its id, its content size, the size of its children (0 here) and the content.
        children += std::string(id, 4) + U32(static_cast<std::uint32_t>(content.size())) + U32(0) + content;
    }
    std::string children;
};

VoxImportResult Import(const std::string& bytes, VoxImportOptions options = {}) {
    return VoxImporter::Import(std::as_bytes(std::span<const char>(bytes.data(), bytes.size())), options);
}

// Two voxels of colour 1 and one of colour 5 in a 2 x 3 x 2 box. The unknown chunk has an odd
// length and stands before the palette, so skipping it by a wrong size would lose the colours. The
// palette comes last and is by far the largest chunk, which the truncation tests count on.
std::string TwoColourModel() {
    return VoxWriter()
        .Size(2, 3, 2)
        .Voxels({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 2, 1, 5}})
        .Other("LAYR", std::string(13, 'x'))  // unknown to us: skipped by its size
        .Palette({{1, 0xFF0000}, {5, 0x00FF00}})
        .Bytes();
}

TEST(VoxImporter, ReadsAModelIntoTheExpectedCloud) {
    const VoxImportResult result = Import(TwoColourModel());
    ASSERT_NE(result.cloud, nullptr) << result.problem;
    const VoxelCloudSO& cloud = *result.cloud;
    // MagicaVoxel's (x, y, z) with z up becomes our (x, z, y), centred on x and z, standing on y = 0.
    const float s = 0.139f;
    ASSERT_EQ(cloud.VoxelCount(), 3);
    // Each centred axis is (index - size / 2 + 0.5) * spacing. With x size 2, index 0 gives -0.5;
    // with y size 3, index 0 gives -1 and index 2 gives 1. Height is not centred: layer 0 lies at
    // 0.5 and layer 1 at 1.5.
    EXPECT_EQ(cloud.localPositions[0], glm::vec4(-0.5f * s, 0.5f * s, -1.0f * s, 0.0f));
    EXPECT_EQ(cloud.localPositions[1], glm::vec4(0.5f * s, 0.5f * s, -1.0f * s, 0.0f));
    EXPECT_EQ(cloud.localPositions[2], glm::vec4(-0.5f * s, 1.5f * s, 1.0f * s, 0.0f));
    ASSERT_EQ(cloud.subClouds.size(), 2u);
    EXPECT_EQ(cloud.subClouds[0].material, "vox_FF0000");
    EXPECT_EQ(cloud.subClouds[0].indices, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(cloud.subClouds[1].material, "vox_00FF00");
    EXPECT_EQ(cloud.subClouds[1].indices, (std::vector<std::int32_t>{2}));
    EXPECT_TRUE(cloud.FindProblem().empty());
    EXPECT_TRUE(result.warnings.empty());
}

TEST(VoxImporter, MaterialNamesOverridePaletteColoursAndShareGroups) {
    VoxImportOptions options;
    // Names are keyed by colour index. Two indices with the same name end in one sub-cloud, not
    // two with equal names.
    options.materialNames = {{1, "VoxelPaint"}, {5, "VoxelPaint"}};
    options.spacing = 0.5f;
    const VoxImportResult result = Import(TwoColourModel(), options);
    ASSERT_NE(result.cloud, nullptr);
    ASSERT_EQ(result.cloud->subClouds.size(), 1u);
    EXPECT_EQ(result.cloud->subClouds[0].material, "VoxelPaint");
    EXPECT_EQ(result.cloud->subClouds[0].indices.size(), 3u);
    // Voxel 1 is half a cell right of centre: 0.5 * 0.5.
    EXPECT_EQ(result.cloud->localPositions[1].x, 0.25f);
}

TEST(VoxImporter, WithoutAPaletteGroupsAreNamedByIndex) {
    const VoxImportResult result = Import(VoxWriter().Size(1, 1, 2).Voxels({{0, 0, 0, 7}, {0, 0, 1, 7}}).Bytes());
    ASSERT_NE(result.cloud, nullptr);
    ASSERT_EQ(result.cloud->subClouds.size(), 1u);
    EXPECT_EQ(result.cloud->subClouds[0].material, "vox_index_7");
}

// One voxel survives of the first model's three, and the second model is left out. None of this
// fails the import; each case adds one warning.
TEST(VoxImporter, SkipsEmptyAndRepeatedVoxelsWithWarnings) {
    const VoxImportResult result =
        Import(VoxWriter().Size(2, 2, 2).Voxels({{0, 0, 0, 3}, {1, 1, 1, 0}, {0, 0, 0, 4}}).Size(1, 1, 1).Voxels({{0, 0, 0, 1}}).Bytes());
    ASSERT_NE(result.cloud, nullptr);
    EXPECT_EQ(result.cloud->VoxelCount(), 1);
    EXPECT_EQ(result.warnings.size(), 3u);  // colour 0, the repeat, and the second model
}

// The first cut adds up as 20 bytes of signature, version and MAIN header, 24 of SIZE chunk, 12 of
// XYZI header, then the 4-byte count and 2 bytes of the first voxel. Changing TwoColourModel's
// early chunks moves that point.
TEST(VoxImporter, RefusesDamagedFiles) {
    const std::string good = TwoColourModel();
    const struct {
        const char* what;
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"cut inside the voxels", good.substr(0, 20 + 24 + 12 + 6), "truncated"},
        {"cut inside the palette", good.substr(0, good.size() - 10), "truncated"},
        {"only the signature", good.substr(0, 6), "truncated"},
        {"not a vox file", "ZVOX" + good.substr(4), "no \"VOX \" signature"},
        {"no model", VoxWriter().Palette({}).Bytes(), "no model"},
        {"voxels without a size", VoxWriter().Voxels({{0, 0, 0, 1}}).Bytes(), "no 'SIZE' chunk before it"},
        {"voxel outside the size", VoxWriter().Size(1, 1, 1).Voxels({{0, 3, 0, 1}}).Bytes(), "outside the model size"},
        {"zero size", VoxWriter().Size(0, 1, 1).Voxels({}).Bytes(), "outside 1..2048"},
    };
    for (const auto& c : cases) {
        const VoxImportResult result = Import(c.bytes);
        EXPECT_EQ(result.cloud, nullptr) << c.what;
        // Only a part of the message is compared, so the rest of its wording may change; the full
        // text is printed on failure.
        EXPECT_NE(result.problem.find(c.expected), std::string::npos) << c.what << ": " << result.problem;
    }
}

// A model that would import into a cloud the game refuses is rejected instead of written.
TEST(VoxImporter, RefusesModelsTheGameWouldRefuse) {
    // 64 layers of 128 x 128 make exactly 1048576 voxels, so the 65th is what goes over. Each
    // coordinate still fits the single byte it gets in the file.
    std::vector<std::array<std::uint8_t, 4>> crowded;  // 128 x 128 x 65 voxels: past the per-cloud limit
    for (int z = 0; z < 65; ++z)
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                crowded.push_back({static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(z), 1});
    // In a model 256 wide, voxel 0 lies at (0 - 128 + 0.5) * 10 = -1275, past the limit of 1000
    // although the model itself has a legal size.
    VoxImportOptions wide;
    wide.spacing = 10.0f;
    const struct {
        const char* what;
        std::string bytes;
        VoxImportOptions options;
        const char* expected;
    } cases[] = {
        {"empty model", VoxWriter().Size(2, 2, 2).Voxels({}).Bytes(), {}, "model 0 has no voxels to import"},
        {"only empty voxels", VoxWriter().Size(1, 1, 1).Voxels({{0, 0, 0, 0}}).Bytes(), {},
         "model 0 has no voxels to import (see the warnings"},
        {"too many voxels", VoxWriter().Size(128, 128, 65).Voxels(crowded).Bytes(), {},
         "the game would refuse the cloud: voxel count 1064960 is above the limit of 1048576"},
        {"spacing puts voxels too far out", VoxWriter().Size(256, 1, 1).Voxels({{0, 0, 0, 1}, {255, 0, 0, 1}}).Bytes(), wide,
         "the game would refuse the cloud: voxel 0 lies 1275 units out, past the limit of 1000"},
    };
    for (const auto& c : cases) {
        const VoxImportResult result = Import(c.bytes, c.options);
        EXPECT_EQ(result.cloud, nullptr) << c.what;
        EXPECT_NE(result.problem.find(c.expected), std::string::npos) << c.what << ": " << result.problem;
    }
}

TEST(VoxImporter, RejectedFileGetsAnErrorLineNamingIt) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "zemba_truncated_model.vox";
    const std::string good = TwoColourModel();
    // Half of the file ends inside the palette, so the header and voxels read well and the error
    // comes from the cut.
    ASSERT_TRUE(File::WriteAllTextAtomic(file, good.substr(0, good.size() / 2)));
    Debug::SetEchoToStderr(false);
    // Empties the shared log so that the last entry can only come from this import; the echo is
    // off because the error is expected.
    Debug::Clear();
    EXPECT_EQ(VoxImporter::ImportFile(file, {}), nullptr);
    Debug::SetEchoToStderr(true);
    // Removed before the checks, since a failing ASSERT leaves the test at once and would leave
    // the file behind.
    std::filesystem::remove(file);
    const auto entries = Debug::Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().type, LogType::Error);
    EXPECT_NE(entries.back().text.find("'" + file.string() + "' rejected: truncated"), std::string::npos) << entries.back().text;
}

}  // namespace
}  // namespace zemba
