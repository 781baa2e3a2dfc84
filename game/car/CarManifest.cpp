/*
 * Reads and parses the manifest, accepts only an object at its root, and cuts out the members a
 * reader asks for.
 */
#include "game/car/CarManifest.h"

#include "engine/core/Log.h"
#include "engine/storage/File.h"

namespace zemba {

std::optional<OrderedJson> CarManifest::Read(const std::string& file) {
    std::string error;
    std::optional<OrderedJson> json;
    if (const std::optional<std::string> text = File::ReadAllText(file, &error)) json = JsonRecord::Parse(*text, &error);
    // Valid JSON such as [1, 2] parses without a failure, so the log line needs its reason from
    // here.
    if (json && !json->is_object()) error = "its root is not an object";
    if (json && json->is_object()) return json;
    Debug::LogError(file + ": cannot be read as the car parts manifest (" + error + ").");
    return std::nullopt;
}

OrderedJson CarManifest::Members(const OrderedJson& manifest, std::initializer_list<std::string_view> names) {
    OrderedJson out = OrderedJson::object();
    if (!manifest.is_object()) return out;
    for (std::string_view name : names) {
        auto it = manifest.find(std::string(name));
        // Names the manifest lacks stay absent; they are not added as null.
        if (it != manifest.end()) out[std::string(name)] = *it;
    }
    return out;
}

}  // namespace zemba
