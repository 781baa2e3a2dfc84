// The balance lab's pure parts: its command line, the statistics of a level's battles, the reading of
// a run report, and the three writers of the table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tools/balance/BalanceOptions.h"
#include "tools/balance/BalanceStats.h"
#include "tools/balance/BalanceTable.h"

namespace zemba::balance {
namespace {

// Feeds in-memory input to the steps of the balance lab and compares what comes out, without
// starting a game. The cases follow the data: words become options, a JSON report becomes a
// `BattleRecord`, `Summarize` turns records into a `LevelSummary`, and the writers turn summaries
// into CSV, Markdown and SVG. A figure that cannot be computed travels as NaN and a respawn count
// that was not reported as an empty optional, so neither is mistaken for zero. The writers must
// then show a gap or a dash in place of NaN.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Splits at single spaces: "--levels 5" gives two words. A trailing space adds nothing, but two
// spaces in a row would give an empty word, so the argument strings below use one.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t space = line.find(' ', at);
        // When no space is left, `space - at` is still larger than what remains, and `substr` cuts
        // it to the end of the line.
        out.push_back(line.substr(at, space - at));
        if (space == std::string::npos) break;
        at = space + 1;
    }
    return out;
}

TEST(BalanceOptions, ReadsTheRangeAndTheCounts) {
    const BalanceParse p = ParseBalanceArgs(Words("--levels 3-12 --battles 50 --jobs 4 --game g --out o --seed 7 --timeout 2.5"));
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.firstLevel, 3);
    EXPECT_EQ(p.options.lastLevel, 12);
    EXPECT_EQ(p.options.battles, 50);
    EXPECT_EQ(p.options.jobs, 4);
    EXPECT_EQ(p.options.game, "g");
    EXPECT_EQ(p.options.outDir, "o");
    EXPECT_EQ(p.options.seed, 7u);
    EXPECT_DOUBLE_EQ(p.options.timeoutSeconds, 2.5);

    // A single number sets both ends of the range, and the flags left out show their defaults.
    const BalanceParse one = ParseBalanceArgs(Words("--levels 5 --battles 1"));
    ASSERT_EQ(one.error, "");
    EXPECT_EQ(one.options.firstLevel, 5);
    EXPECT_EQ(one.options.lastLevel, 5);
    // Zero can only mean that the flag was not given, since `--jobs 0` is refused in the next
    // test.
    EXPECT_EQ(one.options.jobs, 0) << "left to the hardware";
    EXPECT_EQ(one.options.seed, 1u);
}

// A flag that follows another flag is not taken as its value, so `--battles --jobs 3` lacks a
// value, while `-3` is read as a value and refused as a count. The seed 4294967296 is 2^32, one
// past the largest allowed, and "nan" checks that the timeout test also refuses what compares as
// neither above nor below 0.
TEST(BalanceOptions, RefusesWhatIsNotARunWithAMessageNamingTheFlag) {
    const struct {
        std::string args;
        std::string error;
    } cases[] = {
        {"--battles 5", "--levels is missing"},
        {"--levels 1-2", "--battles is missing"},
        {"--levels 0-3 --battles 5", "--levels needs a range of levels from 1, such as 1-12 or 3, not '0-3'"},
        {"--levels 4-2 --battles 5", "not '4-2'"},
        {"--levels 1- --battles 5", "not '1-'"},
        {"--levels 1-2x --battles 5", "not '1-2x'"},
        {"--levels 1-2 --battles 0", "--battles needs a whole number of battles per level, 1 or more, not '0'"},
        {"--levels 1-2 --battles -3", "not '-3'"},
        {"--levels 1-2 --battles --jobs 3", "--battles needs a value"},
        {"--levels 1-2 --battles 5 --jobs 0", "--jobs needs a whole number of battles at once, 1 or more, not '0'"},
        {"--levels 1-2 --battles 5 --seed 4294967296", "--seed needs a whole number from 0 to 4294967295"},
        {"--levels 1-2 --battles 5 --timeout 0", "--timeout needs seconds above 0, not '0'"},
        {"--levels 1-2 --battles 5 --timeout nan", "--timeout needs seconds above 0, not 'nan'"},
        {"--levels 1-2 --battles 5 --out", "--out needs a value"},
        {"--levels 1-2 --battles 5 --frames 3", "unknown flag '--frames'"},
    };
    for (const auto& c : cases) {
        const BalanceParse p = ParseBalanceArgs(Words(c.args));
        // Searches for a part of the message, so a row can give just the piece that sets it apart.
        EXPECT_NE(p.error.find(c.error), std::string::npos) << c.args << " -> '" << p.error << "'";
    }
    // Built by hand because `Words` cannot produce an empty last word.
    EXPECT_EQ(ParseBalanceArgs({"--levels", "1", "--battles", "2", "--game", ""}).error, "--game needs the game binary, not ''");
}

