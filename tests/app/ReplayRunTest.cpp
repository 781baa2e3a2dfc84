// The game binary's runs compared by their state hash: one seed and frame step give one hash on any
// number of workers (the sandbox scenes, carving's voxel jobs included), and a recording replays to
// the hash it was recorded with, headless and offscreen, from scripted fingers and from a player's
// fingers at the platform's seam alike. A replay from another build or cut off is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/BuildVersion.h"
#include "engine/storage/File.h"
#include "tests/app/RunZemba.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

using test::Outcome;
using test::RunZemba;

// Starts the game binaries as separate processes and compares what they write in their JSON
// reports, above all the state hash. Run adds a data folder and a report path, starts the binary
// through RunZemba, checks the exit code and parses the report. The recording tests pass the file
// one run wrote to later runs, and the refusal tests damage such a file first. Each Run overwrites
// the shared last outcome, so its stderr has to be examined before the next Run.
class ReplayRun : public testing::Test {
protected:
    // One run with its report; the report's JSON, or null when the run failed.
    nlohmann::json Run(std::vector<std::string> args, const std::string& environment = "",
                       const std::string& binary = ZEMBA_BINARY) {
        // A new number for each run, so a run that writes no report cannot be mistaken for an
        // earlier one that did.
        const std::string report = (folder / ("report" + std::to_string(++runs) + ".json")).string();
        args.insert(args.end(), {"--data-dir", (folder / "data").string(), "--report", report});
        last = RunZemba(args, environment, binary);
        // A failed exit code marks the test but does not stop it, so callers check is_object()
        // before they use the result.
        EXPECT_EQ(last.exitCode, 0) << last.stderrText;
        const std::optional<std::string> text = File::ReadAllText(report);
        // With exceptions turned off, malformed text parses to a discarded value, which
        // is_object() rejects just like the null for a file that could not be read.
        return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    }
    bool RanHeadless() const { return last.stderrText.find("running headless") != std::string::npos; }

    test::TempFolder folder;
    Outcome last;
    int runs = 0;
};

// The braces make a JSON array of strings, not an object; numbers go in as text because Args reads
// every element back as a string.
nlohmann::json Seeded(const std::string& scene, int frames, int seed) {
    return {"--headless", "--scene", scene, "--frames", std::to_string(frames), "--fixed-dt", "0.0166667", "--seed",
            std::to_string(seed)};
}

