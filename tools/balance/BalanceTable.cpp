/*
 * Renders level summaries as CSV, Markdown and an SVG chart, each built up in one string and
 * returned without touching a file. The CSV and Markdown writers first collect the turret types of
 * all levels, so that the header and each row have the same damage columns in the same order.
 * Missing figures arrive as NaN and are caught by finite checks before formatting; the integer
 * payout bounds cannot hold NaN and depend on Finished instead. Text from outside goes through the
 * escape helper of its format.
 */
#include "tools/balance/BalanceTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace zemba::balance {
namespace {

// snprintf bounds the write to the buffer and always terminates it. Callers filter NaN first,
// since it would come out as text.
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// payoutMin and payoutMax stay 0 when no battle finished, so the writers ask this before showing
// them.
bool Finished(const LevelSummary& s) { return s.won + s.lost > 0; }

// The union over the levels, sorted by name by the set. A level that lacks a type still has to
// fill its column.
std::set<std::string> TurretTypes(const std::vector<LevelSummary>& levels) {
    std::set<std::string> types;
    for (const LevelSummary& s : levels)
        for (const auto& entry : s.damageByTurret) types.insert(entry.first);
    return types;
}

// A cell that must stay one field even when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    // A quote inside a quoted field is doubled: 6" gun is written as "6"" gun".
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// An empty string still leaves the commas around it, so later columns do not shift.
std::string CsvNumber(double value, int decimals) { return std::isfinite(value) ? Fixed(value, decimals) : ""; }

// A table cell that must not end the cell or the row.
std::string MarkdownCell(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '|') out += "\\|";
        else if (c == '\n' || c == '\r') out += ' ';
        else out += c;
    }
    return out;
}

// The unit is added to a finite value only, so a missing figure is a bare dash and not "– s".
std::string MarkdownNumber(double value, int decimals, const std::string& unit = "") {
    return std::isfinite(value) ? Fixed(value, decimals) + unit : "–";
}

