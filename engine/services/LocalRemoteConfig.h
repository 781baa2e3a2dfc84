// The desktop remote configuration: the "remote" values live in a local file, "remote_config.json" in
// the persistent folder, a JSON object of numbers ({"interstitial_delay":120}). Fetch-and-activate
// reads it when the answer is delivered:
//   no file          Succeeded; nothing remote is active, so every read gives its default
//   an object        Succeeded; its numbers become the active values (members that are not numbers
//                    are skipped, one warning each)
//   anything else    Failed, with one error naming the file; the values active before stay active
// The dependency check is answered from a worker thread, as the vendor's SDK does, and handed over to
// the main thread. Every answer runs in the Input phase of a later frame (see MainThreadQueue).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "engine/services/MainThreadQueue.h"
#include "engine/services/RemoteConfigService.h"

namespace zemba {

class World;

class LocalRemoteConfig final : public RemoteConfigService {
public:
    static constexpr std::string_view FILE_NAME = "remote_config.json";
    static constexpr std::string_view APP_NAME = "zemba-arena-local";

    // Reads FILE_NAME in `folder` at each fetch. Must not outlive `world`.
    LocalRemoteConfig(World& world, std::filesystem::path folder);
    ~LocalRemoteConfig() override;  // waits for a dependency check still on its worker thread

    void CheckAndFixDependencies(std::function<void(DependencyStatus)> onAnswer) override;
    std::string AppName() const override { return std::string(APP_NAME); }
    void SetDefaults(RemoteValues defaults, std::function<void()> onDone) override;
    void FetchAndActivate(std::function<void(FetchOutcome)> onDone) override;
    double GetDouble(std::string_view key) const override;

    // ---- for tests of the game's start-up ----
    // The status later checks answer (Available by default).
    void SetDependencyStatus(DependencyStatus status) { dependencyStatus = status; }
    // Cancelled or Failed: later fetches end so without reading the file, values untouched. None (the
    // default) or Succeeded: fetches read the file as above.
    void ForceFetchOutcome(std::optional<FetchOutcome> outcome) { forcedOutcome = outcome; }
    // Returns once the worker of the last dependency check has handed its answer over.
    void JoinDependencyWorker();

    const RemoteValues& ActiveValues() const { return active; }
    const RemoteValues& Defaults() const { return defaults; }
    std::filesystem::path FilePath() const { return folder / FILE_NAME; }

private:
    FetchOutcome Fetch();

    std::filesystem::path folder;
    MainThreadQueue queue;
    std::thread dependencyWorker;
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    std::optional<FetchOutcome> forcedOutcome;
    RemoteValues defaults;
    RemoteValues active;
    mutable std::set<std::string, std::less<>> warnedKeys;
};

}  // namespace zemba
