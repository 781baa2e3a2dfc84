// The remote-config manager: defaults before anything is fetched, each fetch outcome with its log
// lines, a dependency failure that never loads, and callbacks that wait for the load or run at once.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/monetization/RemoteConfigManager.h"
#include "tests/game/monetization/MonetizationFixture.h"

namespace zemba {
namespace {

using Lines = std::vector<std::string>;

class RemoteConfigManagerTest : public test::MonetizationFixture {
protected:
    RemoteConfigManager* Make() {
        manager = GameObject::Create("RemoteConfigManager")->AddComponent<RemoteConfigManager>();
        // The counter is added after creation but before any frame has run, in time for the loaded
        // event.
        manager->RemoteConfigLoadedEvent.Add([this] { ++loadedEvents; });
        return manager;
    }
    // Frames until the manager has loaded, or `limit` frames (the dependency check answers from a thread).
    void RunStartUp(int limit = 20) {
        // The limit ends the loop when the load cannot succeed. Tests that need the loaded state
        // must check the flag themselves.
        for (int i = 0; i < limit && !manager->remoteConfigInitialized; ++i) {
            services.RemoteConfig().JoinDependencyWorker();
            Frames(1);
        }
    }
    float Delay() const { return manager->GetRemoteFloat(RemoteConfigManager::DefaultKeys::interstitialDelay); }