// Works character by character on the input, so the ampersand of an entity it has just written is
// not escaped again.
std::string XmlText(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

// `battle` counts from 0 and is shown from 1, so battle 16 reads "battle 17".
std::string DescribeFailure(const BattleRecord& record) {
    return "level " + std::to_string(record.level) + ", battle " + std::to_string(record.battle + 1) + " (seed " +
           std::to_string(record.seed) + "): " + record.failure;
}

std::string BalanceCsv(const std::vector<LevelSummary>& levels) {
    const std::set<std::string> turrets = TurretTypes(levels);
    std::string out =
        "level,name,arena,battles,won,lost,failed,winRate,durationMedian,durationP90,payoutMean,payoutMin,payoutMax,"
        "respawnsMean,battlesWithErrors";
    // The prefix goes inside CsvField so that a turret name needing quotes has its whole heading
    // quoted.
    for (const std::string& t : turrets) out += "," + CsvField("damage " + t);
    out += "\n";
    for (const LevelSummary& s : levels) {
        const bool finished = Finished(s);
        // The order here must match the header string above. The win rate stays a fraction, so two
        // wins in three give 0.667, where the Markdown shows 67%.
        out += std::to_string(s.level) + "," + CsvField(s.name) + "," + std::to_string(s.arena) + "," + std::to_string(s.battles) +
               "," + std::to_string(s.won) + "," + std::to_string(s.lost) + "," + std::to_string(s.failed) + "," +
               CsvNumber(s.winRate, 3) + "," + CsvNumber(s.durationMedian, 1) + "," + CsvNumber(s.durationP90, 1) + "," +
               CsvNumber(s.payoutMean, 1) + "," + (finished ? std::to_string(s.payoutMin) : "") + "," +
               (finished ? std::to_string(s.payoutMax) : "") + "," + CsvNumber(s.respawnsMean, 2) + "," +
               std::to_string(s.battlesWithErrors);
        for (const std::string& t : turrets) {
            // A turret no car carried in this level's finished battles gets an empty cell, not 0.
            const auto found = s.damageByTurret.find(t);
            out += "," + (found == s.damageByTurret.end() ? std::string() : CsvNumber(found->second, 1));
        }
        out += "\n";
    }
    return out;
}

std::string BalanceMarkdown(const std::vector<LevelSummary>& levels, const std::vector<BattleRecord>& failures,
                            const std::string& howMade) {
    const std::set<std::string> turrets = TurretTypes(levels);
    std::string out = "# Balance of the level catalogue\n\n" + howMade + "\n\n";
    out += "Win rate, durations (simulated seconds), payouts and respawns are over the battles that finished; damage by "
           "turret type is the mean damage per finished battle dealt by the cars carrying that turret.\n\n";
    out += "| level | name | arena | battles | won | lost | failed | win rate | duration median | duration p90 | payout mean "
           "(min–max) | respawns | with errors |";
    // Grows together with the header in the loop below, since a Markdown table needs as many rule
    // cells as header cells. A fixed column added to one needs adding to the other.
    std::string rule = "|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---|---:|---:|";
    for (const std::string& t : turrets) {
        out += " damage " + MarkdownCell(t) + " |";
        rule += "---:|";
    }
    out += "\n" + rule + "\n";
    for (const LevelSummary& s : levels) {
        // Mean and range share one cell, as in "250.0 (200–300)".
        const std::string payout = Finished(s) ? MarkdownNumber(s.payoutMean, 1) + " (" + std::to_string(s.payoutMin) + "–" +
                                                     std::to_string(s.payoutMax) + ")"
                                               : "–";
        // A NaN win rate is still NaN after the multiplication, so it ends as a dash.
        out += "| " + std::to_string(s.level) + " | " + MarkdownCell(s.name) + " | " + std::to_string(s.arena) + " | " +
               std::to_string(s.battles) + " | " + std::to_string(s.won) + " | " + std::to_string(s.lost) + " | " +
               std::to_string(s.failed) + " | " + MarkdownNumber(s.winRate * 100.0, 0, "%") + " | " +
               MarkdownNumber(s.durationMedian, 1, " s") + " | " + MarkdownNumber(s.durationP90, 1, " s") + " | " + payout + " | " +
               MarkdownNumber(s.respawnsMean, 2) + " | " + std::to_string(s.battlesWithErrors) + " |";
        for (const std::string& t : turrets) {
            const auto found = s.damageByTurret.find(t);
            out += " " + (found == s.damageByTurret.end() ? std::string("–") : MarkdownNumber(found->second, 1)) + " |";
        }
        out += "\n";
    }
    out += "\n## Failed battles\n\n";
    if (failures.empty()) out += "None.\n";
    // Escaping also turns line breaks in a reason into spaces, which keeps each failure on one
    // list line.
    for (const BattleRecord& f : failures) out += "- " + MarkdownCell(DescribeFailure(f)) + "\n";
    return out;
}

// Draws in a fixed 800 by 400 space whose margins leave a plot of 670 by 310. Later elements paint
// over earlier ones, so the grid comes first, then the bars, then the duration lines.
std::string BalanceSvg(const std::vector<LevelSummary>& levels) {
    constexpr double WIDTH = 800, HEIGHT = 400, LEFT = 60, RIGHT = 70, TOP = 40, BOTTOM = 50;
    const double plotWidth = WIDTH - LEFT - RIGHT, plotHeight = HEIGHT - TOP - BOTTOM;
    // Both duration figures share one axis, so the longest of either sets its end. A longest value
    // of 95 gives 120, and the floor of 30 keeps yDuration from dividing by zero when no level has
    // a duration.
    double longest = 0.0;
    for (const LevelSummary& s : levels)
        for (double d : {s.durationMedian, s.durationP90})
            if (std::isfinite(d)) longest = std::max(longest, d);
    // The duration axis ends on a whole half minute.
    const double durationTop = std::max(30.0, std::ceil(longest / 30.0) * 30.0);
    const double slot = levels.empty() ? plotWidth : plotWidth / static_cast<double>(levels.size());
    // The centre of a level's slot: with ten levels a slot is 67 wide and the first centre is at
    // 93.5.
    auto x = [&](std::size_t i) { return LEFT + slot * (static_cast<double>(i) + 0.5); };
    // SVG's y grows downwards, hence the 1 - rate: a rate of 1 lands at 40, the top of the plot,
    // and 0 at 350.
    auto yRate = [&](double rate) { return TOP + plotHeight * (1.0 - rate); };
    auto yDuration = [&](double seconds) { return TOP + plotHeight * (1.0 - seconds / durationTop); };
    auto n = [](double v) { return Fixed(v, 1); };

    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + n(WIDTH) + "\" height=\"" + n(HEIGHT) +
                      "\" viewBox=\"0 0 " + n(WIDTH) + " " + n(HEIGHT) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    out += "<text x=\"" + n(WIDTH / 2) + "\" y=\"22\" text-anchor=\"middle\" font-size=\"15\">Win rate and battle duration by level</text>\n";
    // Five grid lines serve both axes. With a duration axis ending at 120, the second line from
    // the bottom reads 25% on the left and 30.0 s on the right.
    for (int step = 0; step <= 4; ++step) {
        const double rate = step / 4.0;
        const double y = yRate(rate);
        out += "<line x1=\"" + n(LEFT) + "\" y1=\"" + n(y) + "\" x2=\"" + n(LEFT + plotWidth) + "\" y2=\"" + n(y) +
               "\" stroke=\"#ddd\"/>\n";
        out += "<text x=\"" + n(LEFT - 6) + "\" y=\"" + n(y + 4) + "\" text-anchor=\"end\" fill=\"#3a7bd5\">" +
               std::to_string(step * 25) + "%</text>\n";
        out += "<text x=\"" + n(LEFT + plotWidth + 6) + "\" y=\"" + n(y + 4) + "\" fill=\"#d5573a\">" + n(durationTop * rate) +
               " s</text>\n";
    }
    // The rotation centre repeats the text's own x and y, so the label turns in place. Moving it
    // means changing both.
    out += "<text x=\"14\" y=\"" + n(TOP + plotHeight / 2) + "\" fill=\"#3a7bd5\" transform=\"rotate(-90 14 " +
           n(TOP + plotHeight / 2) + ")\" text-anchor=\"middle\">win rate</text>\n";
    out += "<text x=\"" + n(WIDTH - 12) + "\" y=\"" + n(TOP + plotHeight / 2) + "\" fill=\"#d5573a\" transform=\"rotate(90 " +
           n(WIDTH - 12) + " " + n(TOP + plotHeight / 2) + ")\" text-anchor=\"middle\">duration (simulated)</text>\n";

    for (std::size_t i = 0; i < levels.size(); ++i) {
        const LevelSummary& s = levels[i];
        const std::string title = "level " + std::to_string(s.level) + " " + XmlText(s.name);
        // A win rate of 0 still gets a bar of no height, while a level with no finished battle
        // gets none. The number below is written either way, so the slot stays visible.
        if (std::isfinite(s.winRate)) {
            const double top = yRate(s.winRate);
            // The bar takes 60% of the slot, centred, and reaches from the rate down to the axis.
            // The nested title is what viewers show as a tooltip.
            out += "<rect x=\"" + n(x(i) - slot * 0.3) + "\" y=\"" + n(top) + "\" width=\"" + n(slot * 0.6) + "\" height=\"" +
                   n(TOP + plotHeight - top) + "\" fill=\"#3a7bd5\" fill-opacity=\"0.6\"><title>" + title + ": " +
                   Fixed(s.winRate * 100.0, 0) + "% won</title></rect>\n";
        }
        out += "<text x=\"" + n(x(i)) + "\" y=\"" + n(TOP + plotHeight + 16) + "\" text-anchor=\"middle\">" +
               std::to_string(s.level) + "</text>\n";
    }
    out += "<text x=\"" + n(LEFT + plotWidth / 2) + "\" y=\"" + n(HEIGHT - 12) + "\" text-anchor=\"middle\">level</text>\n";

    // A line through the levels that have the figure; a level with none breaks it.
    auto durationLine = [&](double LevelSummary::*figure, const std::string& style) {
        std::string path;
        bool drawing = false;
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const double d = levels[i].*figure;
            if (!std::isfinite(d)) {
                drawing = false;
                continue;
            }
            // M starts a new piece and L continues one: figures 60, 80, none, 90 give "M L M",
            // which leaves a gap at the third level.
            path += (drawing ? " L" : " M") + n(x(i)) + " " + n(yDuration(d));
            drawing = true;
            // The dot also keeps a level visible when both neighbours lack the figure, because a
            // lone M draws nothing.
            out += "<circle cx=\"" + n(x(i)) + "\" cy=\"" + n(yDuration(d)) + "\" r=\"3\" fill=\"#d5573a\"/>\n";
        }
        // substr(1) drops the leading space of the first command. `style` goes straight after an
        // attribute, so a value that is not empty must begin with a space.
        if (!path.empty()) out += "<path d=\"" + path.substr(1) + "\" fill=\"none\" stroke=\"#d5573a\" stroke-width=\"2\"" + style + "/>\n";
    };
    durationLine(&LevelSummary::durationMedian, "");
    durationLine(&LevelSummary::durationP90, " stroke-dasharray=\"5 4\"");

    // Puts the legend at y = 32, between the title's baseline at 22 and the plot's top at 40. The
    // x offsets below are fixed, so a longer label needs the entries after it moved.
    const double legendY = TOP - 8;
    out += "<rect x=\"" + n(LEFT) + "\" y=\"" + n(legendY - 9) + "\" width=\"12\" height=\"10\" fill=\"#3a7bd5\" fill-opacity=\"0.6\"/>\n";
    out += "<text x=\"" + n(LEFT + 16) + "\" y=\"" + n(legendY) + "\">win rate</text>\n";
    out += "<line x1=\"" + n(LEFT + 90) + "\" y1=\"" + n(legendY - 4) + "\" x2=\"" + n(LEFT + 110) + "\" y2=\"" + n(legendY - 4) +
           "\" stroke=\"#d5573a\" stroke-width=\"2\"/>\n";
    out += "<text x=\"" + n(LEFT + 114) + "\" y=\"" + n(legendY) + "\">median duration</text>\n";
    // The dash pattern repeats the one passed to durationLine for the 90th percentile; change them
    // together.
    out += "<line x1=\"" + n(LEFT + 230) + "\" y1=\"" + n(legendY - 4) + "\" x2=\"" + n(LEFT + 250) + "\" y2=\"" + n(legendY - 4) +
           "\" stroke=\"#d5573a\" stroke-width=\"2\" stroke-dasharray=\"5 4\"/>\n";
    out += "<text x=\"" + n(LEFT + 254) + "\" y=\"" + n(legendY) + "\">90th percentile duration</text>\n";
    out += "</svg>\n";
    return out;
}

}  // namespace zemba::balance
