// Analytics: every event reaches the three services in its exact name and the log with the analytics
// prefix; level progression in its three forms, also as the level lifecycle reports it; before the
// analytics object exists events are only logged; the start-up order, its failure, the duplicate from a
// second entry scene, and the return from the background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/framework/GameManager.h"
#include "game/monetization/Analytics.h"
#include "game/monetization/MediationAdIntegrationProvider.h"
#include "tests/game/monetization/MonetizationFixture.h"

namespace zemba {
namespace {

using Lines = std::vector<std::string>;

// Puts the analytics object and a mediation provider into the test world, with the provider wired
// to the scripted SDK, so that a test can count what start-up asks of it.
class AnalyticsTest : public test::MonetizationFixture {
protected:
    // GameManager::reporting is static and outlives a test. Clearing it keeps hooks set by one
    // test from reporting in the next.
    ~AnalyticsTest() override { GameManager::reporting = {}; }

    Analytics* Make() {
        // The batch keeps both objects from coming to life until the SDK pointer and the link
        // between them are set.
        CreationBatch batch;
        Analytics* analytics = GameObject::Create("Analytics")->AddComponent<Analytics>();
        GameObject* ads = GameObject::Create("AdsManager");
        mediation = ads->AddComponent<MediationAdIntegrationProvider>();
        mediation->sdk = &sdk;
        analytics->mediationIntegration = mediation;
        return analytics;
    }
    LocalAnalytics& Service(AnalyticsService s) { return services.Analytics(s); }

