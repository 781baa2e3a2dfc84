// Every test run gets its own data folder, so no test can read or write a player's real saves and
// preferences, whatever a test forgets to set up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/storage/PersistentFolder.h"
#include "engine/storage/PreferenceStore.h"

namespace {

class TempDataFolder : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "zemba-tests-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
        zemba::PersistentFolder::SetDataDir(path);
    }
    void TearDown() override {
        zemba::PreferenceStore::CloseShared();
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }

private:
    std::filesystem::path path;
};

[[maybe_unused]] ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new TempDataFolder);

}  // namespace
