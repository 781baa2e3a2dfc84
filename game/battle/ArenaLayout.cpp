/*
 * Loads an arena file and judges whether it can hold the battles of its map. Load fills the
 * layout, records its resolved path, has the floor's tiles checked, then keeps FindProblem's
 * verdict in refusal; a verdict that is not empty is logged and empties both point lists.
 */
#include "game/battle/ArenaLayout.h"

#include "engine/core/Log.h"
#include "game/battle/LevelDatabaseSO.h"

namespace zemba {

std::string ArenaLayout::FindProblem(const ArenaLayout& layout, int mapBuildIndex, const LevelDatabaseSO& levels) {
    if (layout.spawnPoints.empty()) return "has no spawn point";
    if (layout.fleePoints.empty()) return "has no flee point";
    const LevelData* crowded = nullptr;
    // The strict comparison keeps the first of equally crowded levels, and with no level on this
    // map the count check is skipped. A level with 4 opponents needs 5 points, so 4 points are
    // refused.
    for (const LevelData& level : levels.levelData)
        if (level.mapBuildIndex == mapBuildIndex && (!crowded || level.opponents.size() > crowded->opponents.size())) crowded = &level;
    if (crowded && layout.spawnPoints.size() < crowded->opponents.size() + 1)
        return "has " + std::to_string(layout.spawnPoints.size()) + " spawn points, but level \"" + crowded->levelName +
               "\" needs " + std::to_string(crowded->opponents.size() + 1) + ": its " + std::to_string(crowded->opponents.size()) +
               " opponents and the player's car";
    return {};
}

ArenaLayout ArenaLayout::Load(const std::filesystem::path& path, int mapBuildIndex, const LevelDatabaseSO& levels) {
    ArenaLayout layout = ContentLoader::Load<ArenaLayout>(path);
    layout.source = ContentLoader::Resolve(path).string();
    ArenaBuilder::CheckTiles(layout.floor, layout.source, "floor.tileSize");
    layout.refusal = FindProblem(layout, mapBuildIndex, levels);
    if (!layout.refusal.empty()) {
        Debug::LogError(layout.source + ": the arena " + layout.refusal + "; it is built without cars.");
        layout.spawnPoints.clear();
        layout.fleePoints.clear();
    }
    return layout;
}

}  // namespace zemba
