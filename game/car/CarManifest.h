// The car parts manifest (content/data/car_parts.json) is read by several data assets, each taking
// its own members: the voxel database its chassis pairs, the tire database its tire infos, the turret
// rig its mount points and models. These are the two steps they share.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "engine/storage/JsonRecord.h"

namespace zemba {

class CarManifest {
public:
    // The file's JSON; none, after one error line naming the file and why, when it cannot be read or
    // is not a JSON object.
    static std::optional<OrderedJson> Read(const std::string& file);
    // An object of the listed members of `manifest` that it has, so the content loader sees only them.
    static OrderedJson Members(const OrderedJson& manifest, std::initializer_list<std::string_view> names);
};

}  // namespace zemba
