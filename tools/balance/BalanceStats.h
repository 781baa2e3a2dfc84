// One battle's outcome as its run report tells it, and a level's figures over its battles.
//
// What a report must hold for the battle to count (otherwise it is a failed battle, with the reason):
// a "battle" object with "outcome" ("won" or "lost"), "duration" (simulated seconds) and "payout".
// "playerDamage" and "playerWrecks" are read when present. Two figures are read when the game reports
// them: "respawns" (the respawns the player used) and, for each entry of "cars", "turretType" with
// "damageDealt" (the damage that car's hits did); a level whose reports lack them shows no figure for
// them rather than a zero. The run's "errors" list is counted, not fatal: the battle still played.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zemba::balance {

enum class BattleStatus { Won, Lost, Failed };

struct BattleRecord {
    int level = 0;   // 1-based
    int battle = 0;  // 0-based within its level
    std::uint32_t seed = 0;
    BattleStatus status = BattleStatus::Failed;
    std::string failure;  // why it failed; empty otherwise
    double duration = 0.0;  // simulated seconds
    int payout = 0;
    double playerDamage = 0.0;
    int playerWrecks = 0;
    std::optional<int> respawns;
    std::map<std::string, double> damageByTurret;  // turret type -> damage its cars dealt
    int errorLines = 0;
};

// Fills the outcome fields of `record` from a parsed run report; false (with `record.failure` said
// and the status Failed) when the report does not tell a finished battle.
bool ReadBattleReport(const nlohmann::json& report, BattleRecord& record);

// The q-quantile (0..1) of `values`, interpolated linearly between the two nearest ranks (so the
// median of {1, 2, 3, 4} is 2.5); NaN for no values.
double Quantile(std::vector<double> values, double q);

struct LevelSummary {
    int level = 0;
    std::string name;
    int arena = 0;  // build index of the arena scene
    int battles = 0;
    int won = 0;
    int lost = 0;
    int failed = 0;
    // The rest are over the battles that finished (won or lost); NaN when none did.
    double winRate = 0.0;
    double durationMedian = 0.0;
    double durationP90 = 0.0;
    double payoutMean = 0.0;
    int payoutMin = 0;
    int payoutMax = 0;
    double respawnsMean = 0.0;  // NaN when no report told its respawns
    std::map<std::string, double> damageByTurret;  // mean per finished battle
    int battlesWithErrors = 0;
};

LevelSummary Summarize(int level, const std::string& name, int arena, const std::vector<BattleRecord>& records);

}  // namespace zemba::balance