std::vector<std::string> Args(const nlohmann::json& list, std::vector<std::string> more = {}) {
    std::vector<std::string> out = list.get<std::vector<std::string>>();
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

// 240 frames of 0.0166667 s come to 4.000008 s, just past the 4 s that 200 fixed steps of 0.02 s
// take; one hash every 20 steps gives 10. Rounding the frame step down instead could leave the
// last fixed step out.
TEST_F(ReplayRun, OneSeedAndStepGiveOneHashOnAnyNumberOfWorkers) {
    for (const std::string scene : {"sandbox-demo", "sandbox-carved"}) {
        const nlohmann::json base = Seeded(scene, 240, 3);
        const nlohmann::json many = Run(Args(base, {"--hash-every", "20"}));
        const nlohmann::json again = Run(Args(base, {"--hash-every", "20"}));
        const nlohmann::json one = Run(Args(base, {"--hash-every", "20", "--workers", "1"}));
        ASSERT_TRUE(many.is_object() && again.is_object() && one.is_object()) << scene;
        ASSERT_TRUE(many["stateHash"].is_string()) << scene;
        EXPECT_EQ(many["stateHash"].get<std::string>().size(), 16u);
        EXPECT_EQ(many["stateHash"], again["stateHash"]) << scene << ": two runs of one seed";
        EXPECT_EQ(many["stateHash"], one["stateHash"]) << scene << ": one worker and " << many["simulation"]["workers"];
        // The hashes along the way must agree too, so runs that part and end alike by chance still
        // fail.
        EXPECT_EQ(many["stateHashes"], one["stateHashes"]) << scene;
        EXPECT_EQ(many["stateHashes"].size(), 10u) << "200 fixed steps, one hash every 20";
        EXPECT_EQ(one["simulation"]["workers"], 1);
        EXPECT_GT(many["simulation"]["simulatedPerWallSecond"].get<double>(), 0.0);
        EXPECT_EQ(many["simulation"]["fixedSteps"], 200);
        if (scene == "sandbox-carved") {
            EXPECT_EQ(many["sandbox"]["hits"], 10) << "the scripted taps hit";
            // A hash that ignored the simulation would pass every equality above; a different seed
            // has to change it.
            EXPECT_NE(Run(Args(Seeded(scene, 240, 4)))["stateHash"], many["stateHash"]) << "another seed, other taps";
        }
    }
}

struct Recording {
    const char* name;
    // The binary that records; the replays of the file go through Run's default binary.
    std::string binary;
    std::vector<std::string> args;  // the recorded run's
};

void PrintTo(const Recording& r, std::ostream* os) { *os << r.name; }

class ReplayRecording : public ReplayRun, public testing::WithParamInterface<Recording> {};

// The replays are given no scene, seed or frame step, so these have to come from the file.
TEST_P(ReplayRecording, ReplaysToTheRecordedHashHeadlessAndOffscreen) {
    const std::string file = (folder / "run.zrp").string();
    const nlohmann::json recorded = Run(Args(GetParam().args, {"--record", file}), "", GetParam().binary);
    ASSERT_TRUE(recorded.is_object()) << last.stderrText;
    const std::string text = File::ReadAllText(file).value_or("");
    EXPECT_NE(text.find("\"fingers\""), std::string::npos) << "the run's fingers are in the recording";
    // dump() writes the hash with its quotes, so the search matches the field as it stands in the
    // file.
    EXPECT_NE(text.find("\"stateHash\":" + recorded["stateHash"].dump()), std::string::npos) << "its end line holds the hash";

    const nlohmann::json headless = Run({"--headless", "--replay", file});
    ASSERT_TRUE(headless.is_object()) << last.stderrText;
    EXPECT_EQ(headless["stateHash"], recorded["stateHash"]);
    EXPECT_EQ(headless["frames"], recorded["frames"]);
    // The replaying binary's own verdict, checked besides the comparison made here between the two
    // reports.
    EXPECT_EQ(headless["replay"]["matches"], true);
    EXPECT_EQ(headless["warningCount"], recorded["warningCount"]) << headless["warnings"];

    const nlohmann::json drawn = Run({"--replay", file}, "SDL_VIDEODRIVER=offscreen");
    // Reads the stderr of the run just made, so no other Run may come between. Skipping here
    // leaves the headless checks above in force.
    if (RanHeadless()) GTEST_SKIP() << "no GL context on this machine: " << last.stderrText;
    ASSERT_TRUE(drawn.is_object()) << last.stderrText;
    EXPECT_EQ(drawn["performance"]["platform"], "offscreen");
    EXPECT_EQ(drawn["stateHash"], recorded["stateHash"]);
}

// The first case has a fixed step and scripted fingers; the second leaves out --fixed-dt, so its
// frame steps differ from run to run and the replay must take them from the file.
INSTANTIATE_TEST_SUITE_P(
    Runs, ReplayRecording,
    testing::Values(
        Recording{"ScriptedDrag", ZEMBA_BINARY, Args(Seeded("sandbox-demo", 60, 1))},
        // Real time: every frame's own step is recorded and played back.
        Recording{"PlayersFingers", ZEMBA_FINGER_RUN_BINARY, {"--headless", "--scene", "sandbox", "--frames", "90", "--seed", "5"}}),
    [](const testing::TestParamInfo<Recording>& param) { return std::string(param.param.name); });

TEST_F(ReplayRun, APlayersTapsCarveInTheRecordingAndItsReplay) {
    const std::string file = (folder / "taps.zrp").string();
    // The fixed step makes the run 90 × 0.02 = 1.8 s of game time whatever the machine's speed.
    const nlohmann::json recorded =
        Run({"--headless", "--scene", "sandbox", "--frames", "90", "--fixed-dt", "0.02", "--seed", "5", "--record", file}, "",
            ZEMBA_FINGER_RUN_BINARY);
    const nlohmann::json replayed = Run({"--headless", "--replay", file});
    ASSERT_TRUE(recorded.is_object() && replayed.is_object());
    // Without at least one hit, the equality below could hold as 0 == 0 and show nothing about
    // carving.
    EXPECT_GE(recorded["sandbox"]["hits"].get<int>(), 1);
    EXPECT_EQ(replayed["sandbox"]["hits"], recorded["sandbox"]["hits"]);
    EXPECT_EQ(replayed["stateHash"], recorded["stateHash"]);
}

struct Refused {
    const char* name;
    // A plain function pointer, so the lambdas given here cannot capture; they call BuildVersion()
    // themselves.
    std::string (*make)(const std::string& good);
    std::string says;
};

void PrintTo(const Refused& r, std::ostream* os) { *os << r.name; }

class ReplayRefused : public ReplayRun, public testing::WithParamInterface<Refused> {};

TEST_P(ReplayRefused, InOneLineWithExitCode2) {
    const std::string good = (folder / "good.zrp").string();
    Run(Args(Seeded("sandbox-demo", 20, 1), {"--record", good}));
    const std::string bad = (folder / "bad.zrp").string();
    std::ofstream(bad, std::ios::binary) << GetParam().make(File::ReadAllText(good).value_or(""));
    // Calls RunZemba directly because Run expects exit code 0, and this run has to end with 2.
    const Outcome run = RunZemba({"--headless", "--replay", bad, "--data-dir", (folder / "data").string()});
    EXPECT_EQ(run.exitCode, 2) << run.stderrText;
    ASSERT_EQ(run.ownLines.size(), 1u) << run.stderrText;
    // The expected words must follow the path and colon at once, so says holds the start of the
    // reason.
    EXPECT_NE(run.ownLines[0].find("zemba: cannot replay '" + bad + "': " + GetParam().says), std::string::npos) << run.ownLines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayRefused,
    testing::Values(Refused{"AnotherBuild",
                            [](const std::string& g) {
                                // Matches the whole field, so the same characters elsewhere in the
                                // file are left alone. If the field is absent, replace throws
                                // std::out_of_range and the test fails instead of replaying an
                                // unedited file.
                                const std::string ours = "\"build\":\"" + std::string(BuildVersion()) + "\"";
                                return std::string(g).replace(g.find(ours), ours.size(), "\"build\":\"1.0-elsewhere\"");
                            },
                            "it was recorded by build '1.0-elsewhere'"},
                    Refused{"CutOff", [](const std::string& g) { return g.substr(0, g.size() / 2); }, "it is cut off after"}),
    [](const testing::TestParamInfo<Refused>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace zemba
