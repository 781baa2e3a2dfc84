// The game's command line. Parse never exits: a bad flag or value comes back as an error naming it,
// and main prints it with the usage and exits with code 2.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/devscenes/SandboxScene.h"

namespace zemba {

struct Options {
    bool headless = false;
    int frames = -1;             // -1 = run until the window closes (or forever headless)
    double fixedDt = 0.0;        // 0 = real time
    std::optional<unsigned> seed;  // empty = seeded from the clock (or a replay's)
    std::string dataDir;         // empty = not given: the user's data folder
    std::string scene;           // build index or scene name; empty = not given: the entry scene
    std::string reportPath;      // empty = no report
    std::string screenshotPath;  // empty = no screenshot
    int workers = 0;             // job worker threads; 0 = not given: hardware threads - 1
    int hashEvery = 0;           // list the state hash every N fixed steps in the report; 0 = not at all
    std::string recordPath;      // empty = no recording
    std::string replayPath;      // empty = live input
    bool autopilot = false;      // the player's autopilot plays (game/autopilot)
    std::optional<SandboxCarParts> car;  // the sandbox player's car parts; empty = the layout's
    bool help = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty = fine
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string Usage();

}  // namespace zemba
