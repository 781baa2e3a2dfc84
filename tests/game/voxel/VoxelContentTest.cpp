// The committed voxel clouds: each is exactly what its shape description makes (and no cloud is left
// over that no description makes), car bodies are the size of a car part and symmetric, the small
// parts (turrets, props) their own sizes, every material is one the game has, and the first bumpers
// fit the first chassis.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/storage/File.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "tools/voxel/VoxelContentCatalogue.h"
#include "tools/voxel/VoxelShapeGenerator.h"

namespace zemba {
namespace {

// Checks the .zvox files on disk from two directions. Catalogue() regenerates each cloud in memory
// from the descriptions under this directory, and the tests that use it compare the result with
// the files, the size limits and the game's materials. CarBodies() scans the directory itself and
// supplies the names for the parameterised suite, so those checks follow what is on disk. The fit
// test at the end loads fixed chassis and bumper names and compares their facing ends.
const std::filesystem::path VOXELS = std::filesystem::path(ZEMBA_CONTENT_DIR) / "voxels";
const char* const CHASSIS[] = {"chassis_brawler", "chassis_hauler", "chassis_scout"};
const char* const BUMPERS[] = {"bumper_plow", "bumper_roller", "bumper_spikes"};

// Generation runs once, on the first call, and the tests share the result. A failure is therefore
// reported in whichever test calls first, and later callers get whatever was produced up to then.
// The lambda returns a value, so it has to use EXPECT: a failing ASSERT returns void.
const std::vector<VoxelContentCatalogue::Output>& Catalogue() {
    static const std::vector<VoxelContentCatalogue::Output> outputs = [] {
        std::vector<VoxelContentCatalogue::Output> out;
        std::string problem;
        EXPECT_TRUE(VoxelContentCatalogue::Generate(VOXELS, out, problem)) << problem;
        return out;
    }();
    return outputs;
}

// Searching backwards from position 0 can match only at the very start, so the rest of the string
// is never scanned.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The committed car bodies (the first parts, the chassis and their bumpers), by content name.
std::vector<std::string> CarBodies() {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VOXELS)) {
        if (entry.path().extension() != VoxelCloudLoader::FILE_EXTENSION) continue;
        // The content name is the path below the root with forward slashes and no extension:
        // chassis/x.zvox becomes "chassis/x", and a file directly in the root has no slash at all.
        std::string name = entry.path().lexically_relative(VOXELS).replace_extension().generic_string();
        if (name.find('/') == std::string::npos || StartsWith(name, "chassis/") || StartsWith(name, "bumpers/")) out.push_back(name);
    }
    // Directory iteration order is unspecified; sorting keeps the order of the generated tests the
    // same between runs and machines.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(VoxelContent, EveryCommittedCloudIsWhatItsDescriptionMakes) {
    ASSERT_FALSE(Catalogue().empty());
    std::set<std::filesystem::path> made;
    for (const auto& o : Catalogue()) {
        const std::filesystem::path file = VOXELS / (o.name + std::string(VoxelCloudLoader::FILE_EXTENSION));
        // Both sides of the later lookup are normalised, because the set compares paths by their
        // spelling, not by the file they lead to.
        made.insert(file.lexically_normal());
        const auto committed = File::ReadAllText(file);
        ASSERT_TRUE(committed.has_value()) << file << " is missing: run `cmake --build build --target voxel_content`";
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole files, as
        // EXPECT_EQ would.
        EXPECT_TRUE(VoxelCloudLoader::Serialize(*o.cloud) == *committed)
            << o.name << ".zvox is stale (made by shapes/" << o.description << "): run `cmake --build build --target voxel_content`";
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VOXELS)) {
        if (entry.path().extension() != VoxelCloudLoader::FILE_EXTENSION) continue;
        EXPECT_TRUE(made.count(entry.path().lexically_normal())) << entry.path() << " is made by no description";
    }
}

class VoxelContent : public testing::TestWithParam<std::string> {};

