// The committed voxel clouds: they load, they are the size of a car part, they match the shape
// descriptions they were generated from, and every bumper fits every chassis.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/storage/File.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "tools/voxel/VoxelShapeGenerator.h"

namespace zemba {
namespace {

const std::filesystem::path VOXELS = std::filesystem::path(ZEMBA_CONTENT_DIR) / "voxels";
const char* const CHASSIS[] = {"chassis_brawler", "chassis_hauler", "chassis_scout"};
const char* const BUMPERS[] = {"bumper_plow", "bumper_roller", "bumper_spikes"};

std::vector<std::string> AllParts() {
    std::vector<std::string> out(std::begin(CHASSIS), std::end(CHASSIS));
    out.insert(out.end(), std::begin(BUMPERS), std::end(BUMPERS));
    return out;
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
    for (const glm::vec4& p : cloud->localPositions) {
        original.emplace_back(p.x, p.y, p.z);
        mirrored.emplace_back(-p.x, p.y, p.z);
    }
    std::sort(original.begin(), original.end());
    std::sort(mirrored.begin(), mirrored.end());
    EXPECT_EQ(original, mirrored);
}

TEST_P(VoxelContent, MatchesTheDescriptionItWasGeneratedFrom) {
    const auto description = File::ReadAllText(VOXELS / "shapes" / (GetParam() + ".json"));
    ASSERT_TRUE(description.has_value());
    std::string problem;
    const auto generated = VoxelShapeGenerator::Generate(*description, problem);
    ASSERT_NE(generated, nullptr) << problem;
    const auto committed = File::ReadAllText(VOXELS / (GetParam() + ".zvox"));
    ASSERT_TRUE(committed.has_value());
    EXPECT_TRUE(VoxelCloudLoader::Serialize(*generated) == *committed)
        << GetParam() << ".zvox is stale: run `cmake --build build --target voxel_content`";
}

INSTANTIATE_TEST_SUITE_P(Parts, VoxelContent, testing::ValuesIn(AllParts()));

TEST(VoxelContentFit, EveryBumperStartsWhereEveryChassisEnds) {
    for (const char* chassisName : CHASSIS) {
        const auto chassis = VoxelCloudLoader::Load(VOXELS / (std::string(chassisName) + ".zvox"));
        ASSERT_NE(chassis, nullptr);
        float front = -1e9f;
        for (const glm::vec4& p : chassis->localPositions) front = std::max(front, p.z);
        for (const char* bumperName : BUMPERS) {
            const auto bumper = VoxelCloudLoader::Load(VOXELS / (std::string(bumperName) + ".zvox"));
            ASSERT_NE(bumper, nullptr);
            float back = 1e9f;
            for (const glm::vec4& p : bumper->localPositions) back = std::min(back, p.z);
            // Touching cubes, never overlapping ones: centres one spacing apart across z = 1.5.
            EXPECT_NEAR(back - front, 0.139f, 1e-4f) << chassisName << " + " << bumperName;
        }
    }
}

}  // namespace
}  // namespace zemba
