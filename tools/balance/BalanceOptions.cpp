/*
 * Reads the arguments in one pass from left to right and stops at the first bad one, with r.error
 * naming it. Each value flag pulls its value through a shared lambda that moves the loop index on,
 * then checks it before the next flag is read. Missing flags are looked for only after the loop,
 * so --help excuses a missing --levels but not a misspelt flag beside it.
 */
#include "tools/balance/BalanceOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zemba::balance {
namespace {

// The whole text must be the number: "12x" stops before the end and is refused, though out then
// already holds 12. A value too big for T comes back as an error in ec, and a minus sign is taken
// only when T is signed.
template <class T>
bool ParseWhole(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc{} && at == end && !text.empty();
}

// "A-B" or a single level "A".
bool ParseLevelRange(const std::string& text, int& first, int& last) {
    // Splits at the first dash, so "-3" has an empty first half and fails, while "1--3" reads as 1
    // and -3 and falls to the order check below.
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos) {
        if (!ParseWhole(text, first)) return false;
        last = first;
    } else if (!ParseWhole(text.substr(0, dash), first) || !ParseWhole(text.substr(dash + 1), last)) {
        return false;
    }
    return first >= 1 && last >= first;
}

}  // namespace

std::string BalanceUsage() {
    return "usage: zemba_balance --levels A-B --battles N [--jobs J] [--game PATH] [--out DIR] [--seed S]\n"
           "                     [--timeout SECONDS] [--help]";
}

BalanceParse ParseBalanceArgs(const std::vector<std::string>& args) {
    BalanceParse r;
    BalanceOptions& o = r.options;
    bool levelsGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        std::string v;
        // Takes the next argument as the value and steps i past it. One that starts with "--"
        // counts as the next flag, so "--out --seed 5" says that --out needs a value; "--jobs -2"
        // gets through to the range check.
        auto value = [&]() -> bool {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                r.error = flag + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (flag == "--levels") {
            if (!value()) return r;
            if (!ParseLevelRange(v, o.firstLevel, o.lastLevel)) {
                r.error = "--levels needs a range of levels from 1, such as 1-12 or 3, not '" + v + "'";
                return r;
            }
            levelsGiven = true;
        } else if (flag == "--battles") {
            if (!value()) return r;
            // Refusing 0 here lets the check after the loop read 0 as not given.
            if (!ParseWhole(v, o.battles) || o.battles < 1) {
                r.error = "--battles needs a whole number of battles per level, 1 or more, not '" + v + "'";
                return r;
            }
        } else if (flag == "--jobs") {
            if (!value()) return r;
            if (!ParseWhole(v, o.jobs) || o.jobs < 1) {
                r.error = "--jobs needs a whole number of battles at once, 1 or more, not '" + v + "'";
                return r;
            }
        } else if (flag == "--game") {
            if (!value()) return r;
            if (v.empty()) {
                r.error = "--game needs the game binary, not ''";
                return r;
            }
            o.game = v;
        } else if (flag == "--out") {
            if (!value()) return r;
            if (v.empty()) {
                r.error = "--out needs a folder, not ''";
                return r;
            }
            o.outDir = v;
        } else if (flag == "--seed") {
            if (!value()) return r;
            if (!ParseWhole(v, o.seed)) {
                r.error = "--seed needs a whole number from 0 to 4294967295, not '" + v + "'";
                return r;
            }
        } else if (flag == "--timeout") {
            if (!value()) return r;
            char* end = nullptr;
            o.timeoutSeconds = std::strtod(v.c_str(), &end);
            // strtod also accepts "inf" and "nan", which isfinite turns away; the end pointer
            // catches trailing text such as "30s".
            if (v.empty() || end != v.c_str() + v.size() || !std::isfinite(o.timeoutSeconds) || o.timeoutSeconds <= 0.0) {
                r.error = "--timeout needs seconds above 0, not '" + v + "'";
                return r;
            }
        } else {
            r.error = "unknown flag '" + flag + "'";
            return r;
        }
    }
    if (o.help) return r;
    if (!levelsGiven) r.error = "--levels is missing";
    else if (o.battles == 0) r.error = "--battles is missing";
    return r;
}

}  // namespace zemba::balance
