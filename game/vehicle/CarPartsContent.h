// Part types in content files (level data, part catalogues): written by member name, as designers think
// of them ("E_ChassisB", "Sniper"), or by the number a save file uses. Anything else is named in the
// loader's warning line and the field keeps its default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/storage/JsonRecord.h"
#include "game/vehicle/CarParts.h"

namespace zemba {

template <class E>
    requires requires { PartTypeInfo<E>::NAMES; }
bool ZembaReadContent(const OrderedJson& json, E& value, std::string& problem) {
    std::optional<E> parsed;
    if (json.is_string()) {
        parsed = PartTypeFromName<E>(json.get<std::string>());
    } else if (json.is_number_integer()) {
        const std::int64_t number = json.get<std::int64_t>();
        if (number >= 0 && number < PartTypeCount<E>()) parsed = static_cast<E>(number);
    }
    if (!parsed) {
        problem = "is not a " + std::string(PartTypeInfo<E>::KIND) + " (a name such as \"" +
                  std::string(PartTypeInfo<E>::NAMES[0]) + "\")";
        return false;
    }
    value = *parsed;
    return true;
}

}  // namespace zemba
