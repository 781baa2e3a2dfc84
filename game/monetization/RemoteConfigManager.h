// Remotely configured numbers. Start-up: the service's dependency check (answered on the main thread),
// the defaults installed, then one fetch-and-activate; whatever the fetch's outcome (succeeded, failed,
// cancelled) the configuration counts as loaded and RemoteConfigLoadedEvent is raised, once. Until
// then, and for good when the dependency check fails, every read answers the key's default. Lives in
// the entry scene and is kept alive across scene loads; a second copy removes itself.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/services/RemoteConfigService.h"
#include "game/framework/MonoSingleton.h"

namespace zemba {

class RemoteConfigManager : public MonoSingleton<RemoteConfigManager> {
public:
    struct DefaultKeys {
        static constexpr const char* interstitialDelay = "interstitial_delay";  // seconds
    };
    static constexpr std::string_view LOG_PREFIX = "RemoteConfigManager | ";

    Event<> ServicesInitializedEvent;  // the dependency check passed
    Event<> RemoteConfigLoadedEvent;   // raised once, when the fetch has finished

    bool servicesInitialized = false;
    bool remoteConfigInitialized = false;  // defaults installed and the fetch has finished
    bool remoteConfigFetched = false;      // the fetch has finished, whatever its outcome
    std::string app;                       // the service's application name, kept after start-up
    // Every key the game reads has its default here.
    RemoteValues defaultValues{{DefaultKeys::interstitialDelay, 240.0}};

    // Runs `callback` at once when the configuration has loaded, otherwise once when it loads.
    void NotifyWhenRemoteValuesLoaded(std::function<void()> callback);
    // The remote value of `key`, or its default while the remote configuration is not available.
    float GetRemoteFloat(std::string_view key) const;

    void Awake() override;

private:
    void InitializeServices();
    void InitializeRemoteConfig();
    float DefaultOf(std::string_view key) const;
    static void Log(std::string_view text);

    // Owned by the world's platform services, which outlive every scene object.
    RemoteConfigService* service = nullptr;
};

}  // namespace zemba
