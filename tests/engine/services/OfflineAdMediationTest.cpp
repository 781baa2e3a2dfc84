// The offline ad-mediation SDK fails every request, later and on the main thread, and the account key
// it is handed never reaches the log, the run report or a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/RunReport.h"
#include "engine/core/World.h"
#include "engine/services/OfflineAdMediation.h"
#include "engine/services/PlatformServices.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

using test::LogCapture;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// Calls the offline SDK, pumps frames through World, and compares the events that come back as
// lines of text collected by EventRecorder. The later tests follow this one key value from its
// source, either the environment or the settings file, through SdkKey into the services, then
// search log entries, report and files for it. Its unusual text makes a plain substring search
// enough. KeyEnvironment and TempFolder must be set up before the key is read, because
// SdkKey::FromSettings looks at both.
constexpr const char* SECRET = "k3y-0f-th3-publ1sh3r-Zq9";

// Sets (or clears) the key's environment variable for one test and puts the old value back.
class KeyEnvironment {
public:
    // A null value unsets the variable, while "" sets it to an empty string; the key tests need
    // both states. The old value is copied into a string first, because setenv may invalidate the
    // pointer getenv returned.
    explicit KeyEnvironment(const char* value) {
        if (const char* old = std::getenv(NAME)) previous = old;
        if (value)
            ::setenv(NAME, value, 1);
        else
            ::unsetenv(NAME);
    }
    // Runs on an early return from a failed ASSERT too, so one failing test does not change the
    // environment of the next.
    ~KeyEnvironment() {
        if (previous)
            ::setenv(NAME, previous->c_str(), 1);
        else
            ::unsetenv(NAME);
    }
    // A copy would put the old value back a second time, perhaps over a later change.
    KeyEnvironment(const KeyEnvironment&) = delete;
    KeyEnvironment& operator=(const KeyEnvironment&) = delete;

private:
    static constexpr const char* NAME = "ZEMBA_AD_SDK_KEY";
    // Empty when the variable was unset, which is restored by unsetting it and not by writing "".
    std::optional<std::string> previous;
};

// Names just the two codes the tests expect; another code becomes "other" and shows up as a
// mismatch in the compared line.
const char* Name(AdErrorCode code) {
    switch (code) {
        case AdErrorCode::NoNetwork: return "NoNetwork";
        case AdErrorCode::NotReady: return "NotReady";
        default: return "other";
    }
}

// Every event of the SDK, as "event unit code" lines in arrival order.
struct EventRecorder {
    // The handlers keep this and are not removed again, so the recorder must stay at its address
    // and be alive whenever the SDK raises an event.
    explicit EventRecorder(AdMediationSdk& sdk) {
        sdk.SdkInitializedEvent.Add([this](bool ok) { lines.push_back(ok ? "initialized ok" : "initialized failed"); });
        Plain(sdk.InterstitialLoadedEvent, "interstitial loaded");
        Plain(sdk.InterstitialDisplayedEvent, "interstitial displayed");
        Plain(sdk.InterstitialHiddenEvent, "interstitial hidden");
        Plain(sdk.RewardedLoadedEvent, "rewarded loaded");
        Plain(sdk.RewardedDisplayedEvent, "rewarded displayed");
        Plain(sdk.RewardedHiddenEvent, "rewarded hidden");
        Plain(sdk.RewardReceivedEvent, "reward received");
        Failure(sdk.InterstitialLoadFailedEvent, "interstitial load failed");
        Failure(sdk.InterstitialDisplayFailedEvent, "interstitial display failed");
        Failure(sdk.RewardedLoadFailedEvent, "rewarded load failed");
        Failure(sdk.RewardedDisplayFailedEvent, "rewarded display failed");
    }
    // The text is captured by value because the handler runs long after this call has returned.
    void Plain(Event<const std::string&>& event, std::string what) {
        event.Add([this, what](const std::string& unit) { lines.push_back(what + " " + unit); });
    }
    void Failure(Event<const std::string&, const AdError&>& event, std::string what) {
        event.Add([this, what](const std::string& unit, const AdError& e) {
            lines.push_back(what + " " + unit + " " + Name(e.code));
        });
    }
    std::vector<std::string> lines;
};

