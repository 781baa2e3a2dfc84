/*
 * Keeps one process-wide map of templates, created on first use and searched by name without
 * building a temporary string. The content lookup goes through the plain one and adds a warning on
 * a miss.
 */
#include "engine/core/PrefabRegistry.h"

#include <map>
#include <string>

#include "engine/core/Log.h"

namespace zemba {
namespace {

std::map<std::string, Prefab, std::less<>>& Templates() {
    static std::map<std::string, Prefab, std::less<>> templates;
    return templates;
}

}  // namespace

void PrefabRegistry::Register(Prefab prefab) {
    // Copied out first, because the prefab that holds the name is itself moved into the map.
    std::string name = prefab.name;
    Templates().insert_or_assign(std::move(name), std::move(prefab));
}

void PrefabRegistry::Unregister(std::string_view name) {
    if (auto it = Templates().find(name); it != Templates().end()) Templates().erase(it);
}

// The pointer aims into the map and stays valid until that name is unregistered; registering the
// name again changes the template behind it.
const Prefab* PrefabRegistry::Find(std::string_view name) {
    auto it = Templates().find(name);
    return it == Templates().end() ? nullptr : &it->second;
}

const Prefab* PrefabRegistry::Find(std::string_view name, std::string_view file, std::string_view field) {
    const Prefab* found = Find(name);
    if (!found)
        Debug::LogWarning(std::string(file) + ": field '" + std::string(field) + "' names the template '" + std::string(name) +
                          "', which is not registered; left out.");
    return found;
}

}  // namespace zemba
