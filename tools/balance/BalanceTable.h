// The balance table in three forms: CSV for a spreadsheet, Markdown for bench/results/, and an SVG
// chart of win rate (bars) and duration (median and 90th percentile lines) by level. Each writer
// returns the whole text; figures that do not exist (no battle finished, no report told the respawns)
// are empty cells in the CSV and "–" in the Markdown, never a zero.
#pragma once

#include <string>
#include <vector>

#include "tools/balance/BalanceStats.h"

namespace zemba::balance {

std::string BalanceCsv(const std::vector<LevelSummary>& levels);
// `howMade` is the note under the title (the command line that made it); `failures` are listed by
// level, battle and seed with their reasons.
std::string BalanceMarkdown(const std::vector<LevelSummary>& levels, const std::vector<BattleRecord>& failures,
                            const std::string& howMade);
std::string BalanceSvg(const std::vector<LevelSummary>& levels);

// One battle's line in a failure list: "level 3, battle 17 (seed 17): timed out after 300 s".
std::string DescribeFailure(const BattleRecord& record);

}  // namespace zemba::balance