// Members are built in the order written: the SDK needs the world, and the recorder subscribes to
// the finished SDK before a test can make a request.
class OfflineAdMediationTest : public ::testing::Test {
protected:
    World world;
    LogCapture log;
    OfflineAdMediation sdk{world};
    EventRecorder events{sdk};
};

TEST_F(OfflineAdMediationTest, EveryRequestFailsInALaterFrame) {
    struct Case {
        const char* label;
        std::function<void(AdMediationSdk&)> call;
        const char* event;
    };
    const Case cases[] = {
        {"start-up", [](AdMediationSdk& s) { s.Initialize(SdkKey(SECRET)); }, "initialized failed"},
        {"load interstitial", [](AdMediationSdk& s) { s.LoadInterstitial("inter-unit"); },
         "interstitial load failed inter-unit NoNetwork"},
        {"show interstitial", [](AdMediationSdk& s) { s.ShowInterstitial("inter-unit"); },
         "interstitial display failed inter-unit NotReady"},
        {"load rewarded", [](AdMediationSdk& s) { s.LoadRewarded("rewarded-unit"); },
         "rewarded load failed rewarded-unit NoNetwork"},
        {"show rewarded", [](AdMediationSdk& s) { s.ShowRewarded("rewarded-unit"); },
         "rewarded display failed rewarded-unit NotReady"},
    };
    // The cases share one SDK and run in order, so each show comes after a load that failed and
    // must still report NotReady. Clearing the lines first leaves only the current case's event to
    // compare.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        events.lines.clear();
        c.call(sdk);
        EXPECT_TRUE(events.lines.empty()) << "answered inside the call";
        world.Frame(0.1);
        EXPECT_EQ(events.lines, std::vector<std::string>{c.event});
        EXPECT_FALSE(sdk.IsInitialized());
        EXPECT_FALSE(sdk.IsInterstitialReady("inter-unit"));
        EXPECT_FALSE(sdk.IsRewardedReady("rewarded-unit"));
    }
    // The lines still hold the last case's event, since clearing happens at the start of a case.
    // Three more frames must leave that count at 1.
    world.RunFrames(3, 0.1);
    EXPECT_EQ(events.lines.size(), 1u) << "an answer came twice";
}

