// The game's scenes by build index and the set-up of the services they use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/devscenes/SandboxScene.h"

namespace zemba {

struct GameSetup {
    std::string dataDir;                 // empty = the user's data folder
    std::optional<std::uint64_t> seed;   // empty = seeded from the clock
    std::uint64_t seedUsed = 0;          // set by SetUpGame: the seed given, or the clock's
    std::optional<SandboxCarParts> car;  // the sandbox player's car parts (--car)
};

// Registers every scene with the current world and sets up storage and random. Returns the build
// index to start with (`scene` is an index, a name, or empty for the entry scene), or -1 with `error`.
int SetUpGame(GameSetup& setup, const std::string& scene, std::string& error);
void ShutDownGame();

}  // namespace zemba