TEST_P(VoxelContent, LoadsAsACarPartOfOneToFourThousandVoxels) {
    const std::filesystem::path file = VOXELS / (GetParam() + ".zvox");
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_LT(std::filesystem::file_size(file), 1u << 20);
    const auto cloud = VoxelCloudLoader::Load(file);
    ASSERT_NE(cloud, nullptr);
    EXPECT_GE(cloud->VoxelCount(), 1000);
    EXPECT_LE(cloud->VoxelCount(), 4000);
    EXPECT_GE(cloud->subClouds.size(), 2u);
    // Mirrored about x = 0, as the car's controls and collision boxes assume.
    std::vector<std::tuple<float, float, float>> mirrored, original;
    // Negating x changes the order of the voxels, so both lists are sorted before comparison. The
    // match is exact, without tolerance, and counts duplicates: a voxel at x = 0.0695 needs a
    // partner at exactly -0.0695 with the same y and z.
    for (const glm::vec4& p : cloud->localPositions) {
        original.emplace_back(p.x, p.y, p.z);
        mirrored.emplace_back(-p.x, p.y, p.z);
    }
    std::sort(original.begin(), original.end());
    std::sort(mirrored.begin(), mirrored.end());
    EXPECT_EQ(original, mirrored);
}

// Test names may hold only letters, digits and underscores, so "chassis/x" becomes "chassis_x".
// Names must stay unique after this replacement.
std::string TestName(const testing::TestParamInfo<std::string>& param) {
    std::string name = param.param;
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Parts, VoxelContent, testing::ValuesIn(CarBodies()), TestName);

// Turret parts and props are not car bodies: smaller, and a turret part need not be symmetric.
TEST(VoxelContent, TurretPartsAndPropsLoadAtTheirOwnSizes) {
    const struct {
        const char* folder;
        int min, max;
    } kinds[] = {{"turrets/", 30, 1000}, {"props/", 30, 1000}};
    for (const auto& kind : kinds) {
        int seen = 0;
        for (const auto& o : Catalogue()) {
            if (!StartsWith(o.name, kind.folder)) continue;
            // Counted so that a folder with no outputs fails below instead of passing with nothing
            // checked.
            ++seen;
            const auto cloud = VoxelCloudLoader::LoadContent(o.name);
            ASSERT_NE(cloud, nullptr) << o.name;
            EXPECT_GE(cloud->VoxelCount(), kind.min) << o.name;
            EXPECT_LE(cloud->VoxelCount(), kind.max) << o.name;
        }
        EXPECT_GT(seen, 0) << kind.folder;
    }
}

TEST(VoxelContent, EveryGroupIsDrawnWithAMaterialTheGameHas) {
    std::ifstream in(std::filesystem::path(ZEMBA_CONTENT_DIR) / "materials" / "materials.json");
    // With exceptions off, a missing or malformed file gives a discarded value, which is not an
    // object, so the assertion below stops the test.
    const nlohmann::json materials = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(materials.is_object());
    for (const auto& o : Catalogue())
        for (const auto& sub : o.cloud->subClouds) EXPECT_TRUE(materials.contains(sub.material)) << o.name << ": " << sub.material;
}

TEST(VoxelContentFit, EveryBumperStartsWhereEveryChassisEnds) {
    for (const char* chassisName : CHASSIS) {
        const auto chassis = VoxelCloudLoader::Load(VOXELS / (std::string(chassisName) + ".zvox"));
        ASSERT_NE(chassis, nullptr);
        // The start values lie far outside any car, so a cloud without voxels yields a huge gap
        // and fails the comparison.
        float front = -1e9f;
        for (const glm::vec4& p : chassis->localPositions) front = std::max(front, p.z);
        for (const char* bumperName : BUMPERS) {
            const auto bumper = VoxelCloudLoader::Load(VOXELS / (std::string(bumperName) + ".zvox"));
            ASSERT_NE(bumper, nullptr);
            float back = 1e9f;
            // Positions are cube centres: a chassis ending at 1.4305 and a bumper starting at
            // 1.5695 give 0.139, one full cube. Only this gap is tested, not where along z it
            // lies.
            for (const glm::vec4& p : bumper->localPositions) back = std::min(back, p.z);
            // Touching cubes, never overlapping ones: centres one spacing apart across z = 1.5.
            EXPECT_NEAR(back - front, 0.139f, 1e-4f) << chassisName << " + " << bumperName;
        }
    }
}

}  // namespace
}  // namespace zemba
