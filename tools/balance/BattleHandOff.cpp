#include "tools/balance/BattleHandOff.h"

#include "engine/core/World.h"
#include "engine/storage/PersistentFolder.h"
#include "engine/storage/PreferenceStore.h"
#include "game/battle/ArenaInitializer.h"
#include "game/battle/BattleCounter.h"
#include "game/garage/BattleSelectorManager.h"
#include "game/garage/IPartPreview.h"

namespace zemba::balance {

LevelData WriteBattleHandOff(const std::filesystem::path& dataDir, int levelIndex, std::string& error) {
    // The garage's own code writes the folder, pointed at it for the while: the counter first, since
    // the battle selection reads the level it offers from it. Its manager needs a world to live in.
    World world;
    PersistentFolder::SetDataDir(dataDir);
    PreferenceStore::UseFolder(dataDir);
    Prefs::SetInt(BattleCounter::KEY, levelIndex);
    LevelData written;
    if (!Prefs::Save()) {
        error = "could not store the battle counter in " + dataDir.string();
    } else {
        BattleSelectorManager selector;
        selector.Initialize();
        if (!ArenaInitializer::SerializeArenaConfig(selector.BuildArenaConfig(PartChoice{})))
            error = "could not write the hand-off into " + dataDir.string();
        else
            written = selector.nextLevelData;
    }
    PreferenceStore::CloseShared();
    PersistentFolder::SetDataDir({});
    PreferenceStore::UseFolder({});
    return written;
}

}  // namespace zemba::balance
