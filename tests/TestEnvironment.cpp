// Every test run gets its own data folder, so no test can read or write a player's real saves and
// preferences, whatever a test forgets to set up. A test that points the folder elsewhere must point
// it back: otherwise every test after it, in whatever order they run, would use the wrong folder (the
// player's real one, if it was reset to the default).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/storage/PersistentFolder.h"
#include "engine/storage/PreferenceStore.h"

namespace {

std::filesystem::path g_dataFolder;

class TempDataFolder : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "zemba-tests-XXXXXX").string();
        if (mkdtemp(pattern.data())) g_dataFolder = pattern;
        zemba::PersistentFolder::SetDataDir(g_dataFolder);
    }
    void TearDown() override {
        zemba::PreferenceStore::CloseShared();
        std::error_code ec;
        if (!g_dataFolder.empty()) std::filesystem::remove_all(g_dataFolder, ec);
    }
};

// Fails the test that left the folder changed, and restores it, so the tests after it are unaffected.
class DataFolderGuard : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (zemba::PersistentFolder::DataDir() == g_dataFolder) return;
        ADD_FAILURE() << "the test left the persistent folder at \"" << zemba::PersistentFolder::DataDir().string()
                      << "\" instead of \"" << g_dataFolder.string() << "\"";
        zemba::PersistentFolder::SetDataDir(g_dataFolder);
    }
};

[[maybe_unused]] ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new TempDataFolder);
[[maybe_unused]] const bool g_guard = (::testing::UnitTest::GetInstance()->listeners().Append(new DataFolderGuard), true);

}  // namespace
