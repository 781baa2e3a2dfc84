// The desktop platform's services for one world, with their files in one folder (the persistent
// folder unless told otherwise): the three analytics services appending to "analytics.jsonl", the
// remote configuration read from "remote_config.json", and the offline ad-mediation SDK with its key
// from the settings (see SdkKey). Nothing here calls the network.
// Constructing one makes it current; destroying it makes the one before current again. It must not
// outlive its world. Install() hands it to the world, which destroys it after every scene object: the
// game's components may then hold on to its services for their whole life, OnDestroy included. Game
// code keeps to the interfaces (AnalyticsBackend, RemoteConfigService, AdMediationSdk); the local types
// are returned so tests can steer them.
#pragma once

#include <array>
#include <filesystem>
#include <memory>

#include "engine/core/World.h"
#include "engine/services/JsonLinesFile.h"
#include "engine/services/LocalAnalytics.h"
#include "engine/services/LocalRemoteConfig.h"
#include "engine/services/OfflineAdMediation.h"
#include "engine/services/SdkKey.h"

namespace zemba {

class PlatformServices final : public FrameSystem {
public:
    explicit PlatformServices(World& world);  // files in PersistentFolder::Path()
    PlatformServices(World& world, const std::filesystem::path& folder);
    ~PlatformServices() override;
    PlatformServices(const PlatformServices&) = delete;
    PlatformServices& operator=(const PlatformServices&) = delete;

    // A bundle owned by `world` (see above); it becomes current.
    static PlatformServices& Install(World& world, const std::filesystem::path& folder);

    static PlatformServices* Current();  // null when there is none

    LocalAnalytics& Analytics(AnalyticsService service);
    LocalRemoteConfig& RemoteConfig() { return remoteConfig; }
    OfflineAdMediation& AdMediation() { return adMediation; }
    // Read from the settings at each call, so a key is held only while it is being handed over.
    SdkKey AdSdkKey() const { return SdkKey::FromSettings(folder); }
    const std::filesystem::path& Folder() const { return folder; }

private:
    std::filesystem::path folder;
    JsonLinesFile analyticsFile;
    std::array<std::unique_ptr<LocalAnalytics>, ANALYTICS_SERVICE_COUNT> analytics;
    LocalRemoteConfig remoteConfig;
    OfflineAdMediation adMediation;
    PlatformServices* previous = nullptr;
};

}  // namespace zemba
