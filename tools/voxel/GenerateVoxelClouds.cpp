// zemba_voxelgen: turns shape descriptions into voxel cloud files.
//   zemba_voxelgen --out content/voxels content/voxels/shapes/chassis_brawler.json ...
// Each description DIR/NAME.json becomes OUT/NAME.zvox; the voxel count of each is printed.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/storage/File.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "tools/voxel/VoxelShapeGenerator.h"

int main(int argc, char** argv) {
    using namespace zemba;
    std::filesystem::path out = ".";
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            std::printf("usage: zemba_voxelgen [--out DIR] DESCRIPTION.json...\n");
            return 0;
        } else {
            inputs.emplace_back(arg);
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "zemba_voxelgen: no shape description given (see --help)\n");
        return 2;
    }
    int failures = 0;
    for (const auto& input : inputs) {
        std::string error;
        const auto text = File::ReadAllText(input, &error);
        if (!text) {
            std::fprintf(stderr, "%s: cannot be read (%s)\n", input.c_str(), error.c_str());
            ++failures;
            continue;
        }
        std::string problem;
        const auto cloud = VoxelShapeGenerator::Generate(*text, problem);
        if (!cloud) {
            std::fprintf(stderr, "%s: %s\n", input.c_str(), problem.c_str());
            ++failures;
            continue;
        }
        const std::filesystem::path target = out / (input.stem().string() + std::string(VoxelCloudLoader::FILE_EXTENSION));
        if (!VoxelCloudLoader::Save(*cloud, target, &error)) {
            std::fprintf(stderr, "%s: cannot be written (%s)\n", target.c_str(), error.c_str());
            ++failures;
            continue;
        }
        std::printf("%s: %d voxels in %zu groups\n", target.c_str(), cloud->VoxelCount(), cloud->subClouds.size());
    }
    return failures == 0 ? 0 : 1;
}
