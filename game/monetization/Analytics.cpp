/*
 * Fans each game event out to the platform's analytics backends, mirrors it in the engine log, and
 * brings the SDKs up in order. Awake fills the backend table, Start initialises the app-events
 * backend, and ContinueInitialize does the rest a frame later. The static calls reach the table
 * through the singleton and skip empty slots, so they work without the object or the platform
 * services. The table is filled completely or not at all, so Start tests one entry to know about
 * all of them.
 */
#include "game/monetization/Analytics.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/services/PlatformServices.h"
#include "engine/text/Format.h"
#include "game/framework/GameManager.h"
#include "game/monetization/MediationAdIntegrationProvider.h"

namespace zemba {
namespace {

// Indexed by the numeric value of LevelProgression, so the order must follow that enum.
constexpr std::string_view PROGRESSION_LOG[] = {"LevelStarted: ", "LevelPassed: ", "LevelFailed: "};

}  // namespace

void Analytics::Log(std::string_view text, LogType type) {
    std::string line(HasInstance() ? "(Analytics) " : "(Analytics - Not Initialized) ");
    line += text;
    Debug::Write(type, line);
}

AnalyticsBackend* Analytics::Service(AnalyticsService service) const {
    return services[static_cast<std::size_t>(service)];
}

void Analytics::LogEvent(std::string_view eventName) {
    Log(eventName);
    Analytics* self = instance();
    if (!self) return;
    for (AnalyticsService s : {AnalyticsService::AppEvents, AnalyticsService::GameAnalytics, AnalyticsService::CloudAnalytics})
        if (AnalyticsBackend* backend = self->Service(s)) backend->LogEvent(eventName);
}

// Levels go through the backends' own progression call rather than LogEvent. The log line is
// written even with no instance: Start with index 12 logs "LevelStarted: 12" after the prefix.
void Analytics::Progression(LevelProgression status, int index) {
    if (Analytics* self = instance()) {
        for (AnalyticsService s : {AnalyticsService::GameAnalytics, AnalyticsService::AppEvents, AnalyticsService::CloudAnalytics})
            if (AnalyticsBackend* backend = self->Service(s)) backend->LogLevelProgression(status, index);
    }
    Log(std::string(PROGRESSION_LOG[static_cast<std::size_t>(status)]) + FormatInt(index));
}

void Analytics::LevelStarted(int index) { Progression(LevelProgression::Start, index); }
void Analytics::LevelPassed(int index) { Progression(LevelProgression::Complete, index); }
void Analytics::LevelFailed(int index) { Progression(LevelProgression::Fail, index); }

// The targets are static functions, so the hooks stay callable when no Analytics object exists.
void Analytics::ConnectLevelProgress() {
    GameManager::reporting.levelStarted = &Analytics::LevelStarted;
    GameManager::reporting.levelPassed = &Analytics::LevelPassed;
    GameManager::reporting.levelFailed = &Analytics::LevelFailed;
}

void Analytics::Awake() {
    MonoSingleton::Awake();
    // A duplicate leaves before it fills its table or subscribes, so a resume is not handled
    // twice.
    if (IsStray()) {
        Log("Duplicate Analytics object. Are you loading EntryScene twice?", LogType::Warning);
        return;
    }
    DontDestroyOnLoad(&gameObject());
    if (PlatformServices* platform = PlatformServices::Current()) {
        for (int i = 0; i < ANALYTICS_SERVICE_COUNT; ++i)
            services[static_cast<std::size_t>(i)] = &platform->Analytics(static_cast<AnalyticsService>(i));
    }
    pauseListener = World::Current().ApplicationPauseEvent.Add(this, &Analytics::OnApplicationPause);
}

void Analytics::OnDestroy() {
    // Still 0 in a duplicate, which never subscribed.
    if (pauseListener) World::Current().ApplicationPauseEvent.Remove(pauseListener);
}

void Analytics::Start() {
    if (IsStray()) return;
    AnalyticsBackend* appEvents = Service(AnalyticsService::AppEvents);
    if (!appEvents) {
        Log("No analytics services on this platform; events are only logged.", LogType::Warning);
        return;
    }
    Log("Starting the analytics SDKs.");
    if (appEvents->IsInitialized()) {
        Log("App events SDK already initialized.");
        StartRoutine(ContinueOnNextFrame());
        return;
    }
    // The answer may come after this object has gone, so the callback holds a Ref and tests it
    // before use.
    appEvents->Initialize([self = Ref<Analytics>(this)] {
        if (!self) return;
        if (self->Service(AnalyticsService::AppEvents)->IsInitialized())
            self->StartRoutine(self->ContinueOnNextFrame());
        else
            Log("Failed to initialize the app events SDK; the other SDKs are not started.", LogType::Warning);
    });
}

Routine Analytics::ContinueOnNextFrame() {
    co_await NextFrame{};
    ContinueInitialize();
}

// Reached only once the app-events backend has reported itself initialised, which also proves the
// table is filled; hence no null tests on the backends.
void Analytics::ContinueInitialize() {
    Service(AnalyticsService::GameAnalytics)->Initialize(nullptr);
    AnalyticsBackend* appEvents = Service(AnalyticsService::AppEvents);
    appEvents->SetAdvertiserTrackingEnabled(true);
    appEvents->ActivateApp();
    if (mediationIntegration) mediationIntegration->StartSDK();
    Log("SDK Init complete.");
}

void Analytics::OnApplicationPause(bool paused) {
    AnalyticsBackend* appEvents = Service(AnalyticsService::AppEvents);
    // A resume before initialisation is skipped, because ContinueInitialize makes the first
    // activation itself.
    if (paused || !appEvents || !appEvents->IsInitialized()) return;
    appEvents->ActivateApp();
    Log("Resumed: app activated again.");
}

}  // namespace zemba
