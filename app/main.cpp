// The game executable: the command line, then one run (app/GameRun.h).
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameRun.h"

int main(int argc, char** argv) {
    using namespace zemba;
    const ParseResult parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "zemba: %s\n%s\n", parsed.error.c_str(), Usage().c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::printf("%s\n", Usage().c_str());
        return 0;
    }
    return RunGame(parsed.options);
}
