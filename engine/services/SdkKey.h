// The ad-mediation account key: a secret of the publisher's account. It is never built into the game
// and never written anywhere (log, report, save or record file). It comes from the environment,
// ZEMBA_AD_SDK_KEY, or else from "ad_mediation.json" in the persistent folder ({"sdkKey":"..."}).
// The type has no stream or string conversion, so it cannot slip into a log line by accident; only
// the SDK call that needs it reads it, through Reveal().
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace zemba {

class SdkKey {
public:
    static constexpr std::string_view ENVIRONMENT_VARIABLE = "ZEMBA_AD_SDK_KEY";
    static constexpr std::string_view SETTINGS_FILE = "ad_mediation.json";

    SdkKey() = default;
    explicit SdkKey(std::string text) : value(std::move(text)) {}

    // The environment variable when set and not empty, else the settings file's "sdkKey", else empty.
    // A settings file that cannot be used gets one warning naming the file and never quoting it.
    static SdkKey FromSettings(const std::filesystem::path& folder);

    bool Empty() const { return value.empty(); }
    std::string_view Reveal() const { return value; }

private:
    std::string value;
};

}  // namespace zemba
