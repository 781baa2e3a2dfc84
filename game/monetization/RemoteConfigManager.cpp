/*
 * Loads remote numbers through a chain of asynchronous steps and answers reads from the defaults
 * until it ends. Awake starts the dependency check, whose success raises ServicesInitializedEvent;
 * that runs InitializeRemoteConfig, which installs the defaults and then fetches. Each service
 * callback holds a Ref and stops if the manager has gone. The flags set along the way decide
 * whether GetRemoteFloat asks the service or the default table.
 */
#include "game/monetization/RemoteConfigManager.h"

#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/services/PlatformServices.h"

namespace zemba {

void RemoteConfigManager::Log(std::string_view text) {
    std::string line(LOG_PREFIX);
    line += text;
    Debug::Log(line);
}

void RemoteConfigManager::Awake() {
    MonoSingleton::Awake();
    // A second copy must not subscribe or start another fetch.
    if (IsStray()) return;
    DontDestroyOnLoad(&gameObject());
    if (PlatformServices* services = PlatformServices::Current()) service = &services->RemoteConfig();
    // Subscribed before the check starts, so the event is not missed even if the service answers
    // inside the call.
    ServicesInitializedEvent.Add(this, &RemoteConfigManager::InitializeRemoteConfig);
    InitializeServices();
}

void RemoteConfigManager::InitializeServices() {
    if (!service) {
        Log("No remote configuration service on this platform; the defaults are used.");
        return;
    }
    service->CheckAndFixDependencies([self = Ref<RemoteConfigManager>(this)](DependencyStatus status) {
        if (!self) return;
        if (status != DependencyStatus::Available) {
            Log("Could not resolve all dependencies: " + std::string(ToString(status)) +
                "; the remote configuration will not load.");
            return;
        }
        self->app = self->service->AppName();
        self->servicesInitialized = true;
        Log("Services initialized: " + self->app);
        self->ServicesInitializedEvent.Invoke();
    });
}

// Runs only from ServicesInitializedEvent, which is raised after `service` was found, so the
// pointer needs no test here.
void RemoteConfigManager::InitializeRemoteConfig() {
    Log("Initializing remote config...");
    service->SetDefaults(defaultValues, [self = Ref<RemoteConfigManager>(this)] {
        if (!self) return;
        Log("Default remote config values loaded. Now fetching remote data.");
        // Fetching waits until the defaults are installed, so the service has been given them even
        // if the fetch fails.
        self->service->FetchAndActivate([self](FetchOutcome outcome) {
            if (!self) return;
            switch (outcome) {
                case FetchOutcome::Cancelled: Log("Fetch canceled."); break;
                case FetchOutcome::Failed: Log("Fetch encountered an error."); break;
                case FetchOutcome::Succeeded: Log("Fetch completed successfully!"); break;
            }
            // Both flags are set before the event, so a listener that calls GetRemoteFloat already
            // reads from the service, and a callback registered during the event runs at once.
            self->remoteConfigFetched = true;
            self->remoteConfigInitialized = true;
            self->RemoteConfigLoadedEvent.Invoke();
        });
    });
}

// An empty callback is ignored. If the dependency check fails the event is never raised, so a
// waiting callback does not run; callers need a usable value of their own until then.
void RemoteConfigManager::NotifyWhenRemoteValuesLoaded(std::function<void()> callback) {
    if (!callback) return;
    if (remoteConfigInitialized)
        callback();
    else
        RemoteConfigLoadedEvent.Add(std::move(callback));
}

float RemoteConfigManager::GetRemoteFloat(std::string_view key) const {
    if (!service || !servicesInitialized || !remoteConfigInitialized || !remoteConfigFetched) return DefaultOf(key);
    return static_cast<float>(service->GetDouble(key));
}

// Narrows the stored double to float, so "interstitial_delay" reads as 240.0f unless its default
// is changed.
float RemoteConfigManager::DefaultOf(std::string_view key) const {
    if (auto it = defaultValues.find(key); it != defaultValues.end()) return static_cast<float>(it->second);
    // Keys are the game's own constants, so this is a programmer's slip: say so and read 0 rather than
    // stop the game.
    Debug::LogWarning(std::string(LOG_PREFIX) + "\"" + std::string(key) + "\" has no default value; reads as 0.");
    return 0.0f;
}

}  // namespace zemba
