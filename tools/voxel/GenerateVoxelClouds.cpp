// zemba_voxelgen: turns shape descriptions into voxel cloud files.
//   zemba_voxelgen --content content/voxels
//       regenerates every cloud the descriptions under content/voxels/shapes make (see
//       VoxelContentCatalogue.h) and removes cloud files no description makes any more from the
//       generated folders;
//   zemba_voxelgen --out DIR a.json b.json ...
//       turns single descriptions into DIR/a.zvox, DIR/b.zvox (one file per part, when they have parts).
// The voxel count of each file is printed.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/storage/File.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "tools/voxel/VoxelContentCatalogue.h"
#include "tools/voxel/VoxelShapeGenerator.h"

namespace {

namespace fs = std::filesystem;
using namespace zemba;

// Saves one cloud, creating its folder when needed. Errors from creating the folder are not
// examined; the outcome is judged by Save alone.
bool Write(const VoxelCloudSO& cloud, const fs::path& target) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    std::string error;
    if (!VoxelCloudLoader::Save(cloud, target, &error)) {
        std::fprintf(stderr, "%s: cannot be written (%s)\n", target.c_str(), error.c_str());
        return false;
    }
    std::printf("%s: %d voxels in %zu groups\n", target.c_str(), cloud.VoxelCount(), cloud.subClouds.size());
    return true;
}

// Everything is generated in memory before a file is touched, so a faulty description ends the run
// with no cloud written or removed.
int RegenerateContent(const fs::path& voxels) {
    std::vector<VoxelContentCatalogue::Output> outputs;
    std::string problem;
    if (!VoxelContentCatalogue::Generate(voxels, outputs, problem)) {
        std::fprintf(stderr, "zemba_voxelgen: %s\n", problem.c_str());
        return 1;
    }
    int failures = 0;
    std::set<fs::path> made;
    for (const auto& o : outputs) {
        const fs::path target = voxels / (o.name + std::string(VoxelCloudLoader::FILE_EXTENSION));
        // Recorded before the write is tried, so a cloud that fails to save is still wanted and
        // its existing file is not removed as stale. The path is normalised here and in the scan
        // below because the set compares paths by their spelling.
        made.insert(target.lexically_normal());
        if (!Write(*o.cloud, target)) ++failures;
    }
    // Only these folders are cleaned, subfolders included; clouds elsewhere under `voxels` are
    // left alone.
    for (const std::string& folder : VoxelContentCatalogue::GeneratedFolders()) {
        std::error_code ec;
        if (!fs::is_directory(voxels / folder, ec)) continue;
        // Stale files are collected first and removed afterwards, so the directory is not changed
        // while it is being walked.
        std::vector<fs::path> stale;
        for (const auto& entry : fs::recursive_directory_iterator(voxels / folder, ec))
            if (entry.is_regular_file() && entry.path().extension() == VoxelCloudLoader::FILE_EXTENSION &&
                !made.count(entry.path().lexically_normal()))
                stale.push_back(entry.path());
        for (const fs::path& file : stale) {
            std::printf("%s: no description makes it any more; removed\n", file.c_str());
            fs::remove(file, ec);
        }
    }
    // A failed write does not stop the others, but it does make the whole run report failure.
    return failures == 0 ? 0 : 1;
}

}  // namespace

// Exits with 0 on success, 1 when something failed and 2 when there was nothing to do.
int main(int argc, char** argv) {
    fs::path out = ".";
    fs::path content;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--content" && i + 1 < argc) {
            content = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            std::printf("usage: zemba_voxelgen --content VOXELS_DIR\n       zemba_voxelgen [--out DIR] DESCRIPTION.json...\n");
            return 0;
        } else {
            inputs.emplace_back(arg);
        }
    }
    // --content takes over the whole run: --out and any descriptions listed beside it are ignored.
    if (!content.empty()) return RegenerateContent(content);
    if (inputs.empty()) {
        std::fprintf(stderr, "zemba_voxelgen: no shape description given (see --help)\n");
        return 2;
    }
    int failures = 0;
    // A description that fails is reported and counted, and the remaining ones are still
    // processed.
    for (const auto& input : inputs) {
        std::string error;
        const auto text = File::ReadAllText(input, &error);
        if (!text) {
            std::fprintf(stderr, "%s: cannot be read (%s)\n", input.c_str(), error.c_str());
            ++failures;
            continue;
        }
        std::string problem;
        const auto parts = VoxelShapeGenerator::GenerateParts(*text, {}, problem);
        // An empty list is how a failed description shows itself; `problem` then supplies the
        // message.
        if (parts.empty()) {
            std::fprintf(stderr, "%s: %s\n", input.c_str(), problem.c_str());
            ++failures;
            continue;
        }
        for (const auto& part : parts) {
            // A part named "body" from car.json goes to car_body, and an unnamed one to plain car.
            // The input's folder is dropped, so descriptions given together need different file
            // names to avoid sharing a target.
            const std::string stem = input.stem().string() + (part.name.empty() ? "" : "_" + part.name);
            if (!Write(*part.cloud, out / (stem + std::string(VoxelCloudLoader::FILE_EXTENSION)))) ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
