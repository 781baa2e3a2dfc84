// The game binary started in each arena with --autopilot, as a script starts it: a short level handed
// over through the data folder (one weak opponent) is fought from the countdown to the results and
// the run ends by itself with exit 0; the report's battle section says how; one seed gives one state
// hash on two runs and on one worker; and a recorded autopilot battle replays to that hash headless
// and offscreen.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/storage/File.h"
#include "game/battle/ArenaInitializer.h"
#include "game/battle/LevelDatabaseSO.h"
#include "game/scenes/ArenaScene.h"
#include "tests/app/RunZemba.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

constexpr int FRAME_CAP = 7200;  // 120 s at 60 frames a second: a battle of one weak foe that lasts longer is a fault
constexpr float BATTLE_BOUND = 90.0f;

// The arena's first catalogue level with its first opponent only, and that one weak.
ArenaConfig ShortLevel(const ArenaSceneEntry& arena) {
    const LevelDatabaseSO& levels = LevelDatabaseSO::Shared();
    ArenaConfig config;
    for (const LevelData& level : levels.levelData)
        if (level.mapBuildIndex == arena.buildIndex) {
            config.levelData = level;
            break;
        }
    EXPECT_EQ(config.levelData.mapBuildIndex, arena.buildIndex) << arena.name << " has no level in the catalogue";
    if (!config.levelData.opponents.empty()) config.levelData.opponents.resize(1);
    for (OpponentConfig& foe : config.levelData.opponents) foe.carConfig.health = 30.0f;
    config.playerCarConfig.turretDamage = 6.0f;
    config.playerCarConfig.speed = 760.0f;
    config.playerCarConfig.handling = 35.0f;
    return config;
}

class ArenaRun : public testing::Test {
protected:
    // A data folder holding the hand-off.
    std::string DataFolder(const ArenaConfig& handoff) {
        const std::filesystem::path data = folder / ("data" + std::to_string(++folders));
        std::filesystem::create_directories(data);
        test::ScopedDataDir scoped(data);
        EXPECT_TRUE(ArenaInitializer::SerializeArenaConfig(handoff));
        return data.string();
    }
    // One run with its report, or null when it failed; safe to call from several threads at once.
    struct Run {
        test::Outcome out;
        nlohmann::json report;
    };
    static Run Play(std::vector<std::string> args, const std::string& data, const std::string& report, const std::string& environment = "") {
        args.insert(args.end(), {"--data-dir", data, "--report", report});
        Run run;
        run.out = test::RunZemba(args, environment);
        const std::optional<std::string> text = File::ReadAllText(report);
        run.report = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
        return run;
    }
    std::string Report() { return (folder / ("report" + std::to_string(++reports) + ".json")).string(); }

    test::TempFolder folder;
    int folders = 0, reports = 0;
};

