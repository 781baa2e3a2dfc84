// One run of the game as the command line asks for it: opens the platform (a window when there is a
// display, an offscreen GL surface for a screenshot without one, nothing with --headless) and the
// renderer it can carry (GL, or the null one that draws nothing), sets up the world and the scenes,
// runs frames (from live input, or from a replay file), and writes what was asked for: the report,
// the recording, the screenshot.
#pragma once

#include <functional>

#include "app/CommandLine.h"

namespace zemba {

class InputSystem;

struct RunHooks {
    // Each frame after the platform's events are pumped and before the frame runs: where a test
    // stands in for a player's fingers, at the seam the platform itself feeds.
    std::function<void(int frame, InputSystem& input)> afterPump;
};

// The process's exit code: 0 done, 1 an output could not be written, 2 a bad scene or replay file
// (one line on stderr says which).
int RunGame(const Options& options, const RunHooks& hooks = {});

}  // namespace zemba
