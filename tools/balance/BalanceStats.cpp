/*
 * Turns one parsed game report into a battle record, then folds the records of a level into one
 * row of figures. ReadBattleReport checks the required fields before it writes any outcome, so a
 * rejected report leaves the record Failed with a reason. Summarize picks out one level's records,
 * counts the failed ones apart and uses Quantile for the durations. NaN stands for a figure that
 * has no data, and readers of LevelSummary have to test for it before printing.
 */
#include "tools/balance/BalanceStats.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zemba::balance {
namespace {

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// Returns false so that a check can reject and leave in one statement, `return Fail(...)`.
bool Fail(BattleRecord& record, std::string why) {
    record.status = BattleStatus::Failed;
    record.failure = std::move(why);
    return false;
}

bool IsFiniteNumber(const nlohmann::json& value) { return value.is_number() && std::isfinite(value.get<double>()); }

// An integer 3 becomes "turret 3". Any other kind of value gives an empty name, which makes the
// caller skip the car.
std::string TurretName(const nlohmann::json& type) {
    if (type.is_string()) return type.get<std::string>();
    if (type.is_number_integer()) return "turret " + std::to_string(type.get<long long>());
    return {};
}

}  // namespace

bool ReadBattleReport(const nlohmann::json& report, BattleRecord& record) {
    if (!report.is_object()) return Fail(record, "the report is not a JSON object");
    // Counted before the checks that can reject the report, so a failed battle still carries its
    // error count into battlesWithErrors.
    if (const auto errors = report.find("errors"); errors != report.end() && errors->is_array())
        record.errorLines = static_cast<int>(errors->size());
    const auto found = report.find("battle");
    if (found == report.end() || !found->is_object()) return Fail(record, "the report has no battle section");
    const nlohmann::json& battle = *found;

    const auto told = battle.find("outcome");
    const std::string outcome = told != battle.end() && told->is_string() ? told->get<std::string>() : "";
    if (outcome != "won" && outcome != "lost") return Fail(record, "the battle's outcome is not \"won\" or \"lost\"");
    // `battle` is const, and operator[] on a const json object needs the key to exist, so
    // contains() has to come first here and below.
    if (!battle.contains("duration") || !IsFiniteNumber(battle["duration"]) || battle["duration"].get<double>() < 0.0)
        return Fail(record, "the battle's duration is not a number of seconds");
    if (!battle.contains("payout") || !battle["payout"].is_number_integer())
        return Fail(record, "the battle's payout is not a whole number");

    record.status = outcome == "won" ? BattleStatus::Won : BattleStatus::Lost;
    record.failure.clear();
    record.duration = battle["duration"].get<double>();
    record.payout = battle["payout"].get<int>();
    if (battle.contains("playerDamage") && IsFiniteNumber(battle["playerDamage"])) record.playerDamage = battle["playerDamage"].get<double>();
    if (battle.contains("playerWrecks") && battle["playerWrecks"].is_number_integer()) record.playerWrecks = battle["playerWrecks"].get<int>();
    if (battle.contains("respawns") && battle["respawns"].is_number_integer()) record.respawns = battle["respawns"].get<int>();
    if (const auto cars = battle.find("cars"); cars != battle.end() && cars->is_array()) {
        for (const nlohmann::json& car : *cars) {
            if (!car.is_object() || !car.contains("turretType") || !car.contains("damageDealt")) continue;
            const std::string turret = TurretName(car["turretType"]);
            if (turret.empty() || !IsFiniteNumber(car["damageDealt"])) continue;
            // Cars with the same turret add up: two cars with 120 and 80 leave 200 under one name.
            record.damageByTurret[turret] += car["damageDealt"].get<double>();
        }
    }
    return true;
}

// Takes a copy because it sorts; the caller's order stays as it was. For {10, 20, 30, 40} and q =
// 0.9 the rank is 2.7, so the result lies 0.7 of the way from 30 to 40, which is 37.
double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return NOT_A_NUMBER;
    std::sort(values.begin(), values.end());
    const double rank = std::clamp(q, 0.0, 1.0) * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(rank));
    // At q = 1 `below` is already the last index; the min keeps `above` inside the vector.
    const std::size_t above = std::min(below + 1, values.size() - 1);
    const double t = rank - static_cast<double>(below);
    return values[below] + (values[above] - values[below]) * t;
}

LevelSummary Summarize(int level, const std::string& name, int arena, const std::vector<BattleRecord>& records) {
    LevelSummary s;
    s.level = level;
    s.name = name;
    s.arena = arena;
    std::vector<double> durations;
    double payoutSum = 0.0;
    double respawnSum = 0.0;
    int respawnsTold = 0;
    for (const BattleRecord& r : records) {
        if (r.level != level) continue;
        ++s.battles;
        if (r.errorLines > 0) ++s.battlesWithErrors;
        if (r.status == BattleStatus::Failed) {
            ++s.failed;
            continue;
        }
        (r.status == BattleStatus::Won ? s.won : s.lost) += 1;
        durations.push_back(r.duration);
        payoutSum += r.payout;
        // The first finished battle sets both bounds, otherwise the initial 0 would stay as the
        // minimum. This relies on the push_back just above.
        s.payoutMin = durations.size() == 1 ? r.payout : std::min(s.payoutMin, r.payout);
        s.payoutMax = durations.size() == 1 ? r.payout : std::max(s.payoutMax, r.payout);
        // Averaged over the battles that told it: 1 and 2 from two of three battles give 1.5, not
        // 1.
        if (r.respawns) {
            respawnSum += *r.respawns;
            ++respawnsTold;
        }
        for (const auto& [turret, damage] : r.damageByTurret) s.damageByTurret[turret] += damage;
    }
    const double finished = static_cast<double>(durations.size());
    if (durations.empty()) {
        s.winRate = s.payoutMean = NOT_A_NUMBER;
    } else {
        s.winRate = s.won / finished;
        s.payoutMean = payoutSum / finished;
    }
    s.durationMedian = Quantile(durations, 0.5);
    s.durationP90 = Quantile(durations, 0.9);
    s.respawnsMean = respawnsTold > 0 ? respawnSum / respawnsTold : NOT_A_NUMBER;
    // With no finished battle the map is empty, so nothing is divided by zero. A battle without
    // the turret still counts: 500 in one of four battles gives 125.
    for (auto& [turret, damage] : s.damageByTurret) damage /= finished;
    return s;
}

}  // namespace zemba::balance
