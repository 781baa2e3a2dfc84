// The preference store: typed reads with defaults, what reaches the disk and when, and a game that
// keeps running when the file is damaged or cannot be used.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"
#include "engine/storage/PreferenceStore.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

using test::LogCapture;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

class PreferenceStoreTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return folder / "prefs.sqlite"; }
    TempFolder folder;
};

TEST_F(PreferenceStoreTest, ReadsBackEachTypeAndDefaultsOtherwise) {
    PreferenceStore store(File());
    store.SetInt("n_Money_count", -250);
    store.SetInt("max", std::numeric_limits<std::int32_t>::max());
    store.SetInt("min", std::numeric_limits<std::int32_t>::min());
    store.SetString("kx_lastCurrencyBonusClaimTimestamp", "638500000000000000");
    store.SetString("empty", "");
    store.SetString("bytes", std::string("a\0b\xc3\xa9", 5));

    EXPECT_EQ(store.GetInt("n_Money_count", 7), -250);
    EXPECT_EQ(store.GetInt("max"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(store.GetInt("min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(store.GetString("kx_lastCurrencyBonusClaimTimestamp"), "638500000000000000");
    EXPECT_EQ(store.GetString("empty", "default"), "");
    EXPECT_EQ(store.GetString("bytes"), std::string("a\0b\xc3\xa9", 5));
    // Absent keys and keys of the other type give the default.
    EXPECT_EQ(store.GetInt("kx_nextBattleKey"), 0);
    EXPECT_EQ(store.GetInt("kx_nextBattleKey", 3), 3);
    EXPECT_EQ(store.GetString("missing", "fallback"), "fallback");
    EXPECT_EQ(store.GetInt("kx_lastCurrencyBonusClaimTimestamp", -1), -1);
    EXPECT_EQ(store.GetString("n_Money_count", "none"), "none");
}

TEST_F(PreferenceStoreTest, HasKeyDeleteAndOverwriteOfTheOtherType) {
    PreferenceStore store(File());
    EXPECT_FALSE(store.HasKey("kx_firstTutorial"));
    store.SetString("empty", "");
    EXPECT_TRUE(store.HasKey("empty"));  // an empty string is a value, not an absence
    store.SetInt("kx_firstTutorial", 1);
    store.SetString("kx_firstTutorial", "done");
    EXPECT_EQ(store.GetInt("kx_firstTutorial", -1), -1);
    EXPECT_EQ(store.GetString("kx_firstTutorial"), "done");
    store.DeleteKey("kx_firstTutorial");
    store.DeleteKey("never-set");
    EXPECT_FALSE(store.HasKey("kx_firstTutorial"));
    store.SetInt("a", 1);
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("empty"));
}

TEST_F(PreferenceStoreTest, SavedValuesAndDeletionsSurviveReopening) {
    {
        PreferenceStore store(File());
        store.SetInt("kx_nextBattleKey", 4);
        store.SetString("s", "text");
        store.SetInt("gone", 1);
        EXPECT_TRUE(store.Save());
        store.DeleteKey("gone");
        store.SetInt("kx_nextBattleKey", 5);
        EXPECT_TRUE(store.Save());
        EXPECT_TRUE(store.Save());  // nothing pending: still fine
    }
    PreferenceStore store(File());
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_EQ(store.GetInt("kx_nextBattleKey"), 5);
    EXPECT_EQ(store.GetString("s"), "text");
    EXPECT_FALSE(store.HasKey("gone"));
}

TEST_F(PreferenceStoreTest, ClosingTheStoreCommits) {
    {
        PreferenceStore store(File());
        store.SetInt("n_Speedlevel", 3);
        store.SetInt("wiped", 1);
        store.Save();
        store.DeleteAll();
        store.SetInt("n_Speedlevel", 4);
    }
    PreferenceStore store(File());
    EXPECT_EQ(store.GetInt("n_Speedlevel"), 4);
    EXPECT_FALSE(store.HasKey("wiped"));
}

// A killed process keeps exactly what was saved: the writes after the last Save are gone, the
// saved ones are intact (SQLite rolls the open transaction back on the next open).
TEST_F(PreferenceStoreTest, CrashKeepsWhatWasSavedAndDropsTheRest) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto* store = new PreferenceStore(File());  // never destroyed: the process dies holding it
        store->SetInt("n_Money_count", 100);
        store->SetInt("kx_nextBattleKey", 1);
        store->Save();
        store->SetInt("n_Money_count", 999);
        store->SetString("unsaved", "lost");
        store->DeleteKey("kx_nextBattleKey");
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    PreferenceStore store(File());
    EXPECT_EQ(store.GetInt("n_Money_count"), 100);
    EXPECT_EQ(store.GetInt("kx_nextBattleKey"), 1);
    EXPECT_FALSE(store.HasKey("unsaved"));
}

std::string ValidDatabaseBytes(const std::filesystem::path& scratch) {
    {
        PreferenceStore store(scratch);
        for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(100, 'v'));
    }
    return ReadBytes(scratch);
}

TEST_F(PreferenceStoreTest, DamagedFileIsKeptAsideAndAFreshStoreStarts) {
    const std::string valid = ValidDatabaseBytes(folder / "scratch.sqlite");
    ASSERT_GT(valid.size(), 16384u);
    std::string scribbled = valid;
    std::fill(scribbled.begin() + 4096, scribbled.begin() + 12288, '\x5a');
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"not a database", "this is not an SQLite file at all, just some text that got here"},
        {"header then garbage", std::string("SQLite format 3\0", 16) + std::string(4000, '\x7f')},
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"cut to one byte", valid.substr(0, 1)},
        {"cut inside the header", valid.substr(0, 10)},
        {"pages overwritten", scribbled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        std::filesystem::remove_all(folder / "case");
        std::filesystem::create_directory(folder / "case");
        const std::filesystem::path file = folder / "case" / "prefs.sqlite";
        WriteBytes(file, c.bytes);
        {
            PreferenceStore store(file);
            EXPECT_TRUE(store.IsPersistent());
            // Whatever could still be read came through whole.
            for (int i = 0; i < 400; ++i) {
                const std::string key = "key" + std::to_string(i);
                if (store.HasKey(key)) {
                    EXPECT_EQ(store.GetString(key), std::string(100, 'v')) << key;
                }
            }
            store.SetInt("n_Money_count", 12);
        }
        EXPECT_EQ(ReadBytes(folder / "case" / "prefs.sqlite.corrupt"), c.bytes);
        ASSERT_EQ(log.Count(LogType::Warning) + log.Count(LogType::Error), 1u);
        ASSERT_EQ(log.Lines(LogType::Warning).size(), 1u);
        EXPECT_NE(log.Lines(LogType::Warning)[0].find("prefs.sqlite.corrupt"), std::string::npos);
        PreferenceStore reopened(file);
        EXPECT_EQ(reopened.GetInt("n_Money_count"), 12);
    }
}

