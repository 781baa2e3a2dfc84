// Templates by name: cars, pooled pieces, effects, UI pieces. Whoever makes a template registers it
// (a scene builder, the game's set-up), and a data file refers to it by that name. The registry is
// shared by the whole process, like the materials and shaders it sits beside.
#pragma once

#include <string_view>

#include "engine/core/GameObject.h"

namespace zemba {

class PrefabRegistry {
public:
    // Under the template's own name; a template registered again under that name replaces the old one.
    static void Register(Prefab prefab);
    static void Unregister(std::string_view name);
    // Null when no template has that name.
    static const Prefab* Find(std::string_view name);
    // For a name read from content: null and one line naming the file and the field when unknown.
    static const Prefab* Find(std::string_view name, std::string_view file, std::string_view field);
};

}  // namespace zemba
