// The level catalogue, in play order, read once from content/data/levels.json through the content
// loader. The battle counter indexes it; once the counter has run past its end, every look-up draws a
// level at random from minimumRandomLevelIndex on, so the catalogue keeps looping through its later
// half. Opponent parts are written by name ("E_ChassisB", "Sniper") or by number.
//
// What the loader cannot check field by field is checked here, each with one line naming the file and
// the field: a catalogue without levels gets one default level, a minimumRandomLevelIndex at or past
// the end becomes 0, a payout range whose top is below its bottom pays its bottom, and an opponent's
// driving numbers outside their ranges are clamped (CarConfig::Sanitize).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/ContentLoader.h"
#include "game/battle/BattleRecords.h"

namespace zemba {

struct LevelDatabaseSO {
    static constexpr const char* CONTENT_FILE = "data/levels.json";

    int minimumRandomLevelIndex = 0;   // first index of the random picks past the end
    std::vector<LevelData> levelData;  // never empty once loaded
    std::string source;                // the file it was read from, for log lines; not part of the file

    // `path` lies inside content/ unless it is absolute.
    static LevelDatabaseSO Load(const std::filesystem::path& path = CONTENT_FILE);
    static LevelDatabaseSO FromJson(const OrderedJson& json, std::string_view fileLabel);
    // The game's catalogue, loaded on first use and kept for the run.
    static const LevelDatabaseSO& Shared();

    // A copy of the level at `index`; past the end, a level drawn from [minimumRandomLevelIndex, count)
    // at every call. A negative index reads as 0.
    LevelData GetLevelData(int index) const;
    // True when some level of the catalogue plays in the scene at `mapBuildIndex`.
    bool HasMap(int mapBuildIndex) const;
    // The designers' tidy-up: clamps every opponent's driving numbers into their ranges.
    void Sanitize();

private:
    void Validate();
};
ZEMBA_RECORD(LevelDatabaseSO, (minimumRandomLevelIndex, Check::AtLeast(0)), levelData)

}  // namespace zemba