// A b-tree leaf page: page 1 starts with the 100-byte file header, every other page with its own.
constexpr unsigned char INDEX_LEAF_PAGE = 0x0a;

std::string Key(int i) {
    char key[8];
    std::snprintf(key, sizeof key, "k%03d", i);
    return key;
}

std::string ValueOf(int i) { return "value of " + Key(i) + std::string(90, '.'); }

// One scribbled page costs the keys that page held and no others: they all come into the fresh
// store, and the damaged file is kept byte for byte.
TEST_F(PreferenceStoreTest, OneDamagedPageCostsOnlyTheKeysItHeld) {
    constexpr int KEYS = 401;
    {
        PreferenceStore store(File());
        for (int i = 0; i < KEYS; ++i) store.SetString(Key(i), ValueOf(i));
    }
    std::string bytes = ReadBytes(File());
    const std::size_t pageSize = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
    ASSERT_EQ(bytes.size() % pageSize, 0u);
    std::vector<std::size_t> leaves;
    for (std::size_t page = 1; page < bytes.size() / pageSize; ++page)
        if (static_cast<unsigned char>(bytes[page * pageSize]) == INDEX_LEAF_PAGE) leaves.push_back(page);
    ASSERT_GE(leaves.size(), 5u);
    const std::size_t damaged = leaves[leaves.size() / 2];
    const std::string_view pageBytes(bytes.data() + damaged * pageSize, pageSize);
    std::vector<bool> onDamagedPage(KEYS);
    for (int i = 0; i < KEYS; ++i) onDamagedPage[static_cast<std::size_t>(i)] = pageBytes.find(Key(i)) != pageBytes.npos;
    ASSERT_GT(std::count(onDamagedPage.begin(), onDamagedPage.end(), true), 0);
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(damaged * pageSize), pageSize, '\x5a');
    WriteBytes(File(), bytes);

    LogCapture log;
    {
        PreferenceStore store(File());
        EXPECT_TRUE(store.IsPersistent());
        int kept = 0;
        std::vector<std::string> missing, altered;
        for (int i = 0; i < KEYS; ++i) {
            if (!store.HasKey(Key(i))) {
                if (!onDamagedPage[static_cast<std::size_t>(i)]) missing.push_back(Key(i));
                continue;
            }
            ++kept;
            if (store.GetString(Key(i)) != ValueOf(i)) altered.push_back(Key(i));
        }
        EXPECT_EQ(missing, std::vector<std::string>{});
        EXPECT_EQ(altered, std::vector<std::string>{});
        ASSERT_EQ(log.Lines(LogType::Warning).size(), 1u);
        EXPECT_NE(log.Lines(LogType::Warning)[0].find("with the " + std::to_string(kept) + " keys that could still be read"),
                  std::string::npos)
            << log.Lines(LogType::Warning)[0];
    }
    EXPECT_EQ(log.Count(LogType::Error), 0u);
    EXPECT_EQ(ReadBytes(folder / "prefs.sqlite.corrupt"), bytes);
    PreferenceStore reopened(File());  // the fresh store has them on disk, not only in memory
    EXPECT_EQ(reopened.GetString(Key(0)), ValueOf(0));
    EXPECT_EQ(reopened.GetString(Key(KEYS - 1)), ValueOf(KEYS - 1));
}

