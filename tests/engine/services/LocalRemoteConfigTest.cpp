// The local remote configuration: what each kind of file (or a forced outcome) makes of a fetch, how a
// read falls back to the defaults, and that every answer waits for a later frame.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/World.h"
#include "engine/services/LocalRemoteConfig.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

using test::LogCapture;
using test::TempFolder;
using test::WriteBytes;

// Writes or removes the configuration file in a temporary folder, fetches through
// LocalRemoteConfig and checks both the outcome and the number read back. A read takes the
// activated value first, then the default, then zero with a warning. The file is read and its
// values activated only while world.Frame delivers the answer, so each test must run a frame
// between fetching and reading. The defaults differ from the file's numbers, which shows where a
// result came from.
constexpr const char* DELAY = "interstitial_delay";

class LocalRemoteConfigTest : public ::testing::Test {
protected:
    // No value removes the file, while an empty string writes a file of zero bytes; the two lead
    // to different outcomes. Removing a file that is not there is no error.
    void SetFile(std::optional<std::string> text) {
        if (text)
            WriteBytes(folder / LocalRemoteConfig::FILE_NAME, *text);
        else
            std::filesystem::remove(folder / LocalRemoteConfig::FILE_NAME);
    }

    // Installs the game's default and fetches; the answer must wait for the next frame.
    static FetchOutcome Fetch(World& world, LocalRemoteConfig& config) {
        // Stays empty until the callback runs, which keeps "not answered yet" apart from every
        // real outcome.
        std::optional<FetchOutcome> outcome;
        config.FetchAndActivate([&](FetchOutcome o) { outcome = o; });
        EXPECT_FALSE(outcome) << "answered inside the call";
        world.Frame(0.1);
        EXPECT_TRUE(outcome) << "not answered in the next frame";
        // The fallback lets the helper return after a missing answer, which the check above has
        // already recorded as a failure.
        return outcome.value_or(FetchOutcome::Cancelled);
    }

    World world;
    TempFolder folder;
    LogCapture log;
};

