// zemba_balance: the balance lab. Plays every level of a range of the catalogue many times with the
// autopilot, each battle a headless game of its own, and writes the table of how the levels play.
// See tools/balance/README.md.
#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tools/balance/BalanceOptions.h"
#include "tools/balance/BalanceRun.h"

int main(int argc, char** argv) {
    using namespace zemba::balance;
    BalanceParse parsed = ParseBalanceArgs(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.options.help) {
        std::printf("%s\n", BalanceUsage().c_str());
        return EXIT_ALL_PLAYED;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "zemba_balance: %s\n%s\n", parsed.error.c_str(), BalanceUsage().c_str());
        return EXIT_BAD_USE;
    }
    BalanceOptions& options = parsed.options;
    if (options.jobs == 0) options.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (options.game.empty()) options.game = ZEMBA_GAME_BINARY;
    return RunBalance(options);
}
