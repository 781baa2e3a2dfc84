// Whole runs of the balance lab against the stand-in game (tests/tools/FakeBattle.cpp), which plays
// a battle, crashes, hangs or leaves out the battle by its seed's last digit: every battle is counted,
// the failed ones named, and the figures come from the levels the hand-offs selected.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/storage/File.h"
#include "game/battle/LevelDatabaseSO.h"
#include "tests/app/RunZemba.h"
#include "tools/balance/BalanceRun.h"

namespace zemba::balance {
namespace {

namespace fs = std::filesystem;

// The file the folder name below makes when it reaches a shell (in the working folder).
constexpr const char* INJECTED = "injected";

class BalanceRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The battles' scratch folders go under a temporary folder whose name a shell would split and run.
        root = fs::temp_directory_path() / ("zemba balance $(touch " + std::string(INJECTED) + "); 'x' " + std::to_string(::getpid()));
        fs::remove_all(root);
        scratchParent = root / "tmp; echo";
        fs::create_directories(scratchParent);
        fs::remove(INJECTED);  // what a broken build left in the working folder
    }
    void TearDown() override { fs::remove_all(root); }

    test::Outcome Balance(const std::vector<std::string>& args) {
        return test::RunZemba(args, "TMPDIR=" + test::Quoted(scratchParent.string()), ZEMBA_BALANCE_BINARY);
    }

    // balance.csv as rows of cells by column name (no cell of these levels holds a comma).
    std::vector<std::map<std::string, std::string>> Csv() const {
        std::ifstream in(root / "out" / "balance.csv");
        std::vector<std::vector<std::string>> rows;
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> cells;
            std::stringstream s(line);
            for (std::string cell; std::getline(s, cell, ',');) cells.push_back(cell);
            if (!line.empty() && line.back() == ',') cells.emplace_back();
            rows.push_back(cells);
        }
        std::vector<std::map<std::string, std::string>> out;
        for (std::size_t r = 1; r < rows.size(); ++r) {
            std::map<std::string, std::string> row;
            for (std::size_t c = 0; c < rows[0].size() && c < rows[r].size(); ++c) row[rows[0][c]] = rows[r][c];
            out.push_back(row);
        }
        return out;
    }

    fs::path root;
    fs::path scratchParent;
};

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

