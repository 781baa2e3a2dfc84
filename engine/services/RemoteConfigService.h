// What the game asks of the cloud remote-configuration service: a dependency check, default values,
// fetch-and-activate, and numbers by key. Main thread only. Every answer comes on the main thread in a
// later frame, never inside the call; the dependency check, which a vendor's SDK answers from a worker
// thread, is handed over to the main thread before it reaches the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace zemba {

enum class DependencyStatus : std::uint8_t {
    Available = 0,       // every dependency is present: the service can be used
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableOther,
};

enum class FetchOutcome : std::uint8_t { Succeeded = 0, Failed = 1, Cancelled = 2 };

constexpr std::string_view ToString(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

constexpr std::string_view ToString(FetchOutcome outcome) {
    switch (outcome) {
        case FetchOutcome::Succeeded: return "Succeeded";
        case FetchOutcome::Failed: return "Failed";
        case FetchOutcome::Cancelled: return "Cancelled";
    }
    return "Failed";
}

// Remote values by key; std::less<> so a std::string_view finds a key without a copy.
using RemoteValues = std::map<std::string, double, std::less<>>;

class RemoteConfigService {
public:
    virtual ~RemoteConfigService() = default;

    // Checks (and where it can, fixes) what the service needs; `onAnswer` gets the status.
    virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> onAnswer) = 0;
    // The service's application name, for the start-up log line.
    virtual std::string AppName() const = 0;

    // Replaces the defaults (at once: GetDouble sees them straight away); `onDone` confirms.
    virtual void SetDefaults(RemoteValues defaults, std::function<void()> onDone) = 0;
    // Fetches the remote values and, on success, makes them the active ones. On failure or
    // cancellation the values active before stay active.
    virtual void FetchAndActivate(std::function<void(FetchOutcome)> onDone) = 0;

    // The active value of `key`, else its default, else 0 (with one warning per such key).
    virtual double GetDouble(std::string_view key) const = 0;
};

}  // namespace zemba
