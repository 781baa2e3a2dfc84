// A battle's data folder, made as the garage makes it for a new player who has won `levelIndex`
// battles: the battle counter ("kx_nextBattleKey") in the preference store, and the hand-off
// ("arenaConfig.zemba") the battle button writes, with the garage's default parts and the turret at its
// first level. The arena set-up reads it and plays that level of the catalogue.
#pragma once

#include <filesystem>
#include <string>

#include "game/battle/BattleRecords.h"

namespace zemba::balance {

// `levelIndex` counts from 0 and must lie inside the shared catalogue. Returns the level written;
// `error` is set (and the level is default) when the folder could not be written.
LevelData WriteBattleHandOff(const std::filesystem::path& dataDir, int levelIndex, std::string& error);

}  // namespace zemba::balance