// SQLite would wait for a writer for ever: the child gives up after 5 s, so a regression fails the
// test instead of hanging the run.
TEST_F(PreferenceStoreTest, NamedPipeIsKeptAsideWithoutBeingOpened) {
    ASSERT_EQ(mkfifo(File().c_str(), 0644), 0);
    EXPECT_EXIT(
        {
            alarm(5);
            Debug::SetEchoToStderr(false);
            Debug::Clear();
            PreferenceStore store(File());
            store.SetInt("n_Money_count", 5);
            bool fresh = store.IsPersistent() && store.Save();
            bool warned = Debug::Count(LogType::Warning) == 1 && Debug::Count(LogType::Error) == 0;
            _exit(fresh && warned ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    ASSERT_TRUE(std::filesystem::is_fifo(folder / "prefs.sqlite.corrupt"));
    ASSERT_TRUE(std::filesystem::is_regular_file(File()));
    EXPECT_EQ(PreferenceStore(File()).GetInt("n_Money_count"), 5);
}

// SQLite makes an empty file before its first write; that is a store with nothing in it yet.
TEST_F(PreferenceStoreTest, EmptyFileIsAStoreWithNothingInItYet) {
    LogCapture log;
    WriteBytes(File(), "");
    {
        PreferenceStore store(File());
        EXPECT_TRUE(store.IsPersistent());
        store.SetInt("n_initialLevel", 1);
    }
    EXPECT_EQ(log.Count(LogType::Warning) + log.Count(LogType::Error), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder / "prefs.sqlite.corrupt"));
    EXPECT_EQ(PreferenceStore(File()).GetInt("n_initialLevel"), 1);
}

TEST_F(PreferenceStoreTest, UnusableFolderWorksInMemoryWithOneError) {
    LogCapture log;
    WriteBytes(folder / "file", "a regular file where the folder should be");
    PreferenceStore store(folder / "file" / "prefs.sqlite");
    EXPECT_FALSE(store.IsPersistent());
    store.SetInt("n_Money_count", 30);
    store.SetString("s", "x");
    EXPECT_EQ(store.GetInt("n_Money_count"), 30);
    EXPECT_EQ(store.GetString("s"), "x");
    EXPECT_FALSE(store.Save());
    ASSERT_EQ(log.Count(LogType::Error), 1u);
    EXPECT_NE(log.Lines(LogType::Error)[0].find("working in memory"), std::string::npos);
}

// The disk refuses a commit mid-run (a file-size limit stands in for a full disk, root included):
// one error, the run goes on with every value in memory, and the file keeps what was last saved.
TEST_F(PreferenceStoreTest, FailingDiskMidRunKeepsValuesInMemory) {
    {
        PreferenceStore store(File());
        store.SetInt("n_Money_count", 50);
    }
    EXPECT_EXIT(
        {
            Debug::SetEchoToStderr(false);
            Debug::Clear();
            PreferenceStore store(File());
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 16384;
            setrlimit(RLIMIT_FSIZE, &limit);
            store.SetString("big", std::string(200000, 'b'));
            store.SetInt("n_Money_count", 75);
            bool refused = !store.Save();
            bool inMemory = !store.IsPersistent() && store.GetInt("n_Money_count") == 75 &&
                            store.GetString("big").size() == 200000;
            bool oneError = Debug::Count(LogType::Error) == 1;
            _exit(refused && inMemory && oneError ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    PreferenceStore store(File());
    EXPECT_EQ(store.GetInt("n_Money_count"), 50);
    EXPECT_FALSE(store.HasKey("big"));
}

TEST_F(PreferenceStoreTest, SharedStoreFollowsTheFolderItIsPointedAt) {
    TempFolder other;
    PreferenceStore::UseFolder(folder.path);
    Prefs::SetInt("kx_firstRewardedInfoSent", 1);
    PreferenceStore::UseFolder(other.path);  // commits and closes the first
    EXPECT_FALSE(Prefs::HasKey("kx_firstRewardedInfoSent"));
    Prefs::SetString("only-here", "x");
    EXPECT_TRUE(Prefs::Save());
    EXPECT_EQ(PreferenceStore::Shared().FilePath(), other / "prefs.sqlite");
    PreferenceStore::UseFolder(folder.path);
    EXPECT_EQ(Prefs::GetInt("kx_firstRewardedInfoSent"), 1);
    EXPECT_FALSE(Prefs::HasKey("only-here"));
    PreferenceStore::UseFolder({});  // lazily: nothing is opened in the real persistent folder
}

// A phone may end a paused app without another word: what was written is on disk as the pause begins,
// what the game's own pause handlers write included.
TEST_F(PreferenceStoreTest, TheSharedStoreCommitsAsTheApplicationPauses) {
    PreferenceStore::UseFolder(folder.path);
    World world;
    world.ApplicationPauseEvent.Add([](bool paused) {
        if (paused) Prefs::SetInt("n_Money_count", 275);
    });
    Prefs::SetInt("n_Money_count", 250);
    Prefs::SetString("kx_lastCurrencyBonusClaimTimestamp", "638000000000000000");
    EXPECT_FALSE(PreferenceStore(File()).HasKey("n_Money_count")) << "not committed yet";

    world.SetPaused(PauseSource::Scripted, true);
    {
        PreferenceStore onDisk(File());
        EXPECT_EQ(onDisk.GetInt("n_Money_count"), 275);
        EXPECT_EQ(onDisk.GetString("kx_lastCurrencyBonusClaimTimestamp"), "638000000000000000");
    }
    world.SetPaused(PauseSource::Scripted, false);
    PreferenceStore::UseFolder({});
}

}  // namespace
}  // namespace zemba
