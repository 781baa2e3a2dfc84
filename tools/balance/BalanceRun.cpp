/*
 * Plays each battle as a child process of its own and turns the results into tables. A
 * single-threaded loop starts battles up to the job limit, polls them for their end and kills
 * those that run too long, so the shared records need no lock. Prepare lays out the full battle
 * list first, and from then on a battle is known by its index there. However a battle ends, it
 * goes through Count once, unless the run is interrupted; the tables are written after the last
 * one. The scratch folder outlives the run if a battle failed or the run was interrupted.
 */
#include "tools/balance/BalanceRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/jobs/Jobs.h"
#include "engine/storage/File.h"
#include "game/battle/LevelDatabaseSO.h"
#include "tools/balance/BalanceTable.h"
#include "tools/balance/BattleHandOff.h"

// POSIX leaves this declaration to the program; Spawn hands the tool's own environment on to the
// game.
extern char** environ;

namespace zemba::balance {
namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// A signal handler may do very little, so it only sets this flag, and the loop in Run does the
// stopping. volatile sig_atomic_t is the type the language allows a handler to write.
volatile std::sig_atomic_t g_interrupted = 0;
void OnInterrupt(int) { g_interrupted = 1; }

// One live child process. The steady clock keeps the timeout right when the system time is
// changed.
struct Running {
    std::size_t index = 0;  // into the battle list
    pid_t pid = 0;
    Clock::time_point started;
};

// Why the game stopped, from the end of its output: its own last "zemba: ..." line, else its last line.
std::string LastWords(const fs::path& log) {
    // Only the end of the log is read, however long the game talked. A log of 10000 bytes is read
    // from byte 1808, so the first line seen may be the tail of a longer one.
    constexpr std::streamoff TAIL = 8192;
    constexpr std::size_t LONGEST = 200;
    // Opened at the end, so that tellg gives the size; a log that is missing or empty gives no
    // words.
    std::ifstream in(log, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size <= 0) return {};
    const std::streamoff tail = std::min(size, TAIL);
    std::string text(static_cast<std::size_t>(tail), '\0');
    in.seekg(size - tail);
    in.read(text.data(), tail);
    std::string last, own;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        last = line;
        if (line.rfind("zemba:", 0) == 0) own = line;
    }
    std::string words = own.empty() ? last : own;
    if (words.size() > LONGEST) words = words.substr(0, LONGEST) + "...";
    return words;
}

// Starts the battle with its output in `log`; the pid, or -1 with `error` said.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& log, std::string& error) {
    // These pointers reach into args, which must stay unchanged until posix_spawn returns.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attributes);
    // With no input to read, a game cannot wait on the terminal or take its keys.
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order they were added: stdout must be the log already when stderr is
    // made a copy of it.
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    // Group 0 makes the child the leader of a new process group whose id is its pid. That is what
    // lets kill(-pid) reach its own children too, and it keeps a Ctrl-C at the terminal from going
    // straight to the games. The flag set next is needed for the group to take effect.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number itself, so rc, not errno, goes to strerror.
    if (rc != 0) {
        error = "could not start " + args[0] + ": " + std::strerror(rc);
        return -1;
    }
    return pid;
}