// The position is q * (n - 1) in the sorted values, counted from 0. For {1, 2, 3, 4} and 0.9 it is
// 2.7, so the result is 3 + 0.7 * (4 - 3) = 3.7. For the seven values from 61 to 121 it is 5.4,
// giving 111 + 0.4 * 10 = 115.
TEST(BalanceStats, QuantilesInterpolateBetweenTheNearestRanks) {
    const struct {
        std::vector<double> values;
        double q;
        double expected;
    } cases[] = {
        {{5}, 0.5, 5},
        {{5}, 0.9, 5},
        {{1, 2, 3}, 0.5, 2},
        {{1, 2, 3, 4}, 0.5, 2.5},
        {{4, 1, 3, 2}, 0.5, 2.5},  // in any order
        {{1, 2, 3, 4}, 0.9, 3.7},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0.9, 9.1},
        {{10, 20}, 0.0, 10},
        {{10, 20}, 1.0, 20},
        {{61, 71, 81, 91, 101, 111, 121}, 0.9, 115},
    };
    for (const auto& c : cases) EXPECT_NEAR(Quantile(c.values, c.q), c.expected, 1e-9) << "q " << c.q << " of " << c.values.size();
    // No values give NaN and not 0, which would read as a real figure.
    EXPECT_TRUE(std::isnan(Quantile({}, 0.5)));
}

nlohmann::json Report(nlohmann::json battle) { return {{"warnings", nlohmann::json::array()}, {"errors", nlohmann::json::array()}, {"battle", battle}}; }

// The cars cover the awkward cases: two share a turret type, one has a number for its type, and
// one has no turret or damage at all.
nlohmann::json WonBattle() {
    return {{"level", 1},        {"arena", "Yard"},     {"outcome", "won"},    {"duration", 74.5}, {"payout", 42},
            {"playerDamage", 120.0}, {"playerWrecks", 2}, {"respawns", 1},
            {"cars", {{{"turretType", "MachineGun"}, {"damageDealt", 100.0}}, {{"turretType", "Sniper"}, {"damageDealt", 20.0}},
                      {{"turretType", "MachineGun"}, {"damageDealt", 5.0}}, {{"turretType", 3}, {"damageDealt", 1.0}}, {{"health", 3}}}},
            {"stateHash", "ab"}};
}

// Damage is summed by turret, so the two machine guns give 100 + 5 = 105. The numeric type 3
// becomes "turret 3", and the car without a turret adds no entry.
TEST(BalanceStats, ReadsAFinishedBattleFromItsReport) {
    BattleRecord r;
    ASSERT_TRUE(ReadBattleReport(Report(WonBattle()), r)) << r.failure;
    EXPECT_EQ(r.status, BattleStatus::Won);
    EXPECT_DOUBLE_EQ(r.duration, 74.5);
    EXPECT_EQ(r.payout, 42);
    EXPECT_DOUBLE_EQ(r.playerDamage, 120.0);
    EXPECT_EQ(r.playerWrecks, 2);
    EXPECT_EQ(r.respawns, 1);
    const std::map<std::string, double> damage{{"MachineGun", 105.0}, {"Sniper", 20.0}, {"turret 3", 1.0}};
    EXPECT_EQ(r.damageByTurret, damage);

    // The same battle with three changes: it is lost, the respawn count is missing and two error
    // lines are logged.
    nlohmann::json lost = WonBattle();
    lost["outcome"] = "lost";
    lost.erase("respawns");
    nlohmann::json report = Report(lost);
    report["errors"] = {"one", "two"};
    BattleRecord l;
    ASSERT_TRUE(ReadBattleReport(report, l));
    EXPECT_EQ(l.status, BattleStatus::Lost);
    EXPECT_FALSE(l.respawns.has_value()) << "not told is not zero";
    EXPECT_EQ(l.errorLines, 2) << "errors are counted, the battle still played";
}

