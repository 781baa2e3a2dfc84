// The arena files: every shipped arena holds the most crowded of its levels and reads without a
// warning, and an arena that cannot hold its battles (no spawn point, too few for a level's cars, no
// flee point) is refused at load with one line naming the file, keeping the rest of the arena.
#include <gtest/gtest.h>

#include <string>

#include "game/battle/ArenaLayout.h"
#include "game/battle/LevelDatabaseSO.h"
#include "game/scenes/ArenaScene.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

// Loads arena files against a level catalogue and checks both the returned layout and what was
// logged on the way. The shipped arenas are read with the shared catalogue, while the refusals use
// small files written on the spot and a catalogue made for them. A log capture is opened before
// each load it watches, so its lines belong to that one file.
TEST(ArenaLayout, EveryShippedArenaHoldsItsLevelsAndReadsCleanly) {
    const LevelDatabaseSO& levels = LevelDatabaseSO::Shared();
    for (const ArenaSceneEntry& entry : ARENA_SCENES) {
        SCOPED_TRACE(entry.file);
        test::LogCapture log;
        const ArenaLayout layout = ArenaLayout::Load(entry.file, entry.buildIndex, levels);
        EXPECT_EQ(layout.refusal, "");
        EXPECT_EQ(log.Count(LogType::Warning) + log.Count(LogType::Error), 0u);
        EXPECT_TRUE(levels.HasMap(entry.buildIndex)) << "the catalogue plays on it";
        EXPECT_FALSE(layout.blocks.empty() && layout.props.empty()) << "something to drive round";
    }
    // Only the duel pit calls the meteors.
    EXPECT_FALSE(ArenaLayout::Load(ARENA_SCENES[0].file, 2, levels).meteors.enabled);
    // The positions in ARENA_SCENES are paired with build indices by hand here, so reordering that
    // table means changing these lines too.
    EXPECT_FALSE(ArenaLayout::Load(ARENA_SCENES[1].file, 3, levels).meteors.enabled);
    EXPECT_TRUE(ArenaLayout::Load(ARENA_SCENES[2].file, 4, levels).meteors.enabled);
}

TEST(ArenaLayout, AnArenaThatCannotHoldItsBattlesIsRefusedWithOneLineAndKeepsTheRest) {
    LevelDatabaseSO levels;
    // Two levels share map 7, with 1 and 3 opponents. The larger one decides: 3 opponents and the
    // player need 4 spawn points, although 2 would do for the smaller.
    for (int opponents : {1, 3}) {
        LevelData level;
        level.mapBuildIndex = 7;
        level.levelName = "Crowd of " + std::to_string(opponents);
        // Only the number of opponents matters here, so they keep their default values.
        level.opponents.resize(static_cast<std::size_t>(opponents));
        levels.levelData.push_back(level);
    }
    const std::string block = R"("blocks": [{"name": "Ramp", "center": [0, 0.5, 0], "size": [4, 0.6, 6]}])";
    const std::string four = R"("spawnPoints": [{"position": [0, 0, -9]}, {"position": [0, 0, 9]}, {"position": [9, 0, 0]}, {"position": [-9, 0, 0]}])";
    const std::string three = R"("spawnPoints": [{"position": [0, 0, -9]}, {"position": [0, 0, 9]}, {"position": [9, 0, 0]}])";
    const std::string flee = R"("fleePoints": [[5, 0, 5]])";
    struct Case {
        const char* name;
        std::string json;
        int map;
        const char* refusal;  // part of the one line; empty: accepted
    };
    // `three` is one point short on map 7 but enough on map 8, where no level brings opponents.
    // The unreadable text yields no points at all, so it is refused for the same reason as a file
    // without any.
    const Case cases[] = {
        {"room for the most crowded level", "{" + block + "," + four + "," + flee + "}", 7, ""},
        {"no spawn point", "{" + block + "," + flee + "}", 7, "has no spawn point"},
        {"too few for the most crowded level", "{" + block + "," + three + "," + flee + "}", 7,
         "has 3 spawn points, but level \"Crowd of 3\" needs 4: its 3 opponents and the player's car"},
        {"no flee point", "{" + block + "," + four + "}", 7, "has no flee point"},
        {"a map no level plays on needs only the player's point", "{" + block + "," + three + "," + flee + "}", 8, ""},
        {"an unreadable file", "{\"spawnPoints\": [", 7, "has no spawn point"},
    };
    test::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = folder / "arena.json";
        test::WriteBytes(file, c.json);
        test::LogCapture log;
        const ArenaLayout layout = ArenaLayout::Load(file, c.map, levels);
        const std::vector<std::string> errors = log.Lines(LogType::Error);
        // An empty refusal marks a case that must load without an error.
        if (std::string(c.refusal).empty()) {
            EXPECT_TRUE(errors.empty());
            EXPECT_FALSE(layout.spawnPoints.empty());
            continue;
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.refusal), std::string::npos) << errors[0];
        EXPECT_NE(layout.refusal.find(c.refusal), std::string::npos);
        // Both lists are emptied whatever the reason: the case without a flee point did supply
        // four spawn points, and they are dropped as well.
        EXPECT_TRUE(layout.spawnPoints.empty() && layout.fleePoints.empty()) << "no car is set up in it";
        // The unreadable text has no block to keep, so the check is left out for it.
        if (c.json.find("Ramp") != std::string::npos) {
            EXPECT_EQ(layout.blocks.size(), 1u) << "the arena itself is kept";
        }
    }
}

}  // namespace
}  // namespace zemba
