// Voxel cloud files: a saved cloud loads back unchanged; a damaged or unsound file is rejected whole,
// with one error line that names the file and the problem.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/voxel/VoxelCloudLoader.h"

namespace zemba {
namespace {

// Three voxels, each listed in exactly one sub-cloud: 0 and 2 as paint, 1 as glass. The byte
// offsets and voxel numbers expected below rest on this layout, so changing a count, a material
// name or the index order means updating them too.
VoxelCloudSO SampleCloud() {
    VoxelCloudSO cloud;
    cloud.localPositions = {{0.0695f, 0.3475f, -1.2f, 0.0f}, {-0.0695f, 0.3475f, -1.2f, 0.15f}, {0.2085f, 1.0f, 0.5f, 0.0f}};
    cloud.subClouds = {{"VoxelPaint", {0, 2}}, {"VoxelGlass", {1}}};
    return cloud;
}

// The span only views the string's characters, so the string must outlive every use of the result.
std::span<const std::byte> Bytes(const std::string& text) { return std::as_bytes(std::span<const char>(text.data(), text.size())); }

// The log is shared by the whole process. Clearing it before each test makes the error counts and
// LastError speak for that test alone.
class VoxelCloudLoaderTest : public testing::Test {
protected:
    void SetUp() override {
        Debug::SetEchoToStderr(false);
        Debug::Clear();
    }
    // Turns the echo back on, so later tests in the same process print their log lines again.
    void TearDown() override { Debug::SetEchoToStderr(true); }
    // Returns the newest error's text, or an empty string when none was logged, in which case a
    // search for an expected phrase fails.
    static std::string LastError() {
        std::string last;
        for (const LogEntry& e : Debug::Entries())
            if (e.type == LogType::Error) last = e.text;
        return last;
    }
};

TEST_F(VoxelCloudLoaderTest, SavedCloudLoadsBackUnchanged) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "zemba_loader_round_trip.zvox";
    ASSERT_TRUE(VoxelCloudLoader::Save(SampleCloud(), file));
    const auto loaded = VoxelCloudLoader::Load(file);
    // Removed before the assertions, so a failed check leaves no file behind.
    std::filesystem::remove(file);
    ASSERT_NE(loaded, nullptr);
    // SampleCloud sets no name, so the loaded one comes from the file name without its extension.
    EXPECT_EQ(loaded->name, "zemba_loader_round_trip");
    EXPECT_EQ(loaded->localPositions, SampleCloud().localPositions);
    ASSERT_EQ(loaded->subClouds.size(), 2u);
    EXPECT_EQ(loaded->subClouds[1].material, "VoxelGlass");
    EXPECT_EQ(loaded->subClouds[0].indices, (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(Debug::Count(LogType::Error), 0u);
}

// Byte offsets of the sample file: header 16, positions 3 x 16 = 48, then the sub-clouds.
constexpr std::size_t POSITIONS = 16;
constexpr std::size_t FIRST_SUBCLOUD = 16 + 48;
// 64 + 2 + 10 + 4 = 80. The first index, 0, sits at byte 80 and the second, 2, at byte 84.
constexpr std::size_t FIRST_INDEX = FIRST_SUBCLOUD + 2 + 10 + 4;  // "VoxelPaint", then its count

// Overwrites four bytes in place, lowest byte first whatever the host's order: 7 becomes 07 00 00
// 00. The string does not grow, so at + 3 must lie inside it.
void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
void PutF32(std::string& bytes, std::size_t at, float value) {
    std::uint32_t bits;
    // Copies the bit pattern instead of converting the value, so NaN and infinity reach the file
    // intact.
    std::memcpy(&bits, &value, 4);
    PutU32(bytes, at, bits);
}

// One way to spoil a sound file. The damage function edits the serialized sample in place, and the
// what text also becomes the test's name, so it must stay unique once its punctuation is replaced.
struct BadFile {
    const char* what;
    void (*damage)(std::string& bytes);
    const char* expected;  // part of the error line
};

// Each position takes 16 bytes, so POSITIONS + 16 + 4 is voxel 1's y, POSITIONS + 32 + 8 is voxel
// 2's z and POSITIONS + 12 is voxel 0's fourth value, the weight. The weight faces the same finite
// and range checks as the coordinates. Writing at FIRST_INDEX + 4 replaces the index 2: 3 falls
// outside the cloud, while 1 clashes with the glass sub-cloud. Cutting at FIRST_INDEX + 6 leaves
// the second index half written.
const BadFile BAD_FILES[] = {
    {"empty", [](std::string& b) { b.clear(); }, "truncated: the header"},
    {"cut in the positions", [](std::string& b) { b.resize(POSITIONS + 20); }, "truncated: the voxel positions"},
    {"cut in an index list", [](std::string& b) { b.resize(FIRST_INDEX + 6); }, "truncated: sub-cloud 0 indices"},
    {"cut after the last index", [](std::string& b) { b.resize(b.size() - 1); }, "truncated: sub-cloud 1 indices"},
    {"wrong signature", [](std::string& b) { b[0] = 'X'; }, "no \"ZVOX\" signature"},
    {"unknown version", [](std::string& b) { PutU32(b, 4, 7); }, "format version 7"},
    {"absurd voxel count", [](std::string& b) { PutU32(b, 8, 0xFFFFFFF0u); }, "above the limit"},
    {"index outside the cloud", [](std::string& b) { PutU32(b, FIRST_INDEX + 4, 3); }, "names voxel 3, outside the cloud's 3 voxels"},
    {"voxel in two sub-clouds", [](std::string& b) { PutU32(b, FIRST_INDEX + 4, 1); }, "voxel 1 is listed twice"},
    {"NaN position", [](std::string& b) { PutF32(b, POSITIONS + 16 + 4, NAN); }, "voxel 1 has a non-finite position"},
    {"infinite weight", [](std::string& b) { PutF32(b, POSITIONS + 12, INFINITY); }, "voxel 0 has a non-finite position"},
    {"trailing bytes", [](std::string& b) { b += "xx"; }, "2 unexpected bytes"},
    {"no voxels", [](std::string& b) { b = VoxelCloudLoader::Serialize(VoxelCloudSO{}); }, "the cloud has no voxels"},
    {"voxel far out", [](std::string& b) { PutF32(b, POSITIONS + 16, 3e38f); }, "voxel 1 lies 3e+38 units out, past the limit of 1000"},
    {"voxel just past the limit", [](std::string& b) { PutF32(b, POSITIONS + 32 + 8, -1000.5f); }, "voxel 2 lies 1000.5 units out"},
    {"absurd weight", [](std::string& b) { PutF32(b, POSITIONS + 12, 1e9f); }, "voxel 0 lies 1e+09 units out"},
};

class VoxelCloudLoaderRejects : public VoxelCloudLoaderTest, public testing::WithParamInterface<BadFile> {};

TEST_P(VoxelCloudLoaderRejects, WithOneLineNamingTheFile) {
    std::string bytes = VoxelCloudLoader::Serialize(SampleCloud());
    GetParam().damage(bytes);
    EXPECT_EQ(VoxelCloudLoader::Parse(Bytes(bytes), "content/voxels/broken.zvox"), nullptr);
    // Exactly one error: parsing must stop at the first problem rather than report its
    // consequences as well.
    EXPECT_EQ(Debug::Count(LogType::Error), 1u);
    const std::string line = LastError();
    EXPECT_NE(line.find("'content/voxels/broken.zvox' rejected"), std::string::npos) << line;
    EXPECT_NE(line.find(GetParam().expected), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Files, VoxelCloudLoaderRejects, testing::ValuesIn(BAD_FILES),
                         [](const testing::TestParamInfo<BadFile>& file) {
                             std::string name;
                             // Test names may hold only letters, digits and underscores, so "NaN
                             // position" becomes NaN_position. The cast matters because isalnum is
                             // undefined for negative char values.
                             for (const char* c = file.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST_F(VoxelCloudLoaderTest, SubCloudsThatMissAVoxelAreRejected) {
    VoxelCloudSO cloud = SampleCloud();
    // Drops the glass sub-cloud, the only one listing voxel 1, while all three positions stay.
    cloud.subClouds.pop_back();
    // Serialize writes the gap without complaint, which leaves the check to Parse.
    const std::string bytes = VoxelCloudLoader::Serialize(cloud);
    EXPECT_EQ(VoxelCloudLoader::Parse(Bytes(bytes), "gap.zvox"), nullptr);
    EXPECT_NE(LastError().find("voxel 1 is in no sub-cloud"), std::string::npos) << LastError();
}

TEST_F(VoxelCloudLoaderTest, MissingFileIsRejectedWithItsName) {
    EXPECT_EQ(VoxelCloudLoader::Load("/nonexistent/chassis_none.zvox"), nullptr);
    EXPECT_NE(LastError().find("'/nonexistent/chassis_none.zvox' rejected: cannot be read"), std::string::npos) << LastError();
}

TEST_F(VoxelCloudLoaderTest, ContentCloudsLoadByName) {
    const auto scout = VoxelCloudLoader::LoadContent("chassis_scout");
    ASSERT_NE(scout, nullptr);
    EXPECT_EQ(scout->name, "chassis_scout");
    EXPECT_EQ(VoxelCloudLoader::LoadContent("chassis_none"), nullptr);
    EXPECT_NE(LastError().find("voxels/chassis_none.zvox' rejected: cannot be read"), std::string::npos) << LastError();
}

// Save writes nothing the loader would refuse.
TEST_F(VoxelCloudLoaderTest, UnsoundCloudIsNotSaved) {
    VoxelCloudSO badIndex = SampleCloud();
    // Voxels 0 to 2 are still listed once each, so the index 9 is the only fault.
    badIndex.subClouds[0].indices.push_back(9);
    VoxelCloudSO farOut = SampleCloud();
    farOut.localPositions[2].y = 2000.0f;
    VoxelCloudSO tooMany;
    // One voxel over the limit. The cloud has no sub-clouds either, yet the error has to name the
    // count.
    tooMany.localPositions.resize(static_cast<std::size_t>(VoxelCloudSO::MAX_VOXELS) + 1);
    const struct {
        const VoxelCloudSO* cloud;
        const char* expected;
    } cases[] = {
        {&badIndex, "names voxel 9"},
        {&farOut, "voxel 2 lies 2000 units out"},
        {&tooMany, "voxel count 1048577 is above the limit of 1048576"},
        {nullptr, "the cloud has no voxels"},
    };
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "zemba_never_saved.zvox";
    std::filesystem::remove(file);  // left by a run that did save one
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(VoxelCloudLoader::Save(c.cloud ? *c.cloud : VoxelCloudSO{}, file, &error)) << c.expected;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(file)) << c.expected;
    }
}

}  // namespace
}  // namespace zemba