// Each helper starts from a fresh valid battle and spoils one key, so a failure can only come from
// that key. A missing value and one of the wrong kind must give the same message.
TEST(BalanceStats, AReportThatDoesNotTellAFinishedBattleIsAFailure) {
    auto without = [](const char* key) {
        nlohmann::json b = WonBattle();
        b.erase(key);
        return Report(b);
    };
    auto with = [](const char* key, nlohmann::json value) {
        nlohmann::json b = WonBattle();
        b[key] = value;
        return Report(b);
    };
    const struct {
        nlohmann::json report;
        std::string failure;
    } cases[] = {
        {nlohmann::json::array(), "the report is not a JSON object"},
        {{{"warnings", nlohmann::json::array()}}, "the report has no battle section"},
        {{{"battle", "won"}}, "the report has no battle section"},
        {with("outcome", "draw"), "the battle's outcome is not \"won\" or \"lost\""},
        {without("outcome"), "the battle's outcome is not \"won\" or \"lost\""},
        {with("duration", "long"), "the battle's duration is not a number of seconds"},
        {with("duration", -1.0), "the battle's duration is not a number of seconds"},
        {without("duration"), "the battle's duration is not a number of seconds"},
        {without("payout"), "the battle's payout is not a whole number"},
        {with("payout", 4.5), "the battle's payout is not a whole number"},
    };
    for (const auto& c : cases) {
        BattleRecord r;
        EXPECT_FALSE(ReadBattleReport(c.report, r)) << c.report.dump();
        // Refusing the report must also mark the record as failed and keep the reason, since the
        // failed battles are listed with it later.
        EXPECT_EQ(r.status, BattleStatus::Failed);
        EXPECT_EQ(r.failure, c.failure) << c.report.dump();
    }
}

// A failed battle gets a reason, and leaving out `respawns` means that the report did not tell it.
BattleRecord Battle(int level, BattleStatus status, double duration, int payout, std::optional<int> respawns = std::nullopt) {
    BattleRecord r;
    r.level = level;
    r.status = status;
    r.duration = duration;
    r.payout = payout;
    r.respawns = respawns;
    if (status == BattleStatus::Failed) r.failure = "exited with code 3";
    return r;
}

// Four of level 2's five battles finished, lasting 60, 80, 90 and 100. The median is 85, and the
// 90th percentile sits at position 2.7, so 90 + 0.7 * 10 = 97. Three wins in four give 0.75, and
// the mean payout is 140 / 4 = 35.
TEST(BalanceStats, ALevelsFiguresAreOverItsFinishedBattles) {
    std::vector<BattleRecord> battles = {
        Battle(2, BattleStatus::Won, 60, 40, 0),  Battle(2, BattleStatus::Lost, 100, 10, 1), Battle(2, BattleStatus::Won, 80, 44),
        Battle(2, BattleStatus::Failed, 0, 0),    Battle(2, BattleStatus::Won, 90, 46, 1),
        Battle(3, BattleStatus::Won, 999, 999, 5),  // another level's
    };
    battles[0].damageByTurret = {{"MachineGun", 30}};
    battles[1].damageByTurret = {{"MachineGun", 10}, {"Sniper", 8}};
    battles[3].damageByTurret = {{"Sniper", 1000}};  // a failed battle's figures never count
    // Two error lines in one battle still count as one battle with errors.
    battles[4].errorLines = 2;
    const LevelSummary s = Summarize(2, "Two", 3, battles);
    EXPECT_EQ(s.level, 2);
    EXPECT_EQ(s.name, "Two");
    EXPECT_EQ(s.arena, 3);
    EXPECT_EQ(s.battles, 5);
    EXPECT_EQ(s.won, 3);
    EXPECT_EQ(s.lost, 1);
    EXPECT_EQ(s.failed, 1);
    EXPECT_DOUBLE_EQ(s.winRate, 0.75);
    EXPECT_DOUBLE_EQ(s.durationMedian, 85);
    EXPECT_DOUBLE_EQ(s.durationP90, 97);
    EXPECT_DOUBLE_EQ(s.payoutMean, 35);
    EXPECT_EQ(s.payoutMin, 10);
    EXPECT_EQ(s.payoutMax, 46);
    EXPECT_DOUBLE_EQ(s.respawnsMean, 2.0 / 3.0) << "over the battles that told it";
    EXPECT_EQ(s.battlesWithErrors, 1);
    // Damage is averaged over the four finished battles, including those that name no such turret:
    // (30 + 10) / 4 = 10 and 8 / 4 = 2.
    const std::map<std::string, double> damage{{"MachineGun", 10}, {"Sniper", 2}};
    EXPECT_EQ(s.damageByTurret, damage);
}

