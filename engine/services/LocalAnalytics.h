// The desktop analytics services: every event the game sends is appended as one JSON line to a file in
// the persistent folder ("analytics.jsonl"), which the three services share:
//   {"time":12.5,"service":"cloudAnalytics","kind":"event","name":"level_end","parameters":{"index":7,"success":"yes"}}
// time = seconds of real time since play began (the world's unscaled clock: identical headless runs
// write identical lines). Each service writes the shapes its vendor's SDK would send:
//   gameAnalytics   plain event: kind "designEvent"; progression: kind "progression", name "start",
//                   "complete" or "fail", parameters {"progressionLevel":"7"}
//   appEvents       plain event: kind "appEvent"; progression: kind "appEvent", name "level_started",
//                   "level_passed" or "level_failed", parameters {"level":"7","description":"level
//                   passed","success":1} (success 1 / 0 on passed / failed, absent on started);
//                   ActivateApp: kind "session", name "activateApp"
//   cloudAnalytics  plain event: kind "event"; progression: kind "event", name "level_start" with
//                   {"index":7}, or "level_end" with {"index":7,"success":"yes"} ("no" on a failure)
// Initialise answers in the next frame's Input phase (see MainThreadQueue), never inside the call.
#pragma once

#include <functional>
#include <string_view>

#include "engine/services/AnalyticsBackend.h"
#include "engine/services/JsonLinesFile.h"
#include "engine/services/MainThreadQueue.h"

namespace zemba {

class World;

class LocalAnalytics final : public AnalyticsBackend {
public:
    static constexpr std::string_view FILE_NAME = "analytics.jsonl";

    // `file` is shared by the services and must outlive them; so must `world`.
    LocalAnalytics(World& world, AnalyticsService service, JsonLinesFile& file);

    AnalyticsService Service() const override { return service; }
    void Initialize(std::function<void()> onComplete) override;
    bool IsInitialized() const override { return initialized; }
    void LogEvent(std::string_view name) override;
    void LogLevelProgression(LevelProgression status, int index) override;
    void ActivateApp() override;
    void SetAdvertiserTrackingEnabled(bool enabled) override;

    // For tests of the game's start-up: whether later Initialize calls succeed (they do by default).
    void SetInitializeSucceeds(bool succeeds) { initializeSucceeds = succeeds; }
    bool AdvertiserTrackingEnabled() const { return advertiserTracking; }

private:
    void Write(std::string_view kind, std::string_view name, OrderedJson parameters);

    World& world;
    AnalyticsService service;
    JsonLinesFile& file;
    MainThreadQueue queue;
    bool initialized = false;
    bool initializeSucceeds = true;
    bool advertiserTracking = false;
};

}  // namespace zemba
