// What the game asks of an analytics service. The game feeds three at once (a game-analytics service,
// a social network's app-events service, a cloud analytics service); each speaks this one interface and
// turns the game's calls into its own event shapes. Calls a service has no use for are accepted and
// ignored by it. Main thread only; every answer (the initialise callback) comes on the main thread in a
// later frame, never inside the call.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace zemba {

enum class AnalyticsService : std::uint8_t { GameAnalytics = 0, AppEvents = 1, CloudAnalytics = 2 };
inline constexpr int ANALYTICS_SERVICE_COUNT = 3;

enum class LevelProgression : std::uint8_t { Start = 0, Complete = 1, Fail = 2 };

// "gameAnalytics", "appEvents", "cloudAnalytics": the service names in records and log lines.
constexpr std::string_view ToString(AnalyticsService service) {
    switch (service) {
        case AnalyticsService::GameAnalytics: return "gameAnalytics";
        case AnalyticsService::AppEvents: return "appEvents";
        case AnalyticsService::CloudAnalytics: return "cloudAnalytics";
    }
    return "unknown";
}

class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;

    virtual AnalyticsService Service() const = 0;

    // Starts the service. `onComplete` (may be empty) runs once the attempt is over, in a later frame;
    // IsInitialized() then tells whether it worked. Events sent before that are still accepted.
    virtual void Initialize(std::function<void()> onComplete) = 0;
    virtual bool IsInitialized() const = 0;

    // A plain named event ("cosmeticBought:TireType:TireD").
    virtual void LogEvent(std::string_view name) = 0;
    // Level progression of the running battle's cumulative level index.
    virtual void LogLevelProgression(LevelProgression status, int index) = 0;

    // Session calls of the app-events service: the app came to the foreground; advertiser tracking.
    virtual void ActivateApp() = 0;
    virtual void SetAdvertiserTrackingEnabled(bool enabled) = 0;
};

}  // namespace zemba
