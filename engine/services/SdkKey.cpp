/*
 * Looks for the key in the environment first and in the settings file second, and yields an empty
 * key when neither supplies one.
 */
#include "engine/services/SdkKey.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/storage/File.h"
#include "engine/storage/JsonRecord.h"

namespace zemba {

SdkKey SdkKey::FromSettings(const std::filesystem::path& folder) {
    // getenv needs a terminated string, which a string_view does not promise, hence the temporary
    // std::string. A variable set to nothing counts as unset.
    if (const char* env = std::getenv(std::string(ENVIRONMENT_VARIABLE).c_str()); env && *env) return SdkKey(env);
    const std::filesystem::path path = folder / SETTINGS_FILE;
    if (!File::Exists(path)) return SdkKey();
    // Neither the text nor the parser's message goes to the log: both can quote the key.
    std::optional<std::string> text = File::ReadAllText(path);
    std::optional<OrderedJson> json;
    if (text) json = JsonRecord::Parse(*text);
    // An unreadable file, invalid JSON and a non-object all end here with one warning.
    if (!json || !json->is_object()) {
        Debug::LogWarning("Ad mediation settings \"" + path.string() + "\" are not a JSON object; no SDK key.");
        return SdkKey();
    }
    auto member = json->find("sdkKey");
    // A missing member is a normal state and stays silent, unlike one of the wrong type.
    if (member == json->end()) return SdkKey();
    if (!member->is_string()) {
        Debug::LogWarning("Ad mediation settings \"" + path.string() + "\": \"sdkKey\" is not a string; no SDK key.");
        return SdkKey();
    }
    return SdkKey(member->get<std::string>());
}

}  // namespace zemba
