// The local analytics services: each call lands in the shared JSON-lines file in its service's shape;
// initialising answers in a later frame, never inside the call; a file that cannot be written is told
// once for all three services.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/services/LocalAnalytics.h"
#include "engine/services/PlatformServices.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

using test::LogCapture;
using test::ReadBytes;
using test::TempFolder;

// Drives the three local analytics services and compares the text they append to one shared
// JSON-lines file, character for character. Logging calls write their line at once, while
// Initialize only queues its answer, which arrives when world.Frame runs. Most tests use the
// fixture's three services; the last two build their own, one set over a device that refuses
// writes and one through PlatformServices, where SplitLines separates the result into lines.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Member order matters: the file's path comes from the folder, and the services are built from the
// world and the file. Destruction runs in reverse, so the services go before what they were given.
class LocalAnalyticsTest : public ::testing::Test {
protected:
    // The enum value is the index, so the services array must list its entries in the order of the
    // enum.
    LocalAnalytics& Of(AnalyticsService s) { return *services[static_cast<std::size_t>(s)]; }
    // ReadBytes reports a missing file as the text "<absent>". Turning that into an empty string
    // keeps the length at 0 before the first line is written; otherwise the first comparison would
    // skip 8 characters of real output.
    std::string FileText() const {
        std::string text = ReadBytes(file.Path());
        return text == "<absent>" ? std::string() : text;
    }

    World world;
    TempFolder folder;
    LogCapture log;
    JsonLinesFile file{folder / LocalAnalytics::FILE_NAME, "analytics events"};
    std::unique_ptr<LocalAnalytics> services[3] = {
        std::make_unique<LocalAnalytics>(world, AnalyticsService::GameAnalytics, file),
        std::make_unique<LocalAnalytics>(world, AnalyticsService::AppEvents, file),
        std::make_unique<LocalAnalytics>(world, AnalyticsService::CloudAnalytics, file),
    };
};