std::vector<std::string> Battle(const std::string& arena, int seed, std::vector<std::string> more = {}) {
    std::vector<std::string> args{"--headless", "--scene", arena, "--autopilot", "--frames", std::to_string(FRAME_CAP),
                                  "--fixed-dt", "0.0166667", "--seed", std::to_string(seed)};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST_F(ArenaRun, EachArenaIsFoughtToTheResultsAndOneSeedGivesOneHashOnAnyWorkerCount) {
    for (const ArenaSceneEntry& arena : ARENA_SCENES) {
        SCOPED_TRACE(arena.name);
        const ArenaConfig handoff = ShortLevel(arena);
        // Three runs side by side, each in a data folder of its own holding the same hand-off.
        std::vector<std::future<Run>> runs;
        for (const std::vector<std::string>& more : {std::vector<std::string>{}, {}, {"--workers", "1"}})
            runs.push_back(std::async(std::launch::async, Play, Battle(arena.name, 4, more), DataFolder(handoff), Report(), ""));
        std::vector<Run> done;
        for (std::future<Run>& r : runs) done.push_back(r.get());
        for (const Run& r : done) {
            ASSERT_EQ(r.out.exitCode, 0) << r.out.stderrText;
            ASSERT_TRUE(r.report.is_object()) << r.out.stderrText;
        }
        const nlohmann::json& report = done[0].report;
        const nlohmann::json& battle = report["battle"];
        ASSERT_TRUE(battle.is_object()) << report.dump();
        EXPECT_EQ(battle["arena"], arena.name);
        EXPECT_EQ(battle["level"], handoff.levelData.levelName) << "the handed-over level";
        EXPECT_TRUE(battle["outcome"] == "won" || battle["outcome"] == "lost") << battle.dump();
        EXPECT_GT(battle["duration"].get<double>(), 0.0);
        EXPECT_LE(battle["duration"].get<double>(), BATTLE_BOUND);
        EXPECT_TRUE(battle["payout"].is_number_integer()) << battle.dump();
        ASSERT_EQ(battle["cars"].size(), 2u) << "the player and the one foe";
        EXPECT_EQ(battle["stateHash"], report["stateHash"]);
        EXPECT_LT(report["frames"].get<int>(), FRAME_CAP) << "the run ended by itself at the results";
        const nlohmann::json scenes = report["scenes"];
        ASSERT_EQ(scenes.size(), 1u) << "no garage after the results: " << scenes.dump();
        EXPECT_EQ(scenes[0]["name"], arena.name);

        EXPECT_EQ(done[1].report["stateHash"], report["stateHash"]) << "two runs of one seed";
        EXPECT_EQ(done[1].report["frames"], report["frames"]);
        EXPECT_EQ(done[2].report["simulation"]["workers"], 1);
        EXPECT_EQ(done[2].report["stateHash"], report["stateHash"]) << "one worker and " << report["simulation"]["workers"];
        EXPECT_EQ(done[2].report["battle"]["outcome"], battle["outcome"]);
    }
}

TEST_F(ArenaRun, ARecordedAutopilotBattleReplaysToItsHashHeadlessAndOffscreen) {
    const ArenaSceneEntry& arena = ARENA_SCENES[0];
    const ArenaConfig handoff = ShortLevel(arena);
    const std::string recording = (folder / "battle.zrp").string();
    const Run recorded = Play(Battle(arena.name, 6, {"--record", recording}), DataFolder(handoff), Report());
    ASSERT_EQ(recorded.out.exitCode, 0) << recorded.out.stderrText;
    ASSERT_TRUE(recorded.report["battle"]["outcome"].is_string()) << recorded.report.dump();

    std::future<Run> headless = std::async(std::launch::async, Play, std::vector<std::string>{"--headless", "--replay", recording},
                                           DataFolder(handoff), Report(), "");
    const Run drawn = Play({"--replay", recording}, DataFolder(handoff), Report(), "SDL_VIDEODRIVER=offscreen");
    const Run played = headless.get();
    ASSERT_EQ(played.out.exitCode, 0) << played.out.stderrText;
    EXPECT_EQ(played.report["replay"]["matches"], true) << played.report["replay"].dump();
    EXPECT_EQ(played.report["stateHash"], recorded.report["stateHash"]);
    EXPECT_EQ(played.report["battle"]["outcome"], recorded.report["battle"]["outcome"]);
    EXPECT_EQ(played.report["battle"]["duration"], recorded.report["battle"]["duration"]);

    if (drawn.out.stderrText.find("running headless") != std::string::npos)
        GTEST_SKIP() << "no GL context on this machine: " << drawn.out.stderrText;
    ASSERT_EQ(drawn.out.exitCode, 0) << drawn.out.stderrText;
    EXPECT_EQ(drawn.report["performance"]["platform"], "offscreen");
    EXPECT_EQ(drawn.report["stateHash"], recorded.report["stateHash"]);
    EXPECT_EQ(drawn.report["replay"]["matches"], true);
}

}  // namespace
}  // namespace zemba
