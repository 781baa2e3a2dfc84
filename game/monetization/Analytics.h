// The game's analytics: every event goes to the three analytics services of the platform (a
// game-analytics service, a social network's app events, a cloud analytics service) and to the engine
// log. Callable from anywhere at any time: before the Analytics object exists (or once it is gone) an
// event is only logged, with the prefix "(Analytics - Not Initialized) " instead of "(Analytics) ".
//
// Start-up, once per run: the app-events service is initialised, then in the following frame the
// game-analytics service, advertiser tracking and app activation, and the ad-mediation SDK (through
// mediationIntegration). If the app-events service fails to start, none of the rest starts. Lives in
// the entry scene, kept alive across loads; a second copy (the entry scene loaded twice) removes
// itself.
#pragma once

#include <array>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/services/AnalyticsBackend.h"
#include "game/framework/MonoSingleton.h"

namespace zemba {

class MediationAdIntegrationProvider;

class Analytics : public MonoSingleton<Analytics> {
public:
    // Authored: the mediation provider whose SDK starts after the analytics services; empty in builds
    // that show another provider's ads.
    Ref<MediationAdIntegrationProvider> mediationIntegration;

    // A plain event; its name follows the game's formats ("cosmeticBought:TireType:TireD").
    static void LogEvent(std::string_view eventName);
    // Level progression of the running battle's cumulative level index.
    static void LevelStarted(int index);
    static void LevelPassed(int index);
    static void LevelFailed(int index);

    // Points GameManager's level progress reports at the three calls above.
    static void ConnectLevelProgress();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static void Log(std::string_view text, LogType type = LogType::Info);
    static void Progression(LevelProgression status, int index);
    AnalyticsBackend* Service(AnalyticsService service) const;
    Routine ContinueOnNextFrame();
    void ContinueInitialize();
    void OnApplicationPause(bool paused);

    // Owned by the world's platform services, which outlive every scene object; empty without them.
    std::array<AnalyticsBackend*, ANALYTICS_SERVICE_COUNT> services{};
    ListenerId pauseListener = 0;
};

}  // namespace zemba
