// The game binary run as a script runs it: a run that cannot do what it was asked says so in one line
// naming the file and the reason, and its exit code says so too (1 for a failed output, 2 for a bad
// command line, with the usage). A failure never passes for success.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "tests/app/RunZemba.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

using test::Outcome;
using test::RunZemba;

struct FailedRunCase {
    const char* name;
    std::vector<std::string> args;  // added to a short, seeded, fixed-step run; a leading '@' is the test's folder
    int exitCode;
    std::string says;  // the binary's one line holds this
    bool drawn;        // needs a GL context (skipped where none can be made)
};

void PrintTo(const FailedRunCase& c, std::ostream* os) { *os << c.name; }

class FailedRun : public ::testing::TestWithParam<FailedRunCase> {
protected:
    test::TempFolder folder;
};

TEST_P(FailedRun, SaysWhyInOneLineAndExitsNonZero) {
    const FailedRunCase& c = GetParam();
    std::vector<std::string> args = {"--frames", "2", "--fixed-dt", "0.0166667", "--seed", "1", "--data-dir",
                                     (folder / "data").string()};
    for (const std::string& a : c.args) args.push_back(a.starts_with('@') ? folder.path.string() + a.substr(1) : a);
    const Outcome run = RunZemba(args);
    if (c.drawn && run.stderrText.find("running headless") != std::string::npos)
        GTEST_SKIP() << "no GL context on this machine: " << run.stderrText;
    EXPECT_EQ(run.exitCode, c.exitCode) << run.stderrText;
    ASSERT_EQ(run.ownLines.size(), 1u) << run.stderrText;
    EXPECT_NE(run.ownLines[0].find(c.says), std::string::npos) << run.ownLines[0];
    if (c.exitCode == 2) {
        EXPECT_NE(run.stderrText.find(Usage()), std::string::npos) << run.stderrText;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedRun,
    ::testing::Values(
        FailedRunCase{"ReportOnAFullDisk", {"--headless", "--report", "/dev/full"}, 1,
                      "could not write the report to '/dev/full': write: No space left on device", false},
        FailedRunCase{"ReportInAMissingFolder", {"--headless", "--report", "@/no/such/report.json"}, 1,
                      "/no/such/report.json': open: No such file or directory", false},
        FailedRunCase{"ScreenshotOnAFullDisk", {"--scene", "ui-test", "--screenshot", "/dev/full"}, 1,
                      "no screenshot written to '/dev/full': write: No space left on device", true},
        FailedRunCase{"ScreenshotInAMissingFolder", {"--scene", "ui-test", "--screenshot", "@/no/such/shot.png"}, 1,
                      "/no/such/shot.png': open: No such file or directory", true},
        FailedRunCase{"ScreenshotHeadless", {"--headless", "--screenshot", "@/shot.png"}, 1,
                      "running headless, nothing is drawn", false},
        FailedRunCase{"RecordingOnAFullDisk", {"--headless", "--record", "/dev/full"}, 1,
                      "could not write the recording to '/dev/full': write: No space left on device", false},
        FailedRunCase{"RecordingInAMissingFolder", {"--headless", "--record", "@/no/such/run.zrp"}, 1,
                      "/no/such/run.zrp': open: No such file or directory", false},
        FailedRunCase{"NoWorkers", {"--headless", "--workers", "0"}, 2, "zemba: --workers needs a whole number", false},
        FailedRunCase{"EmptySceneName", {"--headless", "--scene", ""}, 2, "zemba: unknown scene ''", false},
        FailedRunCase{"UnknownSceneName", {"--headless", "--scene", "no-such-scene"}, 2,
                      "zemba: unknown scene 'no-such-scene'", false},
        FailedRunCase{"UnknownCarPart", {"--headless", "--scene", "sandbox", "--car", "ChassisB,BumperZ,TireA"}, 2,
                      "zemba: --car: 'BumperZ' is not a bumper", false}),
    [](const ::testing::TestParamInfo<FailedRunCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace zemba
