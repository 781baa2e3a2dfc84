// The balance lab's command line:
//   zemba_balance --levels A-B --battles N [--jobs J] [--game PATH] [--out DIR] [--seed S] [--timeout SECONDS]
// Levels count from 1, as a designer reads the catalogue. Parse never exits: a bad flag or value comes
// back as an error naming it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zemba::balance {

struct BalanceOptions {
    int firstLevel = 0;  // 1-based, inclusive
    int lastLevel = 0;
    int battles = 0;  // per level
    int jobs = 0;     // battles at once; 0 = not given: the hardware threads
    std::string game;    // empty = not given: the game binary of this build
    std::string outDir = ".";
    std::uint32_t seed = 1;  // battle b (from 0) of every level runs with seed + b
    double timeoutSeconds = 300.0;  // wall time one battle may take before it is stopped and counted failed
    bool help = false;
};

struct BalanceParse {
    BalanceOptions options;
    std::string error;  // empty = fine
};

BalanceParse ParseBalanceArgs(const std::vector<std::string>& args);
std::string BalanceUsage();

}  // namespace zemba::balance
