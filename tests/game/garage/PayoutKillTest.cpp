// The money decision under kills: a garage start-up with a won battle's payout to credit, killed with
// SIGKILL 200 times (each time once or twice before a run that finishes): at random moments of real
// time (inside a frame, a commit, a file write), at random frame boundaries, and at the frame boundary
// after the payout's commit and before its file is deleted. After every kill the count and the battle
// counter on disk belong together (both from before the payout or both from after it) and every file
// parses; after the finishing run the payout was credited exactly once, the counter advanced exactly
// once, and the result file and its mark are gone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "engine/storage/JsonRecord.h"
#include "engine/storage/PreferenceStore.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

constexpr int START_COUNT = 100, GAIN = 150, START_COUNTER = 3;
constexpr const char* COUNT_KEY = "n_Money_count";
constexpr const char* COUNTER_KEY = "kx_nextBattleKey";
constexpr const char* MARK_KEY = "kx_creditedResult";

// Starts the driver on `folder`; its output goes to `out` (or nowhere).
pid_t StartDriver(const std::filesystem::path& folder, const std::filesystem::path& out = "/dev/null") {
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
        }
        execl(ZEMBA_GARAGE_DRIVER, ZEMBA_GARAGE_DRIVER, folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

// Runs the driver in lockstep and kills it at the frame boundary where `killNow(frame, state)` first
// says so (frames count from 1; the state byte is the driver's: '0', '1' or '2'). The states seen, in
// order; the run may also finish by itself.
std::string KillAtFrame(const std::filesystem::path& folder, const std::function<bool(int, char)>& killNow) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return "";
    const pid_t child = fork();
    if (child == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        close(toChild[1]);
        close(fromChild[0]);
        execl(ZEMBA_GARAGE_DRIVER, ZEMBA_GARAGE_DRIVER, folder.c_str(), "--lockstep", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    std::string states;
    char state = 0;
    while (read(fromChild[0], &state, 1) == 1) {
        states += state;
        if (killNow(static_cast<int>(states.size()), state)) {
            ::kill(child, SIGKILL);
            break;
        }
        const char go = 1;
        if (write(toChild[1], &go, 1) != 1) break;
    }
    close(toChild[1]);
    close(fromChild[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return states;
}

int Wait(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

struct Stored {
    int count = -1, counter = -1;
    bool marked = false;
};

Stored Read(const std::filesystem::path& folder) {
    PreferenceStore store(folder / PreferenceStore::FILE_NAME);
    return {store.GetInt(COUNT_KEY, -1), store.GetInt(COUNTER_KEY, -1), store.HasKey(MARK_KEY)};
}

// Every save file is whole JSON and nothing was set aside as damaged.
void ExpectFilesParse(const std::filesystem::path& folder, const std::string& when) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".corrupt"), std::string::npos) << when << ": " << name << " was set aside";
        if (entry.path().extension() != ".zemba") continue;
        std::string error;
        EXPECT_TRUE(JsonRecord::Parse(test::ReadBytes(entry.path()), &error)) << when << ": " << name << ": " << error;
    }
}

void Prepare(const std::filesystem::path& folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        PreferenceStore store(folder / PreferenceStore::FILE_NAME);
        store.SetInt(COUNT_KEY, START_COUNT);
        store.SetInt(COUNTER_KEY, START_COUNTER);
        store.Save();
    }
    test::WriteBytes(folder / "lastLevelResult.zemba", R"({"data":{"isSuccessful":true,"currencyGain":150}})");
}

TEST(PayoutKill, AStartUpKilledAtAnyMomentCreditsThePayoutExactlyOnce) {
    test::TempFolder root;
    const std::filesystem::path folder = root / "data";

    // One whole run shows how long a start-up takes here.
    Prepare(folder);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(Wait(StartDriver(folder, root / "out.txt")), 0) << test::ReadBytes(root / "out.txt");
    const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_EQ(Read(folder).count, START_COUNT + GAIN);

    // And one in lockstep shows where the payout's commit falls among the frames.
    Prepare(folder);
    const std::string calibration = KillAtFrame(folder, [](int, char) { return false; });
    ASSERT_NE(calibration.find('1'), std::string::npos) << "a frame between the commit and the file's deletion";
    const int frames = static_cast<int>(calibration.size());

    std::mt19937 random(20260101);
    std::uniform_int_distribution<long> moment(0, runTime.count() * 6 / 5);
    std::uniform_int_distribution<int> frame(1, frames);
    int kills = 0, paidBeforeAKill = 0, killsInTheWindow = 0;
    for (int round = 0; kills < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Prepare(folder);
        const int killsThisRound = 1 + static_cast<int>(random() % 2);
        for (int k = 0; k < killsThisRound; ++k, ++kills) {
            switch (round % 3) {
                case 0: {
                    const pid_t child = StartDriver(folder);
                    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
                    ::kill(child, SIGKILL);
                    Wait(child);
                    break;
                }
                case 1: {
                    const int at = frame(random);
                    KillAtFrame(folder, [at](int f, char) { return f == at; });
                    break;
                }
                default:
                    // Right after the payout's commit; a run that finds nothing to commit stops anywhere.
                    if (KillAtFrame(folder, [](int, char state) { return state == '1'; }).back() == '1') ++killsInTheWindow;
                    break;
            }
            const Stored s = Read(folder);
            const bool paid = s.count == START_COUNT + GAIN;
            if (paid) ++paidBeforeAKill;
            EXPECT_TRUE(s.count == START_COUNT || paid) << "count " << s.count;
            EXPECT_EQ(s.counter, paid ? START_COUNTER + 1 : START_COUNTER) << "the counter moves with the payout";
            ExpectFilesParse(folder, "after kill " + std::to_string(kills));
        }
        ASSERT_EQ(Wait(StartDriver(folder, root / "out.txt")), 0) << test::ReadBytes(root / "out.txt");
        const Stored s = Read(folder);
        EXPECT_EQ(s.count, START_COUNT + GAIN);
        EXPECT_EQ(s.counter, START_COUNTER + 1);
        EXPECT_FALSE(s.marked);
        EXPECT_FALSE(std::filesystem::exists(folder / "lastLevelResult.zemba"));
        ExpectFilesParse(folder, "after the finishing run");
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(killsInTheWindow, 30);
    // The kills fell on both sides of the payout's commit.
    EXPECT_GT(paidBeforeAKill, 0);
    EXPECT_LT(paidBeforeAKill, kills);
}

}  // namespace
}  // namespace zemba
