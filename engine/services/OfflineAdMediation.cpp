/*
 * Answers each load, show and start-up request with a failure, posted to the queue so that it
 * reaches listeners after the call has returned. The four ad requests differ only in the event,
 * code and message they give to Fail. Privacy settings are just stored.
 */
#include "engine/services/OfflineAdMediation.h"

#include <string>
#include <utility>

#include "engine/core/Log.h"

namespace zemba {
namespace {
constexpr std::string_view NO_NETWORK = "no network on this platform";
constexpr std::string_view NOT_READY = "no ad is loaded";
}  // namespace

OfflineAdMediation::OfflineAdMediation(World& world) : queue(world) {}

void OfflineAdMediation::Initialize(const SdkKey& key) {
    // The key affects nothing but this warning: start-up reports false with or without one.
    if (key.Empty())
        Debug::LogWarning("Ad mediation: no SDK key is set (environment variable " +
                          std::string(SdkKey::ENVIRONMENT_VARIABLE) + ", or \"sdkKey\" in " +
                          std::string(SdkKey::SETTINGS_FILE) + " in the persistent folder).");
    Debug::Log("Ad mediation: offline build, the SDK start-up fails and every ad request will fail.");
    queue.Post([this] { SdkInitializedEvent.Invoke(false); });
}

void OfflineAdMediation::ShowMediationDebugger() {
    Debug::Log("Ad mediation: the mediation debugger needs the network; not available in this build.");
}

void OfflineAdMediation::SetDataProcessingOptions(std::vector<std::string> options, int country, int state) {
    privacy.dataProcessingOptions = std::move(options);
    privacy.dataProcessingCountry = country;
    privacy.dataProcessingState = state;
}

void OfflineAdMediation::LoadInterstitial(std::string_view adUnitId) {
    // Loads blame the missing network, while shows report NotReady, in line with the readiness
    // queries that return false.
    Fail(InterstitialLoadFailedEvent, adUnitId, AdErrorCode::NoNetwork, NO_NETWORK);
}

void OfflineAdMediation::ShowInterstitial(std::string_view adUnitId) {
    Fail(InterstitialDisplayFailedEvent, adUnitId, AdErrorCode::NotReady, NOT_READY);
}

void OfflineAdMediation::LoadRewarded(std::string_view adUnitId) {
    Fail(RewardedLoadFailedEvent, adUnitId, AdErrorCode::NoNetwork, NO_NETWORK);
}

void OfflineAdMediation::ShowRewarded(std::string_view adUnitId) {
    Fail(RewardedDisplayFailedEvent, adUnitId, AdErrorCode::NotReady, NOT_READY);
}

void OfflineAdMediation::Fail(FailureEvent& event, std::string_view adUnitId, AdErrorCode code,
                              std::string_view message) {
    // The task runs in a later frame, when the caller's string_views may no longer point at live
    // text, so unit and message are copied into strings. The event is captured by reference and
    // must still exist when the task runs.
    queue.Post([&event, unit = std::string(adUnitId), error = AdError{code, std::string(message)}] {
        event.Invoke(unit, error);
    });
}

}  // namespace zemba