TEST_F(LocalRemoteConfigTest, FetchOutcomeFollowsTheFile) {
    struct Case {
        const char* label;
        std::optional<std::string> file;
        std::optional<FetchOutcome> forced;
        FetchOutcome outcome;
        double delay;
        std::size_t errors;
    };
    // The default is 240 and this file says 120, so reading 240 in a case that uses it proves that
    // the file's value was not activated. A missing file still counts as success with nothing
    // remote, but an empty one is malformed JSON and fails. A forced success reads the file as
    // usual, and a forced failure logs no error.
    const std::string good = R"({"interstitial_delay":120})";
    const Case cases[] = {
        {"no file", std::nullopt, std::nullopt, FetchOutcome::Succeeded, 240.0, 0},
        {"good file", good, std::nullopt, FetchOutcome::Succeeded, 120.0, 0},
        {"fraction and other keys", R"({"other":1,"interstitial_delay":90.5})", std::nullopt, FetchOutcome::Succeeded,
         90.5, 0},
        {"empty object", "{}", std::nullopt, FetchOutcome::Succeeded, 240.0, 0},
        {"malformed", R"({"interstitial_delay":)", std::nullopt, FetchOutcome::Failed, 240.0, 1},
        {"not an object", "[120]", std::nullopt, FetchOutcome::Failed, 240.0, 1},
        {"empty file", "", std::nullopt, FetchOutcome::Failed, 240.0, 1},
        {"forced cancelled", good, FetchOutcome::Cancelled, FetchOutcome::Cancelled, 240.0, 0},
        {"forced failed", good, FetchOutcome::Failed, FetchOutcome::Failed, 240.0, 0},
        {"forced succeeded", good, FetchOutcome::Succeeded, FetchOutcome::Succeeded, 120.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears what earlier cases logged, so the error count belongs to this case alone.
        Debug::Clear();
        SetFile(c.file);
        // A fresh object for each case, because a failed fetch would otherwise keep the values an
        // earlier case activated.
        LocalRemoteConfig config(world, folder.path);
        config.SetDefaults({{DELAY, 240.0}}, {});
        config.ForceFetchOutcome(c.forced);
        EXPECT_EQ(Fetch(world, config), c.outcome);
        EXPECT_EQ(config.GetDouble(DELAY), c.delay);
        EXPECT_EQ(log.Count(LogType::Error), c.errors);
        if (c.errors > 0) {
            const std::string line = log.Lines(LogType::Error).at(0);
            EXPECT_NE(line.find(config.FilePath().string()), std::string::npos) << line;
        }
    }
}

TEST_F(LocalRemoteConfigTest, AKeyMissingFromTheFileReadsItsDefault) {
    SetFile(R"({"interstitial_delay":60})");
    LocalRemoteConfig config(world, folder.path);
    config.SetDefaults({{DELAY, 240.0}, {"respawn_cost", 3.0}}, {});
    ASSERT_EQ(Fetch(world, config), FetchOutcome::Succeeded);
    EXPECT_EQ(config.GetDouble(DELAY), 60.0);
    EXPECT_EQ(config.GetDouble("respawn_cost"), 3.0);
    // Falling back to a default is normal and stays silent; only a key with no default either
    // gives a warning.
    EXPECT_EQ(log.Count(LogType::Warning), 0u);
}

TEST_F(LocalRemoteConfigTest, AKeyWithNeitherValueNorDefaultReadsZeroWithOneWarning) {
    LocalRemoteConfig config(world, folder.path);
    // Three reads but one warning: the object remembers which key it has already reported.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(config.GetDouble("unknown_key"), 0.0);
    ASSERT_EQ(log.Count(LogType::Warning), 1u);
    EXPECT_NE(log.Lines(LogType::Warning)[0].find("\"unknown_key\""), std::string::npos);
}

TEST_F(LocalRemoteConfigTest, AFailedFetchKeepsTheValuesActivatedBefore) {
    LocalRemoteConfig config(world, folder.path);
    config.SetDefaults({{DELAY, 240.0}}, {});
    SetFile(R"({"interstitial_delay":120})");
    ASSERT_EQ(Fetch(world, config), FetchOutcome::Succeeded);
    SetFile("not json");
    EXPECT_EQ(Fetch(world, config), FetchOutcome::Failed);
    // The failed fetch leaves 120 in place and does not drop back to the default of 240.
    EXPECT_EQ(config.GetDouble(DELAY), 120.0);
    config.ForceFetchOutcome(FetchOutcome::Cancelled);
    EXPECT_EQ(Fetch(world, config), FetchOutcome::Cancelled);
    EXPECT_EQ(config.GetDouble(DELAY), 120.0);
    // The file gone: the service has nothing remote any more, so the default serves again.
    config.ForceFetchOutcome(std::nullopt);
    SetFile(std::nullopt);
    EXPECT_EQ(Fetch(world, config), FetchOutcome::Succeeded);
    // A successful fetch replaces the whole set of activated values, here with an empty one, so
    // the earlier 120 is gone.
    EXPECT_EQ(config.GetDouble(DELAY), 240.0);
}

TEST_F(LocalRemoteConfigTest, MembersThatAreNotNumbersAreSkippedOneWarningEach) {
    SetFile(R"({"interstitial_delay":"120","other":true,"respawn_cost":5})");
    LocalRemoteConfig config(world, folder.path);
    config.SetDefaults({{DELAY, 240.0}}, {});
    ASSERT_EQ(Fetch(world, config), FetchOutcome::Succeeded);
    // The string "120" is not converted to a number, so the default is read. The bad member costs
    // only itself: the fetch succeeds and respawn_cost, which has no default, still reads 5 from
    // the file.
    EXPECT_EQ(config.GetDouble(DELAY), 240.0);
    EXPECT_EQ(config.GetDouble("respawn_cost"), 5.0);
    std::vector<std::string> warnings = log.Lines(LogType::Warning);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("\"interstitial_delay\" is not a number"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("\"other\" is not a number"), std::string::npos) << warnings[1];
}

TEST_F(LocalRemoteConfigTest, DefaultsServeAtOnceAndAreConfirmedNextFrame) {
    LocalRemoteConfig config(world, folder.path);
    bool confirmed = false;
    config.SetDefaults({{DELAY, 240.0}}, [&] { confirmed = true; });
    // The defaults take effect inside SetDefaults; only the confirmation waits for the frame.
    EXPECT_EQ(config.GetDouble(DELAY), 240.0);
    EXPECT_FALSE(confirmed);
    world.Frame(0.1);
    EXPECT_TRUE(confirmed);
}

TEST_F(LocalRemoteConfigTest, TheFileIsReadWhenTheAnswerIsDelivered) {
    // Values change only when the caller is told, as a download lands then.
    LocalRemoteConfig config(world, folder.path);
    config.SetDefaults({{DELAY, 240.0}}, {});
    SetFile(R"({"interstitial_delay":30})");
    std::optional<FetchOutcome> outcome;
    // The values are activated before the callback runs, so the caller can already read 30 inside
    // it.
    config.FetchAndActivate([&](FetchOutcome o) {
        outcome = o;
        EXPECT_EQ(config.GetDouble(DELAY), 30.0);
    });
    EXPECT_EQ(config.GetDouble(DELAY), 240.0);
    world.Frame(0.1);
    // The outcome stays empty if the callback never ran, so this also proves that the check inside
    // it took place.
    EXPECT_EQ(outcome, FetchOutcome::Succeeded);
}

}  // namespace
}  // namespace zemba