    RemoteConfigManager* manager = nullptr;
    int loadedEvents = 0;
};

TEST_F(RemoteConfigManagerTest, BeforeAnyRemoteDataTheDefaultIsRead) {
    // The file offers 120, but no frame runs, so nothing has been fetched and the default of 240
    // is what the manager returns.
    test::WriteBytes(folder / LocalRemoteConfig::FILE_NAME, R"({"interstitial_delay": 120})");
    Make();
    EXPECT_FLOAT_EQ(Delay(), 240.0f);
}

TEST_F(RemoteConfigManagerTest, EveryFetchOutcomeLoadsTheConfigurationOnceWithItsLogLine) {
    struct Case {
        const char* name;
        // With no forced outcome the fetch works from the file as it finds it. A forced one
        // applies whatever the file says.
        std::optional<FetchOutcome> forced;
        const char* file;  // remote_config.json, or null for none
        const char* line;
        float delay;
    };
    // The "failed" and "cancelled" rows keep a good file with 120 in place, so reading 240 shows
    // that a fetch that did not succeed changes nothing. The "unreadable file" row fails with no
    // forcing, through its content alone.
    const Case cases[] = {
        {"remote value", std::nullopt, R"({"interstitial_delay": 120})", "Fetch completed successfully!", 120.0f},
        {"nothing remote", std::nullopt, nullptr, "Fetch completed successfully!", 240.0f},
        {"failed", FetchOutcome::Failed, R"({"interstitial_delay": 120})", "Fetch encountered an error.", 240.0f},
        {"unreadable file", std::nullopt, "{not json", "Fetch encountered an error.", 240.0f},
        {"cancelled", FetchOutcome::Cancelled, R"({"interstitial_delay": 120})", "Fetch canceled.", 240.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's own world and services stay alive beside this one. The loop below
        // therefore uses the case's platform and world, and RunStartUp, which drives the
        // fixture's, would not move this manager forward.
        World caseWorld;  // a fresh game for each case
        PlatformServices& platform = PlatformServices::Install(caseWorld, folder.path);
        platform.RemoteConfig().ForceFetchOutcome(c.forced);
        // The folder is shared by all the cases, so the file of the previous one has to go, or
        // "nothing remote" would read 120.
        std::filesystem::remove(folder / LocalRemoteConfig::FILE_NAME);
        if (c.file) test::WriteBytes(folder / LocalRemoteConfig::FILE_NAME, c.file);
        // The log lines are compared as a complete list, so those of the previous case must be
        // cleared first.
        Debug::Clear();
        loadedEvents = 0;
        Make();
        for (int i = 0; i < 20 && !manager->remoteConfigInitialized; ++i) {
            platform.RemoteConfig().JoinDependencyWorker();
            caseWorld.Frame(test::FRAME);
        }
        EXPECT_EQ(LogLines("RemoteConfigManager | "),
                  (Lines{"RemoteConfigManager | Services initialized: zemba-arena-local",
                         "RemoteConfigManager | Initializing remote config...",
                         "RemoteConfigManager | Default remote config values loaded. Now fetching remote data.",
                         std::string("RemoteConfigManager | ") + c.line}));
        // A failed or cancelled fetch still ends with all three flags set. Code that waits for the
        // configuration thus goes on with the defaults instead of waiting for good.
        EXPECT_TRUE(manager->servicesInitialized && manager->remoteConfigFetched && manager->remoteConfigInitialized);
        EXPECT_FLOAT_EQ(Delay(), c.delay);
        // Five more frames would show a loaded event that is raised again after the first.
        caseWorld.RunFrames(5, test::FRAME);
        EXPECT_EQ(loadedEvents, 1);
    }
}

TEST_F(RemoteConfigManagerTest, WhenTheDependenciesAreMissingTheConfigurationNeverLoads) {
    test::WriteBytes(folder / LocalRemoteConfig::FILE_NAME, R"({"interstitial_delay": 120})");
    services.RemoteConfig().SetDependencyStatus(DependencyStatus::UnavailableUpdateRequired);
    Make();
    // The flag is not set in this test, so the loop runs its full 20 frames before the checks.
    RunStartUp();
    EXPECT_FALSE(manager->servicesInitialized);
    EXPECT_EQ(loadedEvents, 0);
    EXPECT_FLOAT_EQ(Delay(), 240.0f);
    const Lines lines = LogLines("RemoteConfigManager | ");
    // Stops the test when the count is wrong, because the next check reads the first line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("UnavailableUpdateRequired"), std::string::npos) << lines[0];
}

TEST_F(RemoteConfigManagerTest, ACallbackWaitsForTheLoadOrRunsAtOnceWhenItHasLoaded) {
    Make();
    int early = 0, late = 0;
    manager->NotifyWhenRemoteValuesLoaded([&] { ++early; });
    // The worker is not joined here, and one frame is too short for the load, so the callback must
    // still be waiting.
    Frames(1);
    EXPECT_EQ(early, 0);
    RunStartUp();
    ASSERT_TRUE(manager->remoteConfigInitialized);
    EXPECT_EQ(early, 1);
    manager->NotifyWhenRemoteValuesLoaded([&] { ++late; });
    EXPECT_EQ(late, 1) << "inside the call";
    // The further frames show that a callback is used once, whether it waited for the load or ran
    // inside the call.
    Frames(5);
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 1);
}

TEST_F(RemoteConfigManagerTest, AKeyWithoutADefaultReadsZeroWithAWarning) {
    Make();
    // Zero is also a value a key could hold, so the warning is what tells a missing default from a
    // real 0.
    EXPECT_EQ(manager->GetRemoteFloat("no_such_key"), 0.0f);
    EXPECT_EQ(LogLines("RemoteConfigManager | ", LogType::Warning).size(), 1u);
}

TEST_F(RemoteConfigManagerTest, ASecondCopyRemovesItselfAndTheFirstLoadsAlone) {
    RemoteConfigManager* first = Make();
    // The Ref turns false when its object is destroyed, which makes the removal visible to the
    // test.
    Ref<GameObject> second(GameObject::Create("RemoteConfigManager (2)"));
    second->AddComponent<RemoteConfigManager>();
    // The manager pointer was set by Make and still means the first copy, so this waits for that
    // one to load.
    RunStartUp();
    EXPECT_FALSE(second);
    EXPECT_EQ(RemoteConfigManager::instance(), first);
    // One line shows that the second copy removed itself without starting a load of its own.
    EXPECT_EQ(LogLines("RemoteConfigManager | Initializing").size(), 1u);
}

}  // namespace
}  // namespace zemba
