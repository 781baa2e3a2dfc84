/*
 * Turns each analytics call into one JSON record whose kind, name and parameters depend on the
 * service this object was made for. The events all end in Write, which adds the clock time and
 * service name and appends the record to the file shared by the services. Initialisation only sets
 * a flag through the queue; no event waits for it, so events sent earlier are recorded too.
 */
#include "engine/services/LocalAnalytics.h"

#include <iterator>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace zemba {
namespace {

// These three tables are indexed by the numeric value of LevelProgression, so their order must
// follow Start 0, Complete 1, Fail 2. Only this one's size is checked, so all three must stay the
// same length.
constexpr std::string_view GAME_ANALYTICS_STATUS[] = {"start", "complete", "fail"};
constexpr std::string_view APP_EVENT_NAMES[] = {"level_started", "level_passed", "level_failed"};
constexpr std::string_view APP_EVENT_DESCRIPTIONS[] = {"level started", "level passed", "level failed"};

}  // namespace

LocalAnalytics::LocalAnalytics(World& w, AnalyticsService which, JsonLinesFile& f)
    : world(w), service(which), file(f), queue(w) {}

void LocalAnalytics::Initialize(std::function<void()> onComplete) {
    // The outcome is fixed now (as a real SDK's attempt starts now); it shows in a later frame.
    queue.Post([this, succeeds = initializeSucceeds, done = std::move(onComplete)] {
        // Set before the callback runs, so a callback that asks IsInitialized() sees this
        // attempt's outcome.
        initialized = succeeds;
        if (done) done();
    });
}

void LocalAnalytics::LogEvent(std::string_view name) {
    switch (service) {
        case AnalyticsService::GameAnalytics: Write("designEvent", name, OrderedJson::object()); break;
        case AnalyticsService::AppEvents: Write("appEvent", name, OrderedJson::object()); break;
        case AnalyticsService::CloudAnalytics: Write("event", name, OrderedJson::object()); break;
    }
}

void LocalAnalytics::LogLevelProgression(LevelProgression status, int index) {
    const auto s = static_cast<std::size_t>(status);
    // A value cast from outside the enum, such as 3, would read past the tables; it is logged and
    // leaves no record.
    if (s >= std::size(GAME_ANALYTICS_STATUS)) {
        Debug::LogWarning("Analytics: level progression status " + std::to_string(s) + " is not a status; ignored.");
        return;
    }
    OrderedJson parameters = OrderedJson::object();
    switch (service) {
        case AnalyticsService::GameAnalytics:
            parameters["progressionLevel"] = std::to_string(index);
            Write("progression", GAME_ANALYTICS_STATUS[s], std::move(parameters));
            break;
        case AnalyticsService::AppEvents:
            parameters["level"] = std::to_string(index);
            parameters["description"] = APP_EVENT_DESCRIPTIONS[s];
            // A start has no outcome yet; without this test it would be recorded as success 0,
            // like a failure.
            if (status != LevelProgression::Start) parameters["success"] = status == LevelProgression::Complete ? 1 : 0;
            Write("appEvent", APP_EVENT_NAMES[s], std::move(parameters));
            break;
        case AnalyticsService::CloudAnalytics:
            parameters["index"] = index;
            if (status != LevelProgression::Start) parameters["success"] = status == LevelProgression::Complete ? "yes" : "no";
            // Complete and Fail share one name here, so only "success" tells them apart.
            Write("event", status == LevelProgression::Start ? "level_start" : "level_end", std::move(parameters));
            break;
    }
}

void LocalAnalytics::ActivateApp() {
    if (service == AnalyticsService::AppEvents) Write("session", "activateApp", OrderedJson::object());
}

void LocalAnalytics::SetAdvertiserTrackingEnabled(bool enabled) {
    // Only remembered, never written as a record; for the other services the flag stays false.
    if (service == AnalyticsService::AppEvents) advertiserTracking = enabled;
}

void LocalAnalytics::Write(std::string_view kind, std::string_view name, OrderedJson parameters) {
    OrderedJson record = OrderedJson::object();
    record["time"] = world.clock.unscaledTime;
    record["service"] = ToString(service);
    record["kind"] = kind;
    record["name"] = name;
    record["parameters"] = std::move(parameters);
    // Append's result is dropped: JsonLinesFile logs its first failure itself, and later records
    // are then lost quietly.
    file.Append(record);
}

}  // namespace zemba
