// The game as it starts: the player's settings from the last run are applied before the first scene,
// so not a note of muted music plays.
#include <gtest/gtest.h>

#include "app/GameScenes.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/World.h"
#include "engine/haptics/Haptics.h"
#include "engine/storage/PreferenceStore.h"
#include "game/menu/PlayerSettings.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

TEST(GameSetUp, TheLastRunsSettingsAreOnBeforeTheFirstScene) {
    test::TempFolder folder;
    {
        PreferenceStore last(folder / PreferenceStore::FILE_NAME);
        last.SetInt(PlayerSettings::MUSIC_KEY, 0);
        last.SetInt(PlayerSettings::HAPTICS_KEY, 0);
    }
    test::ScopedDataDir restore(PersistentFolder::DataDir());
    World world;
    GameSetup setup;
    setup.seed = 1;
    setup.dataDir = folder.path.string();
    std::string error;
    ASSERT_EQ(SetUpGame(setup, "", error), 0) << error;
    EXPECT_EQ(AudioMixer::volume(AudioGroup::Music), 0.0f);
    EXPECT_EQ(AudioMixer::volume(AudioGroup::Sound), 1.0f);
    EXPECT_FALSE(Haptics::enabled());
    ShutDownGame();
    AudioMixer::SetVolume(AudioGroup::Music, 1.0f);
    Haptics::SetEnabled(true);
}

}  // namespace
}  // namespace zemba