TEST_F(BalanceRunTest, EveryBattleIsCountedAndTheFailedOnesAreNamed) {
    // Ten battles per level, seeds 0 to 9: 7 crashes, 8 hangs past the timeout, 9 reports no battle.
    const test::Outcome run = Balance({"--levels", "1-2", "--battles", "10", "--jobs", "6", "--seed", "0", "--timeout", "2",
                                       "--game", ZEMBA_FAKE_BATTLE_BINARY, "--out", (root / "out").string()});
    EXPECT_EQ(run.exitCode, EXIT_SOME_FAILED) << run.stderrText;
    for (int level : {1, 2}) {
        const std::string at = "level " + std::to_string(level) + ", battle ";
        EXPECT_NE(run.stderrText.find(at + "8 (seed 7): exited with code 3: zemba: fake crash"), std::string::npos) << run.stderrText;
        EXPECT_NE(run.stderrText.find(at + "9 (seed 8): timed out after 2 s"), std::string::npos) << run.stderrText;
        EXPECT_NE(run.stderrText.find(at + "10 (seed 9): the report has no battle section"), std::string::npos) << run.stderrText;
    }
    EXPECT_NE(run.stderrText.find("level 2/2, battle 10/10, 6 failed"), std::string::npos) << run.stderrText;

    const LevelDatabaseSO catalogue = LevelDatabaseSO::Load();
    const std::vector<std::map<std::string, std::string>> rows = Csv();
    ASSERT_EQ(rows.size(), 2u);
    for (int level : {1, 2}) {
        const auto& row = rows[static_cast<std::size_t>(level - 1)];
        const LevelData& data = catalogue.levelData[static_cast<std::size_t>(level - 1)];
        SCOPED_TRACE("level " + std::to_string(level));
        EXPECT_EQ(row.at("level"), std::to_string(level));
        EXPECT_EQ(row.at("name"), data.levelName);
        EXPECT_EQ(row.at("arena"), std::to_string(data.mapBuildIndex));
        // Seeds 0 to 6 played: won unless the seed divides by 3, lasting 60 + 10 * seed + level seconds.
        EXPECT_EQ(row.at("battles"), "10");
        EXPECT_EQ(row.at("won"), "4");
        EXPECT_EQ(row.at("lost"), "3");
        EXPECT_EQ(row.at("failed"), "3");
        EXPECT_EQ(row.at("winRate"), "0.571");
        EXPECT_EQ(row.at("durationMedian"), Fixed(90 + level, 1));
        EXPECT_EQ(row.at("durationP90"), Fixed(114 + level, 1));
        // The fake pays the bottom of the range of the level it found in its data folder.
        const int win = data.winPayout.limits.x, loss = data.losePayout.limits.x;
        EXPECT_EQ(row.at("payoutMean"), Fixed((4.0 * win + 3.0 * loss) / 7.0, 1));
        EXPECT_EQ(row.at("payoutMin"), std::to_string(loss));
        EXPECT_EQ(row.at("payoutMax"), std::to_string(win));
        EXPECT_EQ(row.at("respawnsMean"), Fixed(3.0 / 7.0, 2));
        EXPECT_EQ(row.at("battlesWithErrors"), "1");
        std::map<std::string, double> damage{{"MachineGun", 30.0}};  // the new player's turret
        for (const OpponentConfig& o : data.opponents) damage[std::string(PartTypeName(o.carConfig.turretType))] += 5.0;
        for (const auto& [turret, dealt] : damage) EXPECT_EQ(row.at("damage " + turret), Fixed(dealt, 1)) << turret;
    }

    const std::optional<std::string> md = File::ReadAllText(root / "out" / "balance.md");
    ASSERT_TRUE(md);
    EXPECT_NE(md->find("- level 2, battle 9 (seed 8): timed out after 2 s\n"), std::string::npos) << *md;
    EXPECT_NE(md->find("Made with `build/tools/balance/zemba_balance --levels 1-2 --battles 10 --seed 0`"), std::string::npos) << *md;
    const std::optional<std::string> svg = File::ReadAllText(root / "out" / "balance.svg");
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg->rfind("<svg", 0), 0u);

    // Only the failed battles' folders stay, each with the game's output; nothing ran through a shell.
    std::vector<std::string> kept;
    for (const auto& scratch : fs::directory_iterator(scratchParent))
        for (const auto& battle : fs::directory_iterator(scratch.path())) {
            kept.push_back(battle.path().filename().string());
            EXPECT_TRUE(fs::exists(battle.path() / "game.log"));
        }
    std::sort(kept.begin(), kept.end());
    const std::vector<std::string> failed{"level1-battle10", "level1-battle8", "level1-battle9",
                                          "level2-battle10", "level2-battle8", "level2-battle9"};
    EXPECT_EQ(kept, failed);
    EXPECT_FALSE(fs::exists(INJECTED));
    EXPECT_FALSE(fs::exists(scratchParent / INJECTED));
}

TEST_F(BalanceRunTest, ARunThatAllPlaysLeavesNothingBehind) {
    const test::Outcome run = Balance({"--levels", "3", "--battles", "4", "--seed", "10", "--game", ZEMBA_FAKE_BATTLE_BINARY,
                                       "--out", (root / "out").string()});
    EXPECT_EQ(run.exitCode, EXIT_ALL_PLAYED) << run.stderrText;
    ASSERT_EQ(Csv().size(), 1u);
    EXPECT_EQ(Csv()[0].at("failed"), "0");
    EXPECT_TRUE(fs::is_empty(scratchParent));
}

TEST_F(BalanceRunTest, RefusesARunItCannotMakeBeforeStartingABattle) {
    const int levels = static_cast<int>(LevelDatabaseSO::Load().levelData.size());
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--levels", "1-" + std::to_string(levels + 1), "--battles", "1", "--game", ZEMBA_FAKE_BATTLE_BINARY},
         "levels; --levels asks for up to level " + std::to_string(levels + 1)},
        {{"--levels", "1", "--battles", "1", "--game", (root / "no such game").string()}, "is not an executable file"},
        {{"--levels", "1", "--battles", "1", "--game", root.string()}, "is not an executable file"},
        {{"--levels", "1"}, "--battles is missing"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--out", (root / "out").string()});
        const test::Outcome run = Balance(args);
        EXPECT_EQ(run.exitCode, EXIT_BAD_USE) << run.stderrText;
        EXPECT_NE(run.stderrText.find(c.message), std::string::npos) << run.stderrText;
        EXPECT_FALSE(fs::exists(root / "out")) << "no table of a run that did not happen";
        EXPECT_TRUE(fs::is_empty(scratchParent));
    }
}

}  // namespace
}  // namespace zemba::balance