TEST_F(LocalAnalyticsTest, EachServiceWritesItsOwnShapeOfTheGamesCalls) {
    using S = AnalyticsService;
    using P = LevelProgression;
    struct Case {
        S service;
        // Takes the base interface, so a case can make the same call on whichever service it
        // names.
        std::function<void(AnalyticsBackend&)> call;
        const char* line;  // "" = the service ignores the call
    };
    // One call takes three shapes. Completing level 7 becomes "complete" with the level as the
    // string "7" for GameAnalytics, "level_passed" with success 1 for AppEvents, and "level_end"
    // with the number 7 and success "yes" for CloudAnalytics. The lines are compared as text, so
    // the order of keys and the quoting of numbers count too.
    const Case cases[] = {
        {S::GameAnalytics, [](AnalyticsBackend& a) { a.LogEvent("cosmeticBought:TireType:TireD"); },
         R"({"time":0.5,"service":"gameAnalytics","kind":"designEvent","name":"cosmeticBought:TireType:TireD","parameters":{}})"},
        {S::AppEvents, [](AnalyticsBackend& a) { a.LogEvent("ChassisB-BumperA-TireC-Sniper-2"); },
         R"({"time":0.5,"service":"appEvents","kind":"appEvent","name":"ChassisB-BumperA-TireC-Sniper-2","parameters":{}})"},
        {S::CloudAnalytics, [](AnalyticsBackend& a) { a.LogEvent("adResult:Interstitial:Fail"); },
         R"({"time":0.5,"service":"cloudAnalytics","kind":"event","name":"adResult:Interstitial:Fail","parameters":{}})"},

        {S::GameAnalytics, [](AnalyticsBackend& a) { a.LogLevelProgression(P::Start, 0); },
         R"({"time":0.5,"service":"gameAnalytics","kind":"progression","name":"start","parameters":{"progressionLevel":"0"}})"},
        {S::GameAnalytics, [](AnalyticsBackend& a) { a.LogLevelProgression(P::Complete, 7); },
         R"({"time":0.5,"service":"gameAnalytics","kind":"progression","name":"complete","parameters":{"progressionLevel":"7"}})"},
        {S::GameAnalytics, [](AnalyticsBackend& a) { a.LogLevelProgression(P::Fail, 12); },
         R"({"time":0.5,"service":"gameAnalytics","kind":"progression","name":"fail","parameters":{"progressionLevel":"12"}})"},

        {S::AppEvents, [](AnalyticsBackend& a) { a.LogLevelProgression(P::Start, 3); },
         R"({"time":0.5,"service":"appEvents","kind":"appEvent","name":"level_started","parameters":{"level":"3","description":"level started"}})"},
        {S::AppEvents, [](AnalyticsBackend& a) { a.LogLevelProgression(P::Complete, 7); },
         R"({"time":0.5,"service":"appEvents","kind":"appEvent","name":"level_passed","parameters":{"level":"7","description":"level passed","success":1}})"},
        {S::AppEvents, [](AnalyticsBackend& a) { a.LogLevelProgression(P::Fail, 4); },
         R"({"time":0.5,"service":"appEvents","kind":"appEvent","name":"level_failed","parameters":{"level":"4","description":"level failed","success":0}})"},

        {S::CloudAnalytics, [](AnalyticsBackend& a) { a.LogLevelProgression(P::Start, 1); },
         R"({"time":0.5,"service":"cloudAnalytics","kind":"event","name":"level_start","parameters":{"index":1}})"},
        {S::CloudAnalytics, [](AnalyticsBackend& a) { a.LogLevelProgression(P::Complete, 7); },
         R"({"time":0.5,"service":"cloudAnalytics","kind":"event","name":"level_end","parameters":{"index":7,"success":"yes"}})"},
        {S::CloudAnalytics, [](AnalyticsBackend& a) { a.LogLevelProgression(P::Fail, 2); },
         R"({"time":0.5,"service":"cloudAnalytics","kind":"event","name":"level_end","parameters":{"index":2,"success":"no"}})"},

        {S::AppEvents, [](AnalyticsBackend& a) { a.ActivateApp(); },
         R"({"time":0.5,"service":"appEvents","kind":"session","name":"activateApp","parameters":{}})"},
        {S::GameAnalytics, [](AnalyticsBackend& a) { a.ActivateApp(); }, ""},
        {S::CloudAnalytics, [](AnalyticsBackend& a) { a.ActivateApp(); }, ""},
    };
    // Two frames of 0.25 give the "time":0.5 that each expected line carries.
    world.RunFrames(2, 0.25);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The cases share one growing file, so its length before the call marks where this call's
        // own output starts.
        const std::string before = FileText();
        c.call(Of(c.service));
        // An empty expected line means that the call must add nothing, not even a newline.
        EXPECT_EQ(FileText().substr(before.size()), *c.line ? std::string(c.line) + "\n" : "");
    }
    // Ignoring a call is normal behaviour, so the cases with no output must not warn either.
    EXPECT_EQ(log.Count(LogType::Warning) + log.Count(LogType::Error), 0u);
}

TEST_F(LocalAnalyticsTest, TimeIsTheRealTimeSinceStartEvenWhenTheGameIsFrozen) {
    world.Frame(1.0);
    Time::SetTimeScale(0.0f);
    // This half second passes at time scale 0. Real time reaches 1.0 + 0.5 = 1.5, where scaled
    // time would have stayed at 1.0.
    world.Frame(0.5);
    Of(AnalyticsService::CloudAnalytics).LogEvent("firstTutorialDone");
    // The time scale is global, so it is put back before the checks and cannot freeze a later
    // test.
    Time::SetTimeScale(1.0f);
    EXPECT_EQ(ReadBytes(file.Path()),
              R"({"time":1.5,"service":"cloudAnalytics","kind":"event","name":"firstTutorialDone","parameters":{}})"
              "\n");
}

TEST_F(LocalAnalyticsTest, InitialiseAnswersInALaterFrameAndNeverInsideTheCall) {
    LocalAnalytics& social = Of(AnalyticsService::AppEvents);
    int answers = 0;
    int depth = 0;
    std::vector<std::uint64_t> frames;
    // The callback is a named std::function captured by reference so that it can hand itself to
    // Initialize again from inside its own answer.
    std::function<void()> onComplete = [&] {
        // Raised on entry and lowered on exit, so an Initialize that answered at once would be
        // seen here as a depth of 2.
        ++depth;
        EXPECT_EQ(depth, 1) << "answered inside a call";
        ++answers;
        frames.push_back(Time::frameCount());
        // Asking again from inside the answer is answered a frame later, not nested in this one.
        if (answers == 1) social.Initialize(onComplete);
        --depth;
    };
    social.Initialize(onComplete);
    EXPECT_EQ(answers, 0);
    EXPECT_FALSE(social.IsInitialized());
    world.Frame(0.1);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(social.IsInitialized());
    world.RunFrames(3, 0.1);
    // The first request is answered in frame 1; the one made inside that answer waits for frame 2.
    // The remaining frames add nothing, so each request is answered exactly once.
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{1, 2}));
}

