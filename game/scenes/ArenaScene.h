// Build indices 2 and up: the arena scenes, one per map the level catalogue names, each built from its
// file in content/arenas/ (game/battle/ArenaLayout.h): the arena itself (floor, walls, blocks, props),
// its light, ambiance and follow camera, and the battle: the set-up with the arena's spawn points and
// its own battle (the catalogue's first level on this map) for when no hand-off was saved, the
// registry with the flee points, the pools of everything the battle takes from one, the HUD, the edge
// arrows and ground markers, the countdown, the respawn offer, the results screen, the pause overlay,
// the battle music, the report's battle record, and in a duel arena the meteor shower and its trigger.
#pragma once

#include <array>

namespace zemba {

struct ArenaSceneEntry {
    int buildIndex;
    const char* name;
    const char* file;  // inside content/
};

// An open yard, a yard cluttered with cover, and a small duel pit under the meteors.
inline constexpr std::array<ArenaSceneEntry, 3> ARENA_SCENES{{
    {2, "ArenaYard", "arenas/yard.json"},
    {3, "ArenaCover", "arenas/cover.json"},
    {4, "ArenaPit", "arenas/pit.json"},
}};

void BuildArenaScene(const ArenaSceneEntry& arena);

}  // namespace zemba
