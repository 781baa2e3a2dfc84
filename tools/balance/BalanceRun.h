// The balance lab's run: every battle of every level as its own headless game process, a few at
// once, each in a fresh data folder that selects its level, then the table from their reports.
//
// A battle runs as
//   GAME --headless --scene ARENA --autopilot --fixed-dt 0.0166667 --seed S --workers W
//        --data-dir FOLDER/data --report FOLDER/report.json
// started without a shell (an argument vector, so nothing in a path or a level reaches a command
// interpreter), in a process group of its own so a battle that hangs is stopped with everything it
// started. Its output goes to FOLDER/game.log. W shares the machine's threads among the battles running
// at once. A battle that cannot start, exits with an error, is killed, runs past the timeout or leaves
// no usable report is a failed battle: counted in its level's row and named with its reason, and its
// folder is kept for a look. The folders of battles that played are removed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/balance/BalanceOptions.h"
#include "tools/balance/BalanceStats.h"

namespace zemba::balance {

struct BattleCommand {
    std::string game;
    int arena = 0;
    std::uint32_t seed = 0;
    int workers = 1;
    std::string dataDir;
    std::string report;
};
std::vector<std::string> BattleArguments(const BattleCommand& command);

// Exit codes of the tool.
constexpr int EXIT_ALL_PLAYED = 0;
constexpr int EXIT_SOME_FAILED = 1;  // the table is written; it names the failed battles
constexpr int EXIT_BAD_USE = 2;
constexpr int EXIT_INTERRUPTED = 130;

// Runs the battles, writes DIR/balance.csv, balance.md and balance.svg, and returns an exit code.
int RunBalance(const BalanceOptions& options);

}  // namespace zemba::balance