TEST_F(LocalAnalyticsTest, AFailedStartIsAnsweredToo) {
    LocalAnalytics& social = Of(AnalyticsService::AppEvents);
    // The callback carries no result, so a caller learns of the failure only by asking
    // IsInitialized afterwards.
    social.SetInitializeSucceeds(false);
    bool answered = false;
    social.Initialize([&] { answered = true; });
    world.Frame(0.1);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(social.IsInitialized());
    // An empty callback is allowed.
    social.SetInitializeSucceeds(true);
    // The service must check for an empty callback before answering, since calling an empty
    // std::function throws.
    social.Initialize({});
    world.Frame(0.1);
    EXPECT_TRUE(social.IsInitialized());
}

TEST_F(LocalAnalyticsTest, OnlyTheAppEventsServiceKeepsAdvertiserTracking) {
    for (LocalAnalytics* s : {&Of(AnalyticsService::GameAnalytics), &Of(AnalyticsService::AppEvents),
                              &Of(AnalyticsService::CloudAnalytics)})
        s->SetAdvertiserTrackingEnabled(true);
    // The setter is accepted by all three services, but two of them drop the value and go on
    // reporting false.
    EXPECT_FALSE(Of(AnalyticsService::GameAnalytics).AdvertiserTrackingEnabled());
    EXPECT_TRUE(Of(AnalyticsService::AppEvents).AdvertiserTrackingEnabled());
    EXPECT_FALSE(Of(AnalyticsService::CloudAnalytics).AdvertiserTrackingEnabled());
}

TEST(LocalAnalyticsFailureTest, AFileThatCannotBeWrittenIsToldOnceForAllServices) {
    // On Linux, /dev/full can be opened but refuses every write with "No space left on device",
    // which gives a full disk on demand.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    World world;
    LogCapture log;
    JsonLinesFile full("/dev/full", "analytics events");
    LocalAnalytics game(world, AnalyticsService::GameAnalytics, full);
    LocalAnalytics social(world, AnalyticsService::AppEvents, full);
    LocalAnalytics cloud(world, AnalyticsService::CloudAnalytics, full);
    // Five rounds over three services with two calls each make 30 lines that cannot be written.
    // The single error is possible because the failure is remembered by the shared file, not by
    // each service.
    for (int i = 0; i < 5; ++i)
        for (AnalyticsBackend* a : {static_cast<AnalyticsBackend*>(&game), static_cast<AnalyticsBackend*>(&social),
                                    static_cast<AnalyticsBackend*>(&cloud)}) {
            a->LogEvent("respawned:" + std::to_string(i));
            a->LogLevelProgression(LevelProgression::Fail, i);
        }
    world.Frame(0.1);
    // Asserted rather than expected, because the next check reads the first error.
    ASSERT_EQ(log.Count(LogType::Error), 1u);
    EXPECT_EQ(log.Lines(LogType::Error)[0],
              "Cannot write \"/dev/full\" (No space left on device): analytics events are not recorded for the rest "
              "of this run.");
}

TEST(PlatformServicesTest, TheThreeServicesShareOneFileInTheFolder) {
    World world;
    TempFolder folder;
    {
        // The inner scope ends the life of the services, so that Current can be checked both while
        // they exist and after they are gone.
        PlatformServices services(world, folder.path);
        EXPECT_EQ(PlatformServices::Current(), &services);
        for (AnalyticsService s : {AnalyticsService::GameAnalytics, AnalyticsService::AppEvents,
                                   AnalyticsService::CloudAnalytics}) {
            EXPECT_EQ(services.Analytics(s).Service(), s);
            services.Analytics(s).LogEvent("secondTutorialDone");
        }
    }
    EXPECT_EQ(PlatformServices::Current(), nullptr);
    // Lines are appended in the order of the calls, so they follow the order of the loop above.
    std::vector<std::string> lines = SplitLines(ReadBytes(folder / "analytics.jsonl"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("\"service\":\"gameAnalytics\""), std::string::npos);
    EXPECT_NE(lines[1].find("\"service\":\"appEvents\""), std::string::npos);
    EXPECT_NE(lines[2].find("\"service\":\"cloudAnalytics\""), std::string::npos);
}

}  // namespace
}  // namespace zemba
