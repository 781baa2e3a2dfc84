// Save files: the exact bytes of each record, round trips, absent files, and damaged files that load
// as absent with one warning while the player's bytes are kept beside them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/storage/File.h"
#include "engine/storage/PersistentFolder.h"
#include "game/framework/SaveUtility.h"
#include "tests/engine/storage/TempFolder.h"
#include "tests/game/framework/SaveTestRecords.h"

namespace zemba {
namespace {

using namespace zemba::test;

// Runs SaveUtility against a fresh temporary folder and checks both what its calls return and what
// they leave on disk. Tests either save through the API and read the raw bytes, or plant bytes by
// hand and load them. A damaged file must come back as an empty optional, log one warning and move
// to a ".corrupt" name, while an absent file is silent. The fixture points the data directory at
// its folder before a test body runs, so direct file access and SaveUtility see the same files.
class SaveUtilityTest : public ::testing::Test {
protected:

    // Mirrors the file name SaveUtility uses, so "arenaConfig" becomes "arenaConfig.zemba" in the
    // test's folder.
    std::filesystem::path SaveFile(const std::string& name) const { return folder / (name + ".zemba"); }

    template <class T>
    void ExpectRoundTrip(const T& record, const std::string& name) {
        // A failed ASSERT leaves only this helper, not the calling test, so later round trips in
        // the same test still run.
        ASSERT_TRUE(SaveUtility::SaveToDisk(record, name));
        std::optional<T> back = SaveUtility::LoadFromDisk<T>(name);
        // Guards the dereference below, which is undefined on an empty optional.
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, record);
    }