    MediationAdIntegrationProvider* mediation = nullptr;
};

TEST_F(AnalyticsTest, BeforeTheAnalyticsObjectExistsEventsAreOnlyLogged) {
    // Make has not been called, so the static functions must work without an instance. They write
    // the log line and send nothing to the services.
    Analytics::LogEvent("firstTutorialDone");
    Analytics::LevelStarted(3);
    Analytics::LevelPassed(3);
    Analytics::LevelFailed(4);
    EXPECT_EQ(LogLines("(Analytics"), (Lines{"(Analytics - Not Initialized) firstTutorialDone",
                                            "(Analytics - Not Initialized) LevelStarted: 3",
                                            "(Analytics - Not Initialized) LevelPassed: 3",
                                            "(Analytics - Not Initialized) LevelFailed: 4"}));
    EXPECT_TRUE(AnalyticsRecords().empty());
}

// The catalogue's formats, as the sending modules build them.
TEST_F(AnalyticsTest, EveryEventReachesTheThreeServicesByItsExactName) {
    const char* events[] = {
        "ChassisB-BumperA-TireC-Sniper-2", "cosmeticBought:TireType:TireD", "turretUpgraded:Sniper:3",
        "partUpgraded:Armor:2:withCurrency", "partUpgraded:Armor:3:withRewarded", "currencyClaimed:4",
        "respawned:4", "battleDuration:4:6", "doubleCurrencyClaimed:Fail:4", "adResult:Interstitial:Fail",
        "firstRewarded:partUpgraded:Armor:4:12", "firstTutorialDone", "secondTutorialDone", "thirdTutorialDone",
    };
    // No frame runs after Make, so these events go out before the start-up sequence has had a
    // chance to run. That also keeps the session record out of the file.
    Make();
    Lines expectedLog, expectedRecords;
    for (const char* e : events) {
        Analytics::LogEvent(e);
        expectedLog.push_back(std::string("(Analytics) ") + e);
        // The inner order matters, because the file is compared line by line: each event goes to
        // app events, then game analytics, then cloud analytics. The 14 events give 42 records,
        // each with empty parameters.
        for (const char* shape : {"appEvents appEvent ", "gameAnalytics designEvent ", "cloudAnalytics event "})
            expectedRecords.push_back(shape + std::string(e) + " {}");
    }
    EXPECT_EQ(LogLines("(Analytics) "), expectedLog);
    EXPECT_EQ(AnalyticsRecords(), expectedRecords);
}

TEST_F(AnalyticsTest, LevelProgressionGoesOutInItsThreeForms) {
    Make();
    Analytics::LevelStarted(3);
    Analytics::LevelPassed(7);
    Analytics::LevelFailed(4);
    EXPECT_EQ(LogLines("(Analytics) Level"),
              (Lines{"(Analytics) LevelStarted: 3", "(Analytics) LevelPassed: 7", "(Analytics) LevelFailed: 4"}));
    // Progression goes to game analytics first, unlike plain events. The level is text in the
    // first two services and a number in the third. Cloud analytics uses one name, level_end, for
    // both outcomes and tells them apart by "success", "yes" for level 7 and "no" for level 4.
    EXPECT_EQ(AnalyticsRecords(),
              (Lines{R"(gameAnalytics progression start {"progressionLevel":"3"})",
                     R"(appEvents appEvent level_started {"level":"3","description":"level started"})",
                     R"(cloudAnalytics event level_start {"index":3})",
                     R"(gameAnalytics progression complete {"progressionLevel":"7"})",
                     R"(appEvents appEvent level_passed {"level":"7","description":"level passed","success":1})",
                     R"(cloudAnalytics event level_end {"index":7,"success":"yes"})",
                     R"(gameAnalytics progression fail {"progressionLevel":"4"})",
                     R"(appEvents appEvent level_failed {"level":"4","description":"level failed","success":0})",
                     R"(cloudAnalytics event level_end {"index":4,"success":"no"})"}));
}

TEST_F(AnalyticsTest, TheLevelLifecycleReportsThroughAnalytics) {
    Make();
    // This connects the game manager's reporting to analytics. StartGame and EndGame below then
    // report with no direct call to Analytics in the test.
    Analytics::ConnectLevelProgress();
    // The level number in the reports comes from this hook, so the 7 in the log shows that the
    // hook was asked.
    GameManager::reporting.cumulativeLevelIndex = []() -> std::optional<int> { return 7; };
    GameManager* gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
    gm->StartGame();
    gm->EndGame(true);
    EXPECT_EQ(LogLines("(Analytics) Level"), (Lines{"(Analytics) LevelStarted: 7", "(Analytics) LevelPassed: 7"}));
    // Two reports, started and passed, to three services each make six records.
    EXPECT_EQ(AnalyticsRecords().size(), 6u);
}

TEST_F(AnalyticsTest, StartUpStartsTheServicesThenTheMediationSdkOnce) {
    Make();
    Frames(1);  // Start: the app-events service is asked to initialise
    // The mediation SDK must wait until the app-events service has answered, so one frame is too
    // early for it.
    EXPECT_EQ(sdk.initializeCalls, 0);
    Frames(3);
    EXPECT_TRUE(Service(AnalyticsService::AppEvents).IsInitialized());
    EXPECT_TRUE(Service(AnalyticsService::GameAnalytics).IsInitialized());
    EXPECT_TRUE(Service(AnalyticsService::AppEvents).AdvertiserTrackingEnabled());
    EXPECT_EQ(sdk.initializeCalls, 1);
    EXPECT_EQ(LogLines("(Analytics) SDK Init complete."), Lines{"(Analytics) SDK Init complete."});
    // Start-up itself writes one record, the app activation. Tests that count records after
    // running frames have to allow for it.
    EXPECT_EQ(AnalyticsRecords(), Lines{"appEvents session activateApp {}"});
    // Ten further frames would show an initialisation that is repeated on each update.
    Frames(10);
    EXPECT_EQ(sdk.initializeCalls, 1);
}

TEST_F(AnalyticsTest, WhenTheAppEventsServiceFailsToStartNothingElseStarts) {
    // The service has to be told to fail before any frame runs, because it is asked to initialise
    // in the first one.
    Service(AnalyticsService::AppEvents).SetInitializeSucceeds(false);
    Make();
    Frames(10);
    EXPECT_FALSE(Service(AnalyticsService::GameAnalytics).IsInitialized());
    EXPECT_EQ(sdk.initializeCalls, 0);
    EXPECT_TRUE(LogLines("(Analytics) SDK Init complete.").empty());
    EXPECT_EQ(LogLines("(Analytics) ", LogType::Warning).size(), 1u);
    Analytics::LogEvent("respawned:1");  // events still go out
    // Three records are one event in three services. The count also shows that the failed start-up
    // wrote no activation record.
    EXPECT_EQ(AnalyticsRecords().size(), 3u);
}

TEST_F(AnalyticsTest, ASecondAnalyticsObjectSaysSoAndRemovesItself) {
    Analytics* first = Make();
    // The Ref turns false once its object is destroyed, which lets the test see the removal
    // without touching a dead object.
    Ref<GameObject> second(GameObject::Create("Analytics (2)"));
    second->AddComponent<Analytics>();
    EXPECT_EQ(LogLines("(Analytics) ", LogType::Warning),
              Lines{"(Analytics) Duplicate Analytics object. Are you loading EntryScene twice?"});
    // These frames cover both the removal of the second object and the start-up of the first.
    Frames(5);
    EXPECT_FALSE(second);
    EXPECT_EQ(Analytics::instance(), first);
    // A single line shows that the second object did not run the start-up before it went.
    EXPECT_EQ(LogLines("(Analytics) SDK Init complete.").size(), 1u);
}

TEST_F(AnalyticsTest, ReturningFromTheBackgroundActivatesTheAppAgain) {
    Make();
    // Four frames finish the start-up, so the first activation is already in the file before the
    // pause.
    Frames(4);
    // Going to the background writes nothing; the one record is the one from start-up. The second
    // is added when the event comes with false.
    world.ApplicationPauseEvent.Invoke(true);
    EXPECT_EQ(AnalyticsRecords().size(), 1u);
    world.ApplicationPauseEvent.Invoke(false);
    EXPECT_EQ(AnalyticsRecords(), (Lines{"appEvents session activateApp {}", "appEvents session activateApp {}"}));
}

}  // namespace
}  // namespace zemba
