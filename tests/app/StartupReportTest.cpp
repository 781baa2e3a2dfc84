// The report's start-up times: the first frame, and the garage taking taps once the game has come to it
// (null on a run that never shows the garage).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/app/RunZemba.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

// Runs the program headless in a temporary folder and reads the start-up times back from the JSON
// report it writes. Each case picks a scene and says whether the garage is reached, which decides
// if its time must be null or later than the first frame.
struct StartupCase {
    const char* name;
    const char* scene;  // empty: the entry scene
    bool reachesGarage;
};

class StartupReportTest : public testing::TestWithParam<StartupCase> {};

TEST_P(StartupReportTest, TheReportTimesTheFirstFrameAndTheGarageTakingTaps) {
    const StartupCase& c = GetParam();
    test::TempFolder folder;
    const std::string report = (folder.path / "report.json").string();
    // 90 frames of 1/60 s give each run 1.5 s of game time to reach the garage.
    std::vector<std::string> args{"--headless", "--frames", "90", "--fixed-dt", "0.0166667", "--seed", "1",
                                  "--data-dir", (folder.path / "data").string(), "--report", report};
    if (*c.scene) args.insert(args.end(), {"--scene", c.scene});
    const test::Outcome run = test::RunZemba(args);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    std::ifstream in(report);
    const nlohmann::json startup = nlohmann::json::parse(in).at("startup");
    ASSERT_TRUE(startup.at("firstFrameSeconds").is_number());
    const double firstFrame = startup["firstFrameSeconds"].get<double>();
    EXPECT_GT(firstFrame, 0.0);
    if (!c.reachesGarage) {
        // at() throws on a missing key, so the report has to carry the entry as an explicit null.
        EXPECT_TRUE(startup.at("garageTakingTapsSeconds").is_null());
        return;
    }
    ASSERT_TRUE(startup.at("garageTakingTapsSeconds").is_number()) << startup.dump();
    EXPECT_GT(startup["garageTakingTapsSeconds"].get<double>(), firstFrame);
}

// The case's name becomes the end of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Runs, StartupReportTest,
                         testing::Values(StartupCase{"FromTheEntryScene", "", true}, StartupCase{"StraightIntoTheGarage", "Garage", true},
                                         StartupCase{"TheSandbox", "sandbox", false}),
                         [](const testing::TestParamInfo<StartupCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zemba