// What the ended process and its report say about the battle.
void ReadOutcome(int status, const fs::path& folder, BattleRecord& record) {
    if (WIFSIGNALED(status)) {
        record.failure = "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
        return;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        record.failure = "exited with code " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        if (std::string line = LastWords(folder / "game.log"); !line.empty()) record.failure += ": " + line;
        return;
    }
    std::string error;
    const std::optional<std::string> text = File::ReadAllText(folder / "report.json", &error, 64 << 20);
    if (!text) {
        record.failure = "wrote no report" + (error.empty() ? std::string() : " (" + error + ")");
        return;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value instead of a throw.
    const nlohmann::json report = nlohmann::json::parse(*text, nullptr, false);
    if (report.is_discarded()) {
        record.failure = "wrote a report that is not JSON";
        return;
    }
    ReadBattleReport(report, record);
}

// The line under which the table can be made again: it names the levels, battles and seed but
// leaves out jobs and timeout. The step is spelled out here and again in BattleArguments, so
// change both together.
std::string HowMade(const BalanceOptions& o) {
    const std::string levels = o.firstLevel == o.lastLevel ? std::to_string(o.firstLevel)
                                                           : std::to_string(o.firstLevel) + "-" + std::to_string(o.lastLevel);
    return "Made with `build/tools/balance/zemba_balance --levels " + levels + " --battles " + std::to_string(o.battles) + " --seed " +
           std::to_string(o.seed) + "` (see tools/balance/README.md): " + std::to_string(o.battles) +
           " autopilot battles per level, battle b of every level seeded " + std::to_string(o.seed) +
           " + b, each a headless run at a fixed step of 0.0166667 s, with a new player's car (the garage's default "
           "parts, the turret at its first level).";
}

// Start and Finish each work this path out from the record, so it must depend on nothing that
// changes in between. Level and battle together keep battles running side by side apart; battle 0
// of level 3 gets "level3-battle1".
fs::path BattleFolder(const fs::path& scratch, const BattleRecord& r) {
    return scratch / ("level" + std::to_string(r.level) + "-battle" + std::to_string(r.battle + 1));
}

// Good for one Run: Prepare adds to the battle list, and the failure count is not set back.
class BalanceRunner {
public:
    explicit BalanceRunner(const BalanceOptions& o) : options(o) {}

    int Run() {
        if (!Prepare()) return EXIT_BAD_USE;
        // Set only once Prepare is through; before that no child is running, and an interrupt ends
        // the tool in the usual way.
        std::signal(SIGINT, OnInterrupt);
        std::signal(SIGTERM, OnInterrupt);
        std::size_t next = 0;
        std::vector<Running> running;
        const auto timeout = std::chrono::duration<double>(options.timeoutSeconds);
        while (next < battles.size() || !running.empty()) {
            if (g_interrupted) {
                StopAll(running);
                std::fprintf(stderr, "\nzemba_balance: interrupted; no table written (the battles' folders are in %s)\n",
                             scratch.c_str());
                return EXIT_INTERRUPTED;
            }
            // next moves on even when Start fails, and a failed start takes no slot, so the
            // following battle is tried at once.
            while (running.size() < static_cast<std::size_t>(options.jobs) && next < battles.size()) {
                if (std::optional<Running> r = Start(next++)) running.push_back(*r);
            }
            bool ended = false;
            // i moves on only past a battle still running; erase below brings the next one to the
            // same place.
            for (std::size_t i = 0; i < running.size();) {
                int status = 0;
                const pid_t got = ::waitpid(running[i].pid, &status, WNOHANG);
                // Only a battle that waitpid still finds running can be late. One that ended just
                // past its limit is judged by its report.
                const bool late = got == 0 && Clock::now() - running[i].started > timeout;
                // The minus sign kills the whole process group. The blocking wait after it
                // collects the child, which would otherwise stay behind as a zombie.
                if (late) {
                    ::kill(-running[i].pid, SIGKILL);
                    ::waitpid(running[i].pid, &status, 0);
                }
                if (got == 0 && !late) {
                    ++i;
                    continue;
                }
                // No status means timed out; passing the real one would report the tool's own
                // SIGKILL as a crash.
                Finish(running[i].index, late ? std::nullopt : std::optional<int>(status));
                running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
                ended = true;
            }
            // Sleeps only when nothing ended, so a freed slot is filled without delay and waiting
            // does not use up a processor.
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (progressOnTerminal) std::fputc('\n', stderr);
        if (!WriteTables()) return EXIT_BAD_USE;
        // Cleaning up is a courtesy: the error code keeps a folder that cannot be removed from
        // throwing or changing the result.
        if (failedCount == 0) {
            std::error_code ec;
            fs::remove_all(scratch, ec);
            return EXIT_ALL_PLAYED;
        }
        std::fprintf(stderr, "zemba_balance: %d battles failed; their folders, with the game's output in game.log, are in %s\n", failedCount,
                     scratch.c_str());
        return EXIT_SOME_FAILED;
    }

private:
    // Checks what can be checked before any battle starts, and makes the scratch folder last, so a
    // refused run leaves nothing behind. options.jobs must be at least 1 by now, because it
    // divides the threads below.
    bool Prepare() {
        catalogue = LevelDatabaseSO::Shared();
        const int levelCount = static_cast<int>(catalogue.levelData.size());
        if (options.lastLevel > levelCount) {
            std::fprintf(stderr, "zemba_balance: the catalogue (%s) has %d levels; --levels asks for up to level %d\n",
                         catalogue.source.c_str(), levelCount, options.lastLevel);
            return false;
        }
        std::error_code ec;
        // access also grants X_OK on a folder that may be entered, hence the second test for a
        // regular file.
        if (::access(options.game.c_str(), X_OK) != 0 || !fs::is_regular_file(options.game, ec)) {
            std::fprintf(stderr, "zemba_balance: the game binary '%s' is not an executable file\n", options.game.c_str());
            return false;
        }
        // mkdtemp writes the unique name over the X's in place, so the pattern has to be a string
        // of our own.
        std::string pattern = (fs::temp_directory_path(ec) / "zemba-balance-XXXXXX").string();
        if (ec || !::mkdtemp(pattern.data())) {
            std::fprintf(stderr, "zemba_balance: could not make a scratch folder for the battles in the temporary folder\n");
            return false;
        }
        scratch = pattern;
        const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        // Shares the hardware threads among the battles: 16 threads and 4 jobs give 4 workers
        // each, while 4 threads and 8 jobs give 0, which is raised to 1.
        workers = std::clamp(threads / options.jobs, 1, Jobs::MAX_WORKERS);
        for (int level = options.firstLevel; level <= options.lastLevel; ++level) {
            for (int b = 0; b < options.battles; ++b) {
                BattleRecord r;
                r.level = level;
                r.battle = b;
                // Every level gets the same seeds: seed 1 with 3 battles gives 1, 2 and 3. The sum
                // is unsigned, so past 4294967295 it wraps to 0.
                r.seed = options.seed + static_cast<std::uint32_t>(b);
                battles.push_back(r);
            }
        }
        doneByLevel.assign(static_cast<std::size_t>(options.lastLevel - options.firstLevel + 1), 0);
        progressOnTerminal = ::isatty(STDERR_FILENO) != 0;
        return true;
    }

    // Each step runs only while error is empty, so the first failure is the one told. A battle
    // that could not start is counted here, since Finish will not see it.
    std::optional<Running> Start(std::size_t index) {
        BattleRecord& r = battles[index];
        const fs::path folder = BattleFolder(scratch, r);
        std::error_code ec;
        fs::create_directories(folder / "data", ec);
        std::string error;
        if (ec) error = "could not make its folder " + folder.string() + ": " + ec.message();
        LevelData level;
        // Levels count from 1 in the options and from 0 in the catalogue.
        if (error.empty()) level = WriteBattleHandOff(folder / "data", r.level - 1, error);
        pid_t pid = -1;
        if (error.empty()) {
            BattleCommand command{options.game, level.mapBuildIndex, r.seed, workers, (folder / "data").string(),
                                  (folder / "report.json").string()};
            pid = Spawn(BattleArguments(command), folder / "game.log", error);
        }
        if (pid < 0) {
            r.failure = error;
            Count(r, folder);
            return std::nullopt;
        }
        return Running{index, pid, Clock::now()};
    }

    // `status` is the process's wait status; none when it was stopped for running too long.
    void Finish(std::size_t index, std::optional<int> status) {
        BattleRecord& r = battles[index];
        const fs::path folder = BattleFolder(scratch, r);
        if (status) {
            ReadOutcome(*status, folder, r);
        } else {
            char seconds[32];
            // %g prints 300 as "300", where std::to_string would add six decimals.
            std::snprintf(seconds, sizeof seconds, "%g", options.timeoutSeconds);
            r.failure = std::string("timed out after ") + seconds + " s";
        }
        Count(r, folder);
    }

    // To be called once per battle, as ShowProgress compares these counts with options.battles. It
    // deletes the folder of a battle that did not fail, so the report must have been read by then.
    void Count(BattleRecord& r, const fs::path& folder) {
        if (!r.failure.empty()) r.status = BattleStatus::Failed;
        ++doneByLevel[static_cast<std::size_t>(r.level - options.firstLevel)];
        if (r.status == BattleStatus::Failed) {
            ++failedCount;
            if (progressOnTerminal) std::fputc('\n', stderr);
            std::fprintf(stderr, "zemba_balance: failed: %s\n", DescribeFailure(r).c_str());
        } else {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
        ShowProgress();
    }

    // The first level with battles still to finish, and how many of its battles have.
    void ShowProgress() {
        // Stays at the last level when no battle is left. With levels 3-5, 10 battles each and 10,
        // 4 and 0 done, the line reads "level 4/5, battle 4/10".
        std::size_t shown = doneByLevel.size() - 1;
        for (std::size_t i = 0; i < doneByLevel.size(); ++i) {
            if (doneByLevel[i] < options.battles) {
                shown = i;
                break;
            }
        }
        // On a terminal the line is drawn over itself, and the trailing spaces wipe what a longer
        // one left; in a log each update gets its own line.
        std::fprintf(stderr, "%slevel %d/%d, battle %d/%d, %d failed%s", progressOnTerminal ? "\r" : "",
                     options.firstLevel + static_cast<int>(shown), options.lastLevel, doneByLevel[shown], options.battles, failedCount,
                     progressOnTerminal ? "   " : "\n");
        std::fflush(stderr);
    }

    // Kills every group before waiting for any, so the games die together and not one after
    // another.
    void StopAll(std::vector<Running>& running) {
        for (const Running& r : running) ::kill(-r.pid, SIGKILL);
        for (const Running& r : running) ::waitpid(r.pid, nullptr, 0);
        running.clear();
    }

    bool WriteTables() {
        std::vector<LevelSummary> levels;
        std::vector<BattleRecord> failures;
        for (int level = options.firstLevel; level <= options.lastLevel; ++level) {
            // The index is in range because Prepare refused a lastLevel beyond the catalogue.
            const LevelData& data = catalogue.levelData[static_cast<std::size_t>(level - 1)];
            levels.push_back(Summarize(level, data.levelName, data.mapBuildIndex, battles));
        }
        for (const BattleRecord& r : battles)
            if (r.status == BattleStatus::Failed) failures.push_back(r);
        const fs::path out = options.outDir;
        std::error_code ec;
        // The error code is not looked at here: if the folder cannot be made, the first write
        // below fails and says so.
        fs::create_directories(out, ec);
        const std::pair<const char*, std::string> files[] = {
            {"balance.csv", BalanceCsv(levels)},
            {"balance.md", BalanceMarkdown(levels, failures, HowMade(options))},
            {"balance.svg", BalanceSvg(levels)},
        };
        // Stops at the first file that cannot be written; those written before it stay.
        for (const auto& [name, text] : files) {
            std::string error;
            if (!File::WriteAllTextAtomic(out / name, text, &error)) {
                std::fprintf(stderr, "zemba_balance: could not write %s: %s\n", (out / name).c_str(), error.c_str());
                return false;
            }
        }
        // A game whose reports leave these out gives empty columns: say which field they wait for.
        const bool finished = std::any_of(battles.begin(), battles.end(), [](const BattleRecord& r) { return r.status != BattleStatus::Failed; });
        const bool respawnsTold = std::any_of(battles.begin(), battles.end(), [](const BattleRecord& r) { return r.respawns.has_value(); });
        const bool damageTold = std::any_of(battles.begin(), battles.end(), [](const BattleRecord& r) { return !r.damageByTurret.empty(); });
        // Says nothing when every battle failed, since the empty column then has another cause.
        if (finished && !respawnsTold) std::fprintf(stderr, "zemba_balance: no report's battle section held \"respawns\"; that column is empty\n");
        if (finished && !damageTold)
            std::fprintf(stderr, "zemba_balance: no report's \"cars\" held \"turretType\" with \"damageDealt\"; there are no damage columns\n");
        std::fprintf(stderr, "zemba_balance: wrote balance.csv, balance.md and balance.svg in %s\n", out.c_str());
        return true;
    }

    // Held by reference, so the caller's options must outlive the runner.
    const BalanceOptions& options;
    LevelDatabaseSO catalogue;
    fs::path scratch;  // the battles' folders
    int workers = 1;
    std::vector<BattleRecord> battles;  // level by level, in seed order
    // One count per level, at index level - firstLevel; failed battles count as done.
    std::vector<int> doneByLevel;
    int failedCount = 0;
    bool progressOnTerminal = false;
};

}  // namespace

// The game comes first because Spawn takes args[0] as the path to run, and posix_spawn does not
// search PATH for it.
std::vector<std::string> BattleArguments(const BattleCommand& c) {
    return {c.game,      "--headless", "--scene",   std::to_string(c.arena),   "--autopilot", "--fixed-dt",
            "0.0166667", "--seed",     std::to_string(c.seed), "--workers", std::to_string(c.workers), "--data-dir",
            c.dataDir,   "--report",   c.report};
}

int RunBalance(const BalanceOptions& options) { return BalanceRunner(options).Run(); }

}  // namespace zemba::balance
