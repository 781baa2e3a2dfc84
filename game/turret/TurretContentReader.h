// Reads the turret module's content files into their plain records, field by field: a missing field
// quietly keeps its default, a bad one (wrong type, not finite, out of range, an unknown name) is logged
// once, naming the file and the field, and keeps its default. Private to game/turret; it gives way to
// the shared content loader once that exists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "game/vehicle/CarParts.h"

namespace zemba::turret_content {

// The layers named (by the collision matrix) as a mask; names it does not know add nothing.
std::uint32_t LayerMask(const std::vector<std::string>& layerNames);
// The layer of that name, or the default layer 0.
int LayerNamed(std::string_view name);

// The file's JSON object, or none with one warning naming the file and what is wrong with it.
std::optional<nlohmann::json> ReadObject(const std::string& path);

class Reader {
public:
    Reader(const nlohmann::json& object, std::string file, std::string prefix = "");

    const nlohmann::json* Find(std::string_view name) const;
    // The field's elements, each an object, as readers named "field[i]"; a field that is not a list of
    // objects is logged, and so is each element that is not an object (and left out).
    std::vector<Reader> Objects(std::string_view name) const;
    // The sub-object, or none (logged when present but not an object).
    std::optional<Reader> Object(std::string_view name) const;

    void Float(std::string_view name, float& value, float min, float max) const;
    void Int(std::string_view name, int& value, int min, int max) const;
    void Bool(std::string_view name, bool& value) const;
    void String(std::string_view name, std::string& value) const;
    void Strings(std::string_view name, std::vector<std::string>& value) const;
    void Vec3(std::string_view name, glm::vec3& value, float min = -1e6f, float max = 1e6f) const;
    void Color(std::string_view name, glm::vec4& value) const;  // [r, g, b] or [r, g, b, a], each 0..1
    void Vec3List(std::string_view name, std::vector<glm::vec3>& value) const;
    // A member of a part enumeration, by its name ("MachineGun", "E_ChassisB").
    template <class E>
    bool Type(std::string_view name, E& value) const {
        const nlohmann::json* v = Find(name);
        if (!v) {
            Warn(name, "is missing", "using " + std::string(PartTypeName(value)));
            return false;
        }
        const auto parsed = v->is_string() ? PartTypeFromName<E>(v->get<std::string>()) : std::nullopt;
        if (!parsed) {
            Warn(name, "is not a " + std::string(PartTypeInfo<E>::KIND) + " name", "using " + std::string(PartTypeName(value)));
            return false;
        }
        value = *parsed;
        return true;
    }

    // "<file>: field '<prefix><name>' <problem>; <fallback>."
    void Warn(std::string_view name, std::string_view problem, std::string_view fallback) const;
    const std::string& file() const { return fileLabel; }
    std::string Field(std::string_view name) const { return prefix + std::string(name); }

private:
    const nlohmann::json* top;
    std::string fileLabel;
    std::string prefix;
};

}  // namespace zemba::turret_content
