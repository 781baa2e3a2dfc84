// zemba_voximport: imports a MagicaVoxel .vox model as a voxel cloud file.
//   zemba_voximport IN.vox OUT.zvox [--spacing 0.139] [--model N] [--material INDEX=NAME]...
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "tools/voxel/VoxImporter.h"

// The exit code tells a calling script what went wrong: 2 for a bad command line, 1 when the
// import or the write fails, 0 for success or --help. Arguments that match no option fill the
// input path first and the output path second, so their order matters while options may stand
// anywhere.
int main(int argc, char** argv) {
    using namespace zemba;
    VoxImportOptions options;
    std::filesystem::path input, output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--spacing" && i + 1 < argc) {
            options.spacing = std::strtof(argv[++i], nullptr);
        } else if (arg == "--model" && i + 1 < argc) {
            options.model = std::atoi(argv[++i]);
        } else if (arg == "--material" && i + 1 < argc) {
            const std::string mapping = argv[++i];
            const auto eq = mapping.find('=');
            // Refuses "5", "=steel" and "5=". The search stops at the first '=', so "5=a=b" gives
            // index 5 the name "a=b".
            if (eq == std::string::npos || eq == 0 || eq + 1 == mapping.size()) {
                std::fprintf(stderr, "zemba_voximport: --material wants INDEX=NAME, got '%s'\n", mapping.c_str());
                return 2;
            }
            options.materialNames[std::atoi(mapping.substr(0, eq).c_str())] = mapping.substr(eq + 1);
        } else if (arg == "--help" || arg == "-h") {
            std::printf("usage: zemba_voximport IN.vox OUT.zvox [--spacing S] [--model N] [--material INDEX=NAME]...\n");
            return 0;
        } else if (input.empty()) {
            input = arg;
        } else if (output.empty()) {
            output = arg;
        } else {
            std::fprintf(stderr, "zemba_voximport: unexpected argument '%s'\n", arg.c_str());
            return 2;
        }
    }
    // The negated comparison also refuses NaN, which "spacing <= 0" would let through. Text
    // without a number makes strtof return 0 and ends here as well.
    if (input.empty() || output.empty() || !(options.spacing > 0.0f)) {
        std::fprintf(stderr, "zemba_voximport: needs IN.vox, OUT.zvox and a positive spacing (see --help)\n");
        return 2;
    }
    const auto cloud = VoxImporter::ImportFile(input, options);  // problems go to the engine log
    // The importer has already logged the reason, so nothing more is printed here.
    if (!cloud) return 1;
    std::string error;
    if (!VoxelCloudLoader::Save(*cloud, output, &error)) {
        std::fprintf(stderr, "%s: cannot be written (%s)\n", output.c_str(), error.c_str());
        return 1;
    }
    std::printf("%s: %d voxels in %zu groups\n", output.c_str(), cloud->VoxelCount(), cloud->subClouds.size());
    return 0;
}
