/*
 * Reads a part type from JSON by its member name, with one overload per enumeration, all passing
 * through one template.
 */
#include "game/vehicle/CarParts.h"

#include <nlohmann/json.hpp>

namespace zemba {

namespace {

template <class E>
bool ReadPartType(const nlohmann::ordered_json& json, E& value, std::string& problem) {
    // Names must match exactly, case included: "TireC" is found at index 2 and becomes
    // TireType::TireC, while "tirec" finds nothing.
    const std::optional<E> parsed = json.is_string() ? PartTypeFromName<E>(json.get<std::string>()) : std::nullopt;
    if (!parsed) {
        // The phrase has no subject ("is not a TireType name"). On failure value keeps what the
        // caller had in it.
        problem = "is not a " + std::string(PartTypeInfo<E>::KIND) + " name";
        return false;
    }
    value = *parsed;
    return true;
}

}  // namespace

bool ZembaReadContent(const nlohmann::ordered_json& json, ChassisType& value, std::string& problem) {
    return ReadPartType(json, value, problem);
}
bool ZembaReadContent(const nlohmann::ordered_json& json, BumperType& value, std::string& problem) {
    return ReadPartType(json, value, problem);
}
bool ZembaReadContent(const nlohmann::ordered_json& json, TireType& value, std::string& problem) {
    return ReadPartType(json, value, problem);
}
bool ZembaReadContent(const nlohmann::ordered_json& json, TurretType& value, std::string& problem) {
    return ReadPartType(json, value, problem);
}

}  // namespace zemba
