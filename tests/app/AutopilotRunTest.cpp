// The game binary with --autopilot in the duel test: the whole fight runs headless from a seed to the
// last car standing and the run ends by itself; every car takes hits; one seed gives one winner, one
// frame count and one hash; and a recording of the autopilot's run replays to its state hash, the
// recorded fingers driving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/storage/File.h"
#include "tests/app/RunZemba.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

constexpr int FRAME_BOUND = 9000;        // 150 s at 60 frames a second: a fight that lasts longer is a fault
constexpr double SECONDS_BOUND = 120.0;  // of game time to the decision

class AutopilotRun : public testing::Test {
protected:
    nlohmann::json Run(std::vector<std::string> args) {
        const std::string report = (folder / ("report" + std::to_string(++runs) + ".json")).string();
        args.insert(args.end(), {"--headless", "--data-dir", (folder / ("data" + std::to_string(runs))).string(), "--report", report});
        const test::Outcome out = test::RunZemba(args);
        EXPECT_EQ(out.exitCode, 0) << out.stderrText;
        const std::optional<std::string> text = File::ReadAllText(report);
        return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    }
    static std::vector<std::string> Duel(int seed, std::vector<std::string> more = {}) {
        std::vector<std::string> args{"--scene", "duel-test", "--autopilot", "--frames", std::to_string(FRAME_BOUND),
                                      "--fixed-dt", "0.0166667", "--seed", std::to_string(seed)};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    test::TempFolder folder;
    int runs = 0;
};

TEST_F(AutopilotRun, TheDuelIsFoughtToTheLastCarWithinTheBoundAndOneSeedGivesOneOutcome) {
    const nlohmann::json first = Run(Duel(5));
    const nlohmann::json again = Run(Duel(5));
    ASSERT_TRUE(first.is_object() && again.is_object());
    const nlohmann::json& duel = first["duel"];
    ASSERT_TRUE(duel["decided"].get<bool>()) << duel.dump();
    EXPECT_FALSE(duel["winner"].get<std::string>().empty()) << duel.dump();
    EXPECT_LE(duel["seconds"].get<double>(), SECONDS_BOUND);
    EXPECT_LT(first["simulation"]["simulatedSeconds"].get<double>(), FRAME_BOUND / 60.0 - 1.0) << "the run ended by itself";
    ASSERT_EQ(duel["cars"].size(), 3u);
    for (const nlohmann::json& car : duel["cars"]) EXPECT_GT(car["hitsTaken"].get<int>(), 0) << car.dump();

    EXPECT_EQ(again["duel"]["winner"], duel["winner"]);
    EXPECT_EQ(again["duel"]["frames"], duel["frames"]);
    EXPECT_EQ(again["stateHash"], first["stateHash"]);
}

TEST_F(AutopilotRun, ARecordedAutopilotFightReplaysToItsStateHash) {
    const std::string recording = (folder / "duel.zrp").string();
    const nlohmann::json recorded = Run(Duel(8, {"--record", recording}));
    ASSERT_TRUE(recorded.is_object());
    ASSERT_TRUE(recorded["duel"]["decided"].get<bool>());
    const nlohmann::json replayed = Run({"--replay", recording});
    ASSERT_TRUE(replayed.is_object());
    EXPECT_EQ(replayed["replay"]["matches"], true) << replayed["replay"].dump();
    EXPECT_EQ(replayed["stateHash"], recorded["stateHash"]);
    EXPECT_EQ(replayed["duel"]["winner"], recorded["duel"]["winner"]);
    EXPECT_EQ(replayed["duel"]["frames"], recorded["duel"]["frames"]);
}

}  // namespace
}  // namespace zemba
