// A save survives its writer being killed at any moment: a child process rewrites one save file in
// a loop, alternating a short and a long record, and is killed with SIGKILL at a random point, many
// times over. After every kill the file must be exactly one of the two records.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "engine/storage/File.h"
#include "engine/storage/PersistentFolder.h"
#include "game/framework/SaveUtility.h"
#include "tests/engine/storage/TempFolder.h"
#include "tests/game/framework/SaveTestRecords.h"

namespace zemba {
namespace {

using namespace zemba::test;

constexpr int KILLS = 200;
constexpr const char* SAVE_NAME = "turretUpgrades";

UpgradeData Upgrades(int count) {
    UpgradeData upgrades;
    for (int i = 0; i < count; ++i) upgrades.data.push_back({static_cast<TurretType>(i % 3), i});
    return upgrades;
}

// Never returns: saves long, short, long, ... and reports each finished save with one byte on `done`.
[[noreturn]] void WriteForever(int done, const UpgradeData& shortRecord, const UpgradeData& longRecord) {
    for (bool useLong = true;; useLong = !useLong) {
        SaveUtility::SaveToDisk(useLong ? longRecord : shortRecord, SAVE_NAME);
        char tick = 1;
        if (write(done, &tick, 1) != 1) _exit(3);
    }
}

TEST(SaveUtilityCrash, KilledWriterLeavesTheOldRecordOrTheNewOneNeverABrokenOne) {
    TempFolder folder;
    LogCapture log;
    ScopedDataDir dataDir(folder.path);
    const UpgradeData shortRecord = Upgrades(1);
    const UpgradeData longRecord = Upgrades(2000);  // some 50 KB: slow enough to be killed inside
    const std::string shortText = JsonRecord::ToText(shortRecord);
    const std::string longText = JsonRecord::ToText(longRecord);
    const std::filesystem::path file = folder / (std::string(SAVE_NAME) + ".zemba");
    ASSERT_TRUE(SaveUtility::SaveToDisk(shortRecord, SAVE_NAME));

    std::mt19937 rng(1729);
    int sawShort = 0, sawLong = 0, killedMidWrite = 0;
    for (int round = 0; round < KILLS; ++round) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            WriteForever(pipeEnds[1], shortRecord, longRecord);
        }
        close(pipeEnds[1]);
        // Let the child finish 0 to 3 saves, then strike somewhere inside the next one.
        int finished = std::uniform_int_distribution<int>(0, 3)(rng);
        for (int i = 0; i < finished; ++i) {
            char tick = 0;
            ASSERT_EQ(read(pipeEnds[0], &tick, 1), 1);
        }
        usleep(std::uniform_int_distribution<unsigned>(0, 1500)(rng));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(pipeEnds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;

        SCOPED_TRACE("kill " + std::to_string(round));
        std::string bytes = ReadBytes(file);
        ASSERT_TRUE(bytes == shortText || bytes == longText) << "torn file of " << bytes.size() << " bytes";
        (bytes == shortText ? sawShort : sawLong)++;
        if (File::Exists(File::TemporaryPathFor(file))) ++killedMidWrite;
        std::optional<UpgradeData> loaded = SaveUtility::LoadFromDisk<UpgradeData>(SAVE_NAME);
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(*loaded == shortRecord || *loaded == longRecord);
    }
    // Both records were really being replaced, so the kills fell between and inside writes.
    EXPECT_GT(sawShort, 0);
    EXPECT_GT(sawLong, 0);
    EXPECT_EQ(log.Count(LogType::Warning) + log.Count(LogType::Error), 0u);
    RecordProperty("killedMidWrite", killedMidWrite);

    // The staging file a kill may have left is no obstacle to the next save.
    ASSERT_TRUE(SaveUtility::SaveToDisk(longRecord, SAVE_NAME));
    EXPECT_EQ(ReadBytes(file), longText);
    EXPECT_FALSE(File::Exists(File::TemporaryPathFor(file)));
}

}  // namespace
}  // namespace zemba