// With nothing finished there is nothing to divide by, so the rates and means must be NaN. The
// failed count is still kept.
TEST(BalanceStats, ALevelWithoutAFinishedBattleHasNoFigures) {
    const LevelSummary s = Summarize(1, "One", 2, {Battle(1, BattleStatus::Failed, 0, 0), Battle(1, BattleStatus::Failed, 0, 0)});
    EXPECT_EQ(s.failed, 2);
    for (double figure : {s.winRate, s.durationMedian, s.durationP90, s.payoutMean, s.respawnsMean})
        EXPECT_TRUE(std::isnan(figure)) << figure;
    EXPECT_TRUE(s.damageByTurret.empty());
}

// A level with figures, a level without any, and names that a careless writer breaks its format with.
std::vector<LevelSummary> Table() {
    LevelSummary a;
    a.level = 1;
    // Comma and quotes test the CSV field, the bar tests the Markdown column, and the quotes also
    // test the chart's escaping.
    a.name = "Two's a \"Crowd\", | or more";
    a.arena = 2;
    a.battles = 4;
    a.won = 3;
    a.lost = 1;
    a.winRate = 0.75;
    a.durationMedian = 85;
    // Exactly halfway between two printed values, like the damage of 12.25 below. The expected
    // texts are 97.2 and 12.2, so a writer that rounds halves up would fail.
    a.durationP90 = 97.25;
    a.payoutMean = 35.5;
    a.payoutMin = 10;
    a.payoutMax = 46;
    a.respawnsMean = 0.5;
    a.damageByTurret = {{"MachineGun", 12.25}};
    LevelSummary b;
    b.level = 2;
    // The ampersand and angle brackets are markup in SVG but need no change in the CSV.
    b.name = "Rocks & <Ruin>";
    b.arena = 4;
    b.battles = 2;
    b.failed = 2;
    // The payout minimum and maximum are left at their defaults, and the writers must still show
    // them as missing.
    b.winRate = b.durationMedian = b.durationP90 = b.payoutMean = b.respawnsMean = NaN;
    // This level has no machine gun entry, yet its row must still fill the column that the first
    // level brings in.
    b.damageByTurret = {};
    return {a, b};
}

// Keeps empty lines but drops text after the last newline, so a CSV whose last row is not ended
// comes out one line short.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) out.push_back(text.substr(at, nl - at));
    return out;
}

