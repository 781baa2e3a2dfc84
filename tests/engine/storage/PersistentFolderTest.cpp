// Where saves live: --data-dir, else the XDG data folder, else ~/.local/share; created on first use.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "engine/storage/PersistentFolder.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

using test::LogCapture;
using test::ScopedDataDir;
using test::TempFolder;

// Sets an environment variable for the test's duration and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        // The old value is copied into a string, because the pointer from getenv may no longer be
        // valid once setenv or unsetenv has run.
        if (const char* old = std::getenv(name)) previous = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }
    // A copy would restore the variable a second time, possibly over a newer value.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name;
    // Without a value the variable was unset, which the destructor must tell apart from set but
    // empty.
    std::optional<std::string> previous;
};

class PersistentFolderTest : public ::testing::Test {
protected:
    TempFolder folder;
    // Declared after folder, so it is destroyed before it.
    ScopedDataDir defaultFirst{std::filesystem::path()};
};

TEST_F(PersistentFolderTest, ChoosesDataDirThenXdgThenHome) {
    struct Case {
        const char* name;
        const char* dataDir;  // relative to the test folder; null = not given
        const char* xdg;      // null = unset
        const char* expected; // relative to the test folder
    };
    const std::string root = folder.path.string();
    // Must outlive the table below, which holds pointers into this string.
    const std::string xdgAbsolute = root + "/xdg";
    const Case cases[] = {
        {"data dir wins", "given", xdgAbsolute.c_str(), "given"},
        {"xdg data home", nullptr, xdgAbsolute.c_str(), "xdg/zemba-arena"},
        {"relative xdg is ignored", nullptr, "relative/xdg", "home/.local/share/zemba-arena"},
        {"empty xdg is ignored", nullptr, "", "home/.local/share/zemba-arena"},
        {"no xdg", nullptr, nullptr, "home/.local/share/zemba-arena"},
    };
    ScopedEnv home("HOME", (root + "/home").c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, so each case starts from the original variable.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        // An empty path stands for no data directory and lets the XDG and HOME rules decide.
        PersistentFolder::SetDataDir(c.dataDir ? folder / c.dataDir : std::filesystem::path());
        std::filesystem::path expected = folder / c.expected;
        EXPECT_EQ(PersistentFolder::Path(), expected);
        // Checked after the call to Path, which is what creates the folder.
        EXPECT_TRUE(std::filesystem::is_directory(expected));
    }
}

TEST_F(PersistentFolderTest, RelativeDataDirStaysWhereItWasGiven) {
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path);
    PersistentFolder::SetDataDir("saves");
    // The working directory is restored before Path is called, so the test passes only if "saves"
    // was made absolute in SetDataDir.
    std::filesystem::current_path(before);
    EXPECT_EQ(PersistentFolder::Path(), folder / "saves");
}

TEST_F(PersistentFolderTest, UncreatableFolderIsReportedOnceAndStillReturned) {
    LogCapture log;
    // A regular file in the parent's place makes creating the folder fail whatever the user's
    // permissions.
    test::WriteBytes(folder / "file", "not a folder");
    PersistentFolder::SetDataDir(folder / "file" / "saves");
    EXPECT_EQ(PersistentFolder::Path(), folder / "file" / "saves");
    EXPECT_EQ(PersistentFolder::Path(), folder / "file" / "saves");
    ASSERT_EQ(log.Count(LogType::Error), 1u);
    EXPECT_NE(log.Lines(LogType::Error)[0].find((folder / "file" / "saves").string()), std::string::npos);
}

}  // namespace
}  // namespace zemba