    // Must stay declared before dataDir, whose initialiser reads folder.path. Destruction runs in
    // reverse, so the data directory override ends while the folder object still exists.
    TempFolder folder;
    ScopedDataDir dataDir{folder.path};
};

TEST_F(SaveUtilityTest, GoodFilesHoldExactlyTheRecordsCompactText) {
    // The leading {} initialises the SaveData base; the second pair of braces fills the record's
    // own data member.
    ASSERT_TRUE(SaveUtility::SaveToDisk(ResultData{{}, {true, 120}}, "lastLevelResult"));
    ASSERT_TRUE(SaveUtility::SaveToDisk(CosmeticsData{}, "cosmeticsData"));
    ASSERT_TRUE(SaveUtility::SaveToDisk(UpgradeData{{}, {{TurretType::Sniper, -1}, {TurretType::Basic, 3}}},
                                        "turretUpgrades"));
    ArenaConfigData arena = SampleArena(1);
    ASSERT_TRUE(SaveUtility::SaveToDisk(arena, "arenaConfig"));

    struct Case {
        const char* name;
        const char* bytes;
    };
    // Key order, the lack of spaces and the number format are all pinned. Whole floats keep a
    // decimal point (100.0), integers have none (100), and a float such as 0.35 is written in
    // short form rather than with its full binary expansion.
    const Case cases[] = {
        {"lastLevelResult", "{\"data\":{\"isSuccessful\":true,\"currencyGain\":120}}"},
        {"cosmeticsData", "{\"chassis\":0,\"bumper\":0,\"tire\":0,\"turret\":0}"},
        {"turretUpgrades", "{\"data\":[{\"type\":1,\"level\":-1},{\"type\":0,\"level\":3}]}"},
        {"arenaConfig",
         "{\"config\":{\"cumulativeLevelIndex\":7,"
         "\"playerCarConfig\":{\"chassisType\":0,\"bumperType\":0,\"tireType\":1,\"turretType\":0,"
         "\"turretDamage\":12.5,\"health\":100.0,\"armor\":0.35,\"speed\":18.0,\"handling\":0.8},"
         "\"levelData\":{\"mapBuildIndex\":3,\"levelName\":\"Dust Bowl\","
         "\"meteorConfig\":{\"indicatorDuration\":1.5,\"fallDuration\":0.75,\"playerAimChance\":0.3,"
         "\"deviation\":2.25,\"damageRatio\":0.1,\"countRandomization\":{\"x\":2,\"y\":5},"
         "\"spawnDelayRandomization\":{\"x\":0.5,\"y\":3.0}},"
         "\"winPayout\":{\"limits\":{\"x\":100,\"y\":140}},\"losePayout\":{\"limits\":{\"x\":10,\"y\":20}},"
         "\"opponents\":[{\"aiBrainIndex\":0,\"carConfig\":{\"chassisType\":1,\"bumperType\":1,\"tireType\":0,"
         "\"turretType\":1,\"turretDamage\":13.5,\"health\":100.0,\"armor\":0.35,\"speed\":18.1,"
         "\"handling\":0.8}}]}}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the whole file, so even an added final newline would fail.
        EXPECT_EQ(ReadBytes(SaveFile(c.name)), c.bytes);
    }
}

TEST_F(SaveUtilityTest, EveryRecordRoundTripsEqual) {
    ExpectRoundTrip(SampleArena(3), "arenaConfig");
    // Reuses the name of the save above, so it also replaces a longer file with a shorter one.
    ExpectRoundTrip(SampleArena(0), "arenaConfig");  // a level with no opponents
    ExpectRoundTrip(ResultData{{}, {false, 0}}, "lastLevelResult");
    ExpectRoundTrip(ResultData{{}, {true, 240}}, "lastLevelResult");
    ExpectRoundTrip(CosmeticsData{{}, ChassisType::ChassisC, BumperType::BumperB, TireType::TireB, TurretType::Rocket},
                    "cosmeticsData");
    // An empty list must come back as a present record with no entries, not as a missing record.
    ExpectRoundTrip(UpgradeData{}, "turretUpgrades");
    ExpectRoundTrip(UpgradeData{{}, {{TurretType::Rocket, 2}, {TurretType::Sniper, -1}}}, "turretUpgrades");
}

TEST_F(SaveUtilityTest, NeverSavedNameLoadsAsNoneAndDeletesAsNothing) {
    LogCapture log;
    EXPECT_FALSE(SaveUtility::LoadFromDisk<ResultData>("lastLevelResult"));
    SaveUtility::DeleteData("lastLevelResult");
    EXPECT_EQ(log.Count(LogType::Warning) + log.Count(LogType::Error), 0u);
    // Neither the failed load nor the delete may create a file, not even a ".corrupt" one.
    EXPECT_TRUE(FolderEntries(folder.path).empty());
}

TEST_F(SaveUtilityTest, DeletedRecordLoadsAsNone) {
    ASSERT_TRUE(SaveUtility::SaveToDisk(ResultData{{}, {true, 120}}, "lastLevelResult"));
    SaveUtility::DeleteData("lastLevelResult");
    EXPECT_FALSE(SaveUtility::LoadFromDisk<ResultData>("lastLevelResult"));
    EXPECT_FALSE(File::Exists(SaveFile("lastLevelResult")));
}

TEST_F(SaveUtilityTest, ShorterRecordOverLongerFileLeavesNoTrailingBytes) {
    UpgradeData many;
    // Fifty entries make the first file far longer than the one-entry record that follows, so a
    // write that failed to truncate would leave old entries after the closing brace.
    for (int i = 0; i < 50; ++i) many.data.push_back({TurretType::Rocket, i});
    ASSERT_TRUE(SaveUtility::SaveToDisk(many, "turretUpgrades"));
    UpgradeData one{{}, {{TurretType::Basic, 0}}};
    ASSERT_TRUE(SaveUtility::SaveToDisk(one, "turretUpgrades"));
    EXPECT_EQ(ReadBytes(SaveFile("turretUpgrades")), "{\"data\":[{\"type\":0,\"level\":0}]}");
}

// Decision: a byte-order mark is not ours to write, but a file that differs from a good one only by
// a leading mark (a hand edit, another tool) is the player's data and loads.
TEST_F(SaveUtilityTest, ByteOrderMarkedFileStillLoads) {
    LogCapture log;
    // The hex escape \xBF ends at the brace because "{" is not a hex digit; a letter from a to f
    // there would be swallowed into the escape.
    WriteBytes(SaveFile("lastLevelResult"), "\xEF\xBB\xBF{\"data\":{\"isSuccessful\":true,\"currencyGain\":120}}");
    std::optional<ResultData> back = SaveUtility::LoadFromDisk<ResultData>("lastLevelResult");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->data, (LevelResult{true, 120}));
    EXPECT_EQ(log.Count(LogType::Warning), 0u);
}

// A good "lastLevelResult" record, padded with an unknown member to exactly `size` bytes.
std::string PaddedResult(std::size_t size) {
    const std::string head = "{\"data\":{\"isSuccessful\":true,\"currencyGain\":120},\"pad\":\"";
    // The 2 stands for the closing quote and brace. The head is 56 bytes, so size 100 gets 42
    // spaces. A size below 58 would wrap the unsigned subtraction and make std::string throw.
    return head + std::string(size - head.size() - 2, ' ') + "\"}";
}

// A good "lastLevelResult" record with an unknown member of arrays nested `depth` deep.
std::string NestedResult(int depth) {
    const std::size_t n = static_cast<std::size_t>(depth);
    // Depth 2 gives "x":[[]]. The enclosing object is a level of its own, so the whole text nests
    // one deeper than the argument.
    return "{\"data\":{\"isSuccessful\":true,\"currencyGain\":120},\"x\":" + std::string(n, '[') +
           std::string(n, ']') + "}";
}

TEST_F(SaveUtilityTest, RecordsUpToTheSizeAndDepthLimitsLoad) {
    LogCapture log;
    // Both texts sit exactly on a limit. The nested one passes MAX_NESTING_DEPTH - 1 because the
    // root object supplies the last level.
    for (const std::string& bytes : {PaddedResult(SaveUtility::MAX_SAVE_FILE_BYTES),
                                     NestedResult(JsonRecord::MAX_NESTING_DEPTH - 1)}) {
        WriteBytes(SaveFile("lastLevelResult"), bytes);
        std::optional<ResultData> back = SaveUtility::LoadFromDisk<ResultData>("lastLevelResult");
        ASSERT_TRUE(back);
        EXPECT_EQ(back->data, (LevelResult{true, 120}));
    }
    EXPECT_EQ(log.Count(LogType::Warning), 0u);
}

TEST_F(SaveUtilityTest, DamagedFileLoadsAsNoneWithOneWarningAndIsKeptAside) {
    struct Case {
        const char* name;
        // A std::string rather than a char pointer, because some cases contain zero bytes that
        // must reach the file.
        std::string bytes;
    };
    // The first two cases are otherwise good records, one byte too large and one level too deep,
    // so only the limits can reject them. The binary case passes its length of 14, since its first
    // byte is zero and would otherwise end the string at once. The bad UTF-8 sits in a member the
    // record does not have, which shows that ignored members are checked too.
    const Case cases[] = {
        {"larger than any record", PaddedResult(SaveUtility::MAX_SAVE_FILE_BYTES + 1)},
        {"nested deeper than any record", NestedResult(JsonRecord::MAX_NESTING_DEPTH)},
        {"hostile nesting", std::string(SaveUtility::MAX_SAVE_FILE_BYTES, '[')},
        {"empty file", ""},
        {"truncated JSON", "{\"data\":{\"isSuccessful\":true,\"curr"},
        {"member of the wrong type", "{\"data\":{\"isSuccessful\":\"yes\",\"currencyGain\":120}}"},
        {"nested record of the wrong type", "{\"data\":[true,120]}"},
        {"integer out of range", "{\"data\":{\"currencyGain\":99999999999}}"},
        {"not an object", "[{\"isSuccessful\":true}]"},
        {"JSON null", "null"},
        {"trailing garbage", "{\"data\":{}}{\"data\":{}}"},
        {"binary garbage", std::string("\x00\x13\xff\xfe\x89PNG\r\n\x1a\n\x00\x00", 14)},
        {"invalid UTF-8 in a string", "{\"data\":{},\"note\":\"\xc3\x28\"}"},
        {"zero-filled block (power cut)", std::string(4096, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so the count of one warning below belongs to that case
        // alone.
        LogCapture log;
        // Starts each case from an empty folder. A ".corrupt" file left by the previous case would
        // push this one to a numbered name and break the checks below.
        std::filesystem::remove_all(folder.path);
        std::filesystem::create_directory(folder.path);
        WriteBytes(SaveFile("lastLevelResult"), c.bytes);

        EXPECT_FALSE(SaveUtility::LoadFromDisk<ResultData>("lastLevelResult"));

        // An ASSERT, because the line below indexes the first warning.
        ASSERT_EQ(log.Count(LogType::Warning), 1u);
        EXPECT_EQ(log.Count(LogType::Error), 0u);
        std::string line = log.Lines(LogType::Warning)[0];
        // The warning has to name both the file that failed and the place where its bytes were
        // kept.
        EXPECT_NE(line.find(SaveFile("lastLevelResult").string()), std::string::npos) << line;
        EXPECT_NE(line.find("lastLevelResult.zemba.corrupt"), std::string::npos) << line;
        EXPECT_FALSE(File::Exists(SaveFile("lastLevelResult")));
        // The copy must match byte for byte, including the empty file and the ones holding zero
        // bytes.
        EXPECT_EQ(ReadBytes(folder / "lastLevelResult.zemba.corrupt"), c.bytes);
        // Set aside means gone from the reader's view: the next load is a plain absence, silently.
        EXPECT_FALSE(SaveUtility::LoadFromDisk<ResultData>("lastLevelResult"));
        EXPECT_EQ(log.Count(LogType::Warning), 1u);
    }
}

TEST_F(SaveUtilityTest, UnreadableFileLoadsAsNoneAndIsKeptAside) {
    LogCapture log;
    // A folder in the file's place cannot be read as a file by any user. Removing read permission
    // would not stop root.
    std::filesystem::create_directory(SaveFile("cosmeticsData"));
    EXPECT_FALSE(SaveUtility::LoadFromDisk<CosmeticsData>("cosmeticsData"));
    ASSERT_EQ(log.Count(LogType::Warning), 1u);
    EXPECT_NE(log.Lines(LogType::Warning)[0].find("unreadable"), std::string::npos);
    // Setting aside has to work on something that cannot be read, so the folder itself must turn
    // up under the new name.
    EXPECT_TRUE(std::filesystem::is_directory(folder / "cosmeticsData.zemba.corrupt"));
}

// Opening a pipe that has no writer waits for one for ever: the child gives up after 5 s, so a
// regression fails the test instead of hanging the run.
TEST_F(SaveUtilityTest, NamedPipeIsNeverOpenedAndIsKeptAside) {
    ASSERT_EQ(mkfifo(SaveFile("arenaConfig").c_str(), 0644), 0);
    // The statement runs in a child process, whose memory the test cannot see, so the result of
    // the load and the log check travel back as the exit code. If the load blocks, the alarm
    // signal kills the child, which does not count as exiting with code 0. The log is cleared
    // first so that its single entry must come from this load.
    EXPECT_EXIT(
        {
            alarm(5);
            Debug::SetEchoToStderr(false);
            Debug::Clear();
            bool none = !SaveUtility::LoadFromDisk<ArenaConfigData>("arenaConfig");
            std::vector<LogEntry> entries = Debug::Entries();
            bool warned = entries.size() == 1 && entries[0].type == LogType::Warning &&
                          entries[0].text.find("not a regular file") != std::string::npos &&
                          entries[0].text.find("arenaConfig.zemba.corrupt") != std::string::npos;
            _exit(none && warned ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The child moved the pipe on the shared file system, so the parent can check the outcome
    // here.
    EXPECT_FALSE(File::Exists(SaveFile("arenaConfig")));
    EXPECT_TRUE(std::filesystem::is_fifo(folder / "arenaConfig.zemba.corrupt"));
}

// A kill between staging and renaming leaves "<name>.zemba.tmp" behind; the next run clears them
// out before it reads or writes anything, and keeps everything else.
TEST_F(SaveUtilityTest, StagingFilesLeftByAKilledRunAreRemovedAtFirstUse) {
    LogCapture log;
    // Staging files for two records that this test never loads: the clean-up must cover the
    // folder, not just the name being asked for.
    WriteBytes(folder / "lastLevelResult.zemba.tmp", "{\"data\":{\"isSucc");
    WriteBytes(folder / "turretUpgrades.zemba.tmp", "");
    WriteBytes(SaveFile("cosmeticsData"), "{\"chassis\":2,\"bumper\":0,\"tire\":0,\"turret\":0}");
    WriteBytes(folder / "arenaConfig.zemba.corrupt", "{\"config\":");
    // The first SaveUtility call in the test, and so the one that has to trigger the clean-up.
    std::optional<CosmeticsData> loaded = SaveUtility::LoadFromDisk<CosmeticsData>("cosmeticsData");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->chassis, ChassisType::ChassisC);
    // Both staging files are gone, while the real save and the earlier ".corrupt" copy remain.
    EXPECT_EQ(FolderEntries(folder.path), (std::vector<std::string>{"arenaConfig.zemba.corrupt", "cosmeticsData.zemba"}));
    EXPECT_EQ(log.Count(LogType::Warning) + log.Count(LogType::Error), 0u);
}

// The turret shop's fallback writes a fresh record right after a failed load: the paid levels in the
// damaged file must still exist afterwards, and a second accident must not replace the first copy.
TEST_F(SaveUtilityTest, FallbackWritesNeverDestroyTheDamagedCopies) {
    LogCapture log;
    // The two damages differ in kind, one cut off mid-text and one complete JSON with a string
    // where a number belongs, and in content, so the copies can be told apart at the end.
    const std::string firstDamage = "{\"data\":[{\"type\":2,\"level\":4},{\"type\":1,\"lev";
    const std::string secondDamage = "{\"data\":[{\"type\":\"2\"}]}";
    for (const std::string& damage : {firstDamage, secondDamage}) {
        // On the second pass this overwrites the fallback saved by the first, as if that file had
        // been damaged in turn.
        WriteBytes(SaveFile("turretUpgrades"), damage);
        std::optional<UpgradeData> loaded = SaveUtility::LoadFromDisk<UpgradeData>("turretUpgrades");
        ASSERT_FALSE(loaded);
        UpgradeData fallback{{}, {{TurretType::Rocket, -1}}};
        ASSERT_TRUE(SaveUtility::SaveToDisk(fallback, "turretUpgrades"));
    }
    // The first copy keeps the plain ".corrupt" name; the second finds it taken and gets the
    // suffix ".1".
    EXPECT_EQ(ReadBytes(folder / "turretUpgrades.zemba.corrupt"), firstDamage);
    EXPECT_EQ(ReadBytes(folder / "turretUpgrades.zemba.corrupt.1"), secondDamage);
    std::optional<UpgradeData> now = SaveUtility::LoadFromDisk<UpgradeData>("turretUpgrades");
    ASSERT_TRUE(now);
    // After two accidents the live file still holds the last fallback and loads normally.
    EXPECT_EQ(now->data, (std::vector<TurretLevelData>{{TurretType::Rocket, -1}}));
}

TEST_F(SaveUtilityTest, LeftoverTemporaryDoesNotConfuseLoadOrSave) {
    LogCapture log;
    ASSERT_TRUE(SaveUtility::SaveToDisk(ResultData{{}, {true, 120}}, "lastLevelResult"));
    // Planted after a successful save, so a leftover appears beside a good file in the middle of a
    // run.
    WriteBytes(File::TemporaryPathFor(SaveFile("lastLevelResult")), "{\"data\":{\"isSucc");
    std::optional<ResultData> loaded = SaveUtility::LoadFromDisk<ResultData>("lastLevelResult");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->data.currencyGain, 120);
    ASSERT_TRUE(SaveUtility::SaveToDisk(ResultData{{}, {true, 240}}, "lastLevelResult"));
    EXPECT_EQ(SaveUtility::LoadFromDisk<ResultData>("lastLevelResult")->data.currencyGain, 240);
    // The second save went through and left no staging file behind.
    EXPECT_EQ(FolderEntries(folder.path), std::vector<std::string>{"lastLevelResult.zemba"});
    EXPECT_EQ(log.Count(LogType::Warning) + log.Count(LogType::Error), 0u);
}

TEST_F(SaveUtilityTest, FailedWriteIsReportedAndKeepsThePreviousFile) {
    LogCapture log;
    ASSERT_TRUE(SaveUtility::SaveToDisk(ResultData{{}, {true, 120}}, "lastLevelResult"));
    // A folder where the staging file must go makes the write fail before the rename (root included).
    std::filesystem::create_directory(File::TemporaryPathFor(SaveFile("lastLevelResult")));
    // Makes the blocking folder non-empty, so a plain remove cannot clear it out of the way and
    // let the write succeed.
    std::filesystem::create_directory(File::TemporaryPathFor(SaveFile("lastLevelResult")) / "pinned");
    EXPECT_FALSE(SaveUtility::SaveToDisk(ResultData{{}, {false, 0}}, "lastLevelResult"));
    ASSERT_EQ(log.Count(LogType::Error), 1u);
    EXPECT_NE(log.Lines(LogType::Error)[0].find("previous file is unchanged"), std::string::npos);
    // Still the first record: the failed save must not have touched the live file.
    EXPECT_EQ(ReadBytes(SaveFile("lastLevelResult")), "{\"data\":{\"isSuccessful\":true,\"currencyGain\":120}}");
}

}  // namespace
}  // namespace zemba
