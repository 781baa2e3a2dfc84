#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Benchmarks build whole scenes, and a scene may save: point the default data folder at a scratch one
// so a run never touches a player's saves or preferences.
int main(int argc, char** argv) {
    std::string scratch = (std::filesystem::temp_directory_path() / "zemba-bench-XXXXXX").string();
    if (mkdtemp(scratch.data())) setenv("XDG_DATA_HOME", scratch.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(scratch);
    return 0;
}