TEST(BalanceTable, TheCsvKeepsEveryNameInOneFieldAndLeavesMissingFiguresEmpty) {
    const std::vector<std::string> lines = Lines(BalanceCsv(Table()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "level,name,arena,battles,won,lost,failed,winRate,durationMedian,durationP90,payoutMean,payoutMin,payoutMax,"
              "respawnsMean,battlesWithErrors,damage MachineGun");
    // The name holds a comma and quotes, so it is quoted as a whole and its inner quotes are
    // doubled. The second name has neither and stays bare.
    EXPECT_EQ(lines[1], "1,\"Two's a \"\"Crowd\"\", | or more\",2,4,3,1,0,0.750,85.0,97.2,35.5,10,46,0.50,0,12.2");
    // Seven figures in a row are empty, from the win rate to the respawns, then comes a real 0 for
    // battles with errors and an empty damage field.
    EXPECT_EQ(lines[2], "2,Rocks & <Ruin>,4,2,0,0,2,,,,,,,,0,");
}

TEST(BalanceTable, TheMarkdownTableKeepsItsColumnsAndNamesTheFailedBattles) {
    BattleRecord failed = Battle(2, BattleStatus::Failed, 0, 0);
    // The record counts battles from 0 and the text counts from 1, so 16 is printed as battle 17.
    // The seed is printed as it is.
    failed.battle = 16;
    failed.seed = 17;
    failed.failure = "timed out after 300 s";
    const std::string md = BalanceMarkdown(Table(), {failed}, "Made with `zemba-balance --levels 1-2`.");
    const std::vector<std::string> lines = Lines(md);
    std::vector<std::string> rows;
    // Keeps only the table's lines: the header, the separator and one row for each of the two
    // levels.
    for (const std::string& l : lines)
        if (l.rfind("| ", 0) == 0 || l.rfind("|-", 0) == 0) rows.push_back(l);
    ASSERT_EQ(rows.size(), 4u) << md;
    // Counts the bars that divide columns and skips those escaped with a backslash. The test for
    // `i == 0` comes first so that nothing is read before the start of the row.
    auto cells = [](const std::string& row) {
        int n = 0;
        for (std::size_t i = 0; i < row.size(); ++i)
            if (row[i] == '|' && (i == 0 || row[i - 1] != '\\')) ++n;
        return n;
    };
    for (const std::string& row : rows) EXPECT_EQ(cells(row), cells(rows[0])) << row;
    EXPECT_EQ(rows[2], "| 1 | Two's a \"Crowd\", \\| or more | 2 | 4 | 3 | 1 | 0 | 75% | 85.0 s | 97.2 s | 35.5 (10–46) | 0.50 | 0 | 12.2 |");
    EXPECT_EQ(rows[3], "| 2 | Rocks & <Ruin> | 4 | 2 | 0 | 0 | 2 | – | – | – | – | – | 0 | – |");
    EXPECT_NE(md.find("Made with `zemba-balance --levels 1-2`."), std::string::npos);
    EXPECT_NE(md.find("- level 2, battle 17 (seed 17): timed out after 300 s\n"), std::string::npos) << md;
    // The section stays when nothing failed and says so.
    EXPECT_NE(BalanceMarkdown(Table(), {}, "").find("## Failed battles\n\nNone.\n"), std::string::npos);
}

// Names end up inside the chart's markup, so the quotes must come out as entities and the second
// level's name must not appear raw.
TEST(BalanceTable, TheChartDrawsABarPerLevelWithAWinRateAndEscapesNames) {
    const std::string svg = BalanceSvg(Table());
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    EXPECT_NE(svg.find("<title>level 1 Two's a &quot;Crowd&quot;, | or more: 75% won</title>"), std::string::npos) << svg;
    EXPECT_EQ(svg.find("Rocks & <Ruin>"), std::string::npos) << "raw markup in the chart";
    std::size_t bars = 0;
    // Moving on by one is needed, or the search would find the same match forever.
    for (std::size_t at = 0; (at = svg.find("% won</title>", at)) != std::string::npos; ++at) ++bars;
    EXPECT_EQ(bars, 1u) << "the level without finished battles has no bar";
    // The median and the 90th percentile: one point each for the one level that has them.
    std::size_t points = 0;
    for (std::size_t at = 0; (at = svg.find("<circle", at)) != std::string::npos; ++at) ++points;
    EXPECT_EQ(points, 2u);
    // An unguarded NaN or infinity would print as these letters in one of the formats. The search
    // covers the whole text, so a name in `Table` or a heading that contains "nan" or "inf" would
    // also fail it.
    for (const std::string& text : {svg, BalanceCsv(Table()), BalanceMarkdown(Table(), {}, "")}) {
        EXPECT_EQ(text.find("nan"), std::string::npos);
        EXPECT_EQ(text.find("inf"), std::string::npos);
    }
}

}  // namespace
}  // namespace zemba::balance