TEST_F(OfflineAdMediationTest, AMissingKeyIsPointedOut) {
    // A default-made key is empty. The warning must name both places where a key can be supplied.
    sdk.Initialize(SdkKey());
    std::vector<std::string> warnings = log.Lines(LogType::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("ZEMBA_AD_SDK_KEY"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("ad_mediation.json"), std::string::npos) << warnings[0];
    sdk.Initialize(SdkKey(SECRET));
    // Still the one warning from the first call: starting with a key adds none.
    EXPECT_EQ(log.Count(LogType::Warning), 1u);
}

TEST_F(OfflineAdMediationTest, PrivacySettingsAreKeptAsHandedOver) {
    sdk.SetHasUserConsent(true);
    sdk.SetDoNotSell(false);
    sdk.SetIsAgeRestrictedUser(false);
    sdk.SetDataProcessingOptions({"LDU"}, 0, 0);
    // Read back with neither Initialize nor a frame in between, so the setters have to take effect
    // at once.
    const AdPrivacySettings& p = sdk.Privacy();
    EXPECT_TRUE(p.hasUserConsent);
    EXPECT_FALSE(p.doNotSell);
    EXPECT_FALSE(p.ageRestrictedUser);
    EXPECT_EQ(p.dataProcessingOptions, std::vector<std::string>{"LDU"});
    EXPECT_EQ(p.dataProcessingCountry, 0);
    EXPECT_EQ(p.dataProcessingState, 0);
}

TEST(SdkKeyTest, TheKeyComesFromTheEnvironmentOrTheSettingsFile) {
    struct Case {
        const char* label;
        const char* environment;         // null = unset
        std::optional<std::string> file;  // ad_mediation.json
        std::string key;
        std::size_t warnings;
    };
    // The key as a JSON string, quotes included, for splicing into the file texts below.
    const std::string quoted = std::string("\"") + SECRET + "\"";
    const Case cases[] = {
        {"environment", SECRET, std::nullopt, SECRET, 0},
        {"environment wins", SECRET, "{\"sdkKey\":\"other\"}", SECRET, 0},
        {"empty environment, file", "", "{\"sdkKey\":" + quoted + "}", SECRET, 0},
        {"file", nullptr, "{\"sdkKey\":" + quoted + "}", SECRET, 0},
        {"nothing", nullptr, std::nullopt, "", 0},
        {"file without the member", nullptr, "{}", "", 0},
        // The broken file holds the key: the warning must not quote it.
        {"malformed file", nullptr, "{\"sdkKey\":" + quoted, "", 1},
        {"key not a string", nullptr, "{\"sdkKey\":[" + quoted + "]}", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        LogCapture log;
        KeyEnvironment environment(c.environment);
        // No file is written for nullopt. A missing file is an ordinary state and gives an empty
        // key without a warning, unlike a file that is there but malformed.
        if (c.file) WriteBytes(folder / SdkKey::SETTINGS_FILE, *c.file);
        SdkKey key = SdkKey::FromSettings(folder.path);
        EXPECT_EQ(key.Reveal(), c.key);
        EXPECT_EQ(key.Empty(), c.key.empty());
        EXPECT_EQ(log.Count(LogType::Warning), c.warnings);
        // Looks through the entries of all log types, not just the warnings counted above.
        for (const LogEntry& e : Debug::Entries()) EXPECT_EQ(e.text.find(SECRET), std::string::npos) << e.text;
    }
}

// The whole desktop service set at work, with the key supplied both ways: afterwards neither the
// log, nor the run report, nor any file the services wrote holds it.
TEST(SdkKeyTest, TheKeyIsNeverLoggedReportedOrWritten) {
    for (bool fromEnvironment : {true, false}) {
        SCOPED_TRACE(fromEnvironment ? "environment" : "settings file");
        World world;
        TempFolder folder;
        LogCapture log;
        KeyEnvironment environment(fromEnvironment ? SECRET : nullptr);
        if (!fromEnvironment)
            WriteBytes(folder / SdkKey::SETTINGS_FILE, std::string("{\"sdkKey\":\"") + SECRET + "\"}");
        {
            // The inner scope destroys the services before the log and the folder are searched, so
            // what they log or write while shutting down is covered too.
            PlatformServices services(world, folder.path);
            AdMediationSdk& ads = services.AdMediation();
            EventRecorder events(ads);
            ads.SetHasUserConsent(true);
            const SdkKey key = services.AdSdkKey();
            // Proves that the key really reached the services; with an empty key the searches
            // below would pass without testing anything.
            ASSERT_EQ(key.Reveal(), SECRET);
            ads.Initialize(key);
            ads.ShowMediationDebugger();
            ads.LoadInterstitial("inter-unit");
            ads.LoadRewarded("rewarded-unit");
            ads.ShowInterstitial("inter-unit");
            ads.ShowRewarded("rewarded-unit");
            services.Analytics(AnalyticsService::CloudAnalytics).LogEvent("adResult:Rewarded:Fail");
            services.RemoteConfig().FetchAndActivate({});
            world.RunFrames(3, 0.1);
            // One start-up answer, two failed loads and two failed shows. The consent setting and
            // the debugger call add no event.
            EXPECT_EQ(events.lines.size(), 5u);
            EXPECT_EQ(RunReport::Build(world).dump().find(SECRET), std::string::npos);
        }
        // An empty log would make the next loop pass without checking a single entry.
        ASSERT_FALSE(Debug::Entries().empty());
        for (const LogEntry& e : Debug::Entries()) EXPECT_EQ(e.text.find(SECRET), std::string::npos) << e.text;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
            if (entry.path().filename() == SdkKey::SETTINGS_FILE) continue;  // where the publisher put it
            EXPECT_EQ(ReadBytes(entry.path()).find(SECRET), std::string::npos) << entry.path();
        }
    }
}

}  // namespace
}  // namespace zemba
