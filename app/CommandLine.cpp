/*
 * Walks the arguments once, left to right, and turns them into Options. A bad flag or value ends
 * the walk at once, with the options read so far still in the result, so a caller must look at the
 * error before using them. Conflicts between two flags are checked after the walk. A value flag
 * given twice keeps its last value.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/jobs/Jobs.h"

namespace zemba {
namespace {

// The whole text must be the number: for "12x" from_chars stops at the x, so the end check fails,
// though out already holds 12. Empty text, a leading space or plus sign, and a number too big for
// T fail as well.
template <class T>
bool ParseInteger(const std::string& text, T& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// strtod converts nothing from empty text and leaves end at its start, which is also its end, so
// the last check alone would accept it. It also reads "inf" and "nan", which isfinite turns away.
bool ParseSeconds(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out);
}

}  // namespace

std::string Usage() {
    return "usage: zemba [--headless] [--frames N] [--fixed-dt S] [--seed S] [--data-dir DIR]\n"
           "             [--scene INDEX|NAME] [--car CHASSIS,BUMPER,TIRE] [--report FILE] [--screenshot FILE]\n"
           "             [--workers N] [--hash-every N] [--record FILE] [--replay FILE] [--autopilot] [--help]";
}

// Reading starts at index 0, so the program's own name must not be in the list: it would come back
// as an unknown flag.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Takes the next argument and moves i onto it, so the loop's own step lands on the
        // following flag. In "--report --headless" the report counts as having no value. A single
        // dash does pass, so "--frames -5" reaches the range check and gets its more exact
        // message.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                r.error = flag + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        // An empty name or path is a slip (an unset shell variable), never a request for the default:
        // leaving the flag out asks for that.
        auto name = [&](std::string& out, const std::string& emptyError) -> bool {
            if (!value(out)) return false;
            if (out.empty()) r.error = emptyError;
            return !out.empty();
        };
        std::string v;
        if (flag == "--headless") {
            o.headless = true;
        } else if (flag == "--autopilot") {
            o.autopilot = true;
        } else if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (flag == "--frames") {
            if (!value(v)) return r;
            // Negative counts are refused because -1 in Options stands for no limit.
            if (!ParseInteger(v, o.frames) || o.frames < 0) {
                r.error = "--frames needs a whole number of frames, 0 or more, not '" + v + "'";
                return r;
            }
        } else if (flag == "--fixed-dt") {
            if (!value(v)) return r;
            // 0 is refused since in Options it means real time; leaving the flag out asks for
            // that.
            if (!ParseSeconds(v, o.fixedDt) || o.fixedDt <= 0.0 || o.fixedDt > 1.0) {
                r.error = "--fixed-dt needs seconds per frame above 0 and at most 1, not '" + v + "'";
                return r;
            }
        } else if (flag == "--seed") {
            if (!value(v)) return r;
            // from_chars accepts no minus sign for an unsigned type, so "-1" is an error and does
            // not wrap to a huge seed.
            unsigned s = 0;
            if (!ParseInteger(v, s)) {
                r.error = "--seed needs a whole number from 0 to 4294967295, not '" + v + "'";
                return r;
            }
            o.seed = s;
        } else if (flag == "--data-dir") {
            if (!name(o.dataDir, "--data-dir needs a folder, not ''")) return r;
        } else if (flag == "--scene") {
            if (!name(o.scene, "unknown scene ''")) return r;
        } else if (flag == "--car") {
            if (!value(v)) return r;
            o.car = SandboxCarParts::Parse(v, r.error);
            if (!o.car) return r;
        } else if (flag == "--report") {
            if (!name(o.reportPath, "--report needs a file name, not ''")) return r;
        } else if (flag == "--screenshot") {
            if (!name(o.screenshotPath, "--screenshot needs a file name, not ''")) return r;
        } else if (flag == "--workers") {
            if (!value(v)) return r;
            if (!ParseInteger(v, o.workers) || o.workers < 1 || o.workers > Jobs::MAX_WORKERS) {
                r.error = "--workers needs a whole number of worker threads from 1 to " + std::to_string(Jobs::MAX_WORKERS) +
                          ", not '" + v + "'";
                return r;
            }
        } else if (flag == "--hash-every") {
            if (!value(v)) return r;
            if (!ParseInteger(v, o.hashEvery) || o.hashEvery < 1) {
                r.error = "--hash-every needs a whole number of fixed steps, 1 or more, not '" + v + "'";
                return r;
            }
        } else if (flag == "--record") {
            if (!name(o.recordPath, "--record needs a file name, not ''")) return r;
        } else if (flag == "--replay") {
            if (!name(o.replayPath, "--replay needs a file name, not ''")) return r;
        } else {
            r.error = "unknown flag '" + flag + "'";
            return r;
        }
    }
    // Tested after the loop because the two flags can come in either order.
    if (o.autopilot && !o.replayPath.empty()) r.error = "--autopilot and --replay: a replay's recorded fingers drive the run";
    // Recording over the file being played would lose it.
    if (!o.recordPath.empty() && o.recordPath == o.replayPath) r.error = "--record and --replay name one file, '" + o.recordPath + "'";
    return r;
}

}  // namespace zemba
