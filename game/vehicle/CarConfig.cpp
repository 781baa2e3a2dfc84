/*
 * Forces a car's driving numbers into range, checks its part types and joins their names.
 */
#include "game/vehicle/CarConfig.h"

#include <algorithm>
#include <cmath>

namespace zemba {
namespace {

// std::clamp lets a NaN through; a NaN health or torque would poison the car's physics for good.
float ClampFinite(float value, float low, float high, float nanValue) {
    if (std::isnan(value)) return nanValue;
    return std::clamp(value, low, high);
}

}  // namespace

void CarConfig::Sanitize() {
    // Health has a floor but no ceiling: 0 becomes 1 and 9000 stays. NaN is tested first because
    // std::max(NaN, 1) would return the NaN.
    health = std::isnan(health) ? MIN_HEALTH : std::max(health, MIN_HEALTH);
    armor = ClampFinite(armor, MIN_ARMOR, MAX_ARMOR, MIN_ARMOR);
    speed = ClampFinite(speed, MIN_SPEED, MAX_SPEED, MIN_SPEED);
    handling = ClampFinite(handling, MIN_HANDLING, MAX_HANDLING, MIN_HANDLING);
}

bool CarConfig::HasValidPartTypes() const {
    return IsPartType(chassisType) && IsPartType(bumperType) && IsPartType(tireType) && IsPartType(turretType);
}

std::string CarConfig::PartNames() const {
    std::string out;
    for (std::string_view part : {PartTypeName(chassisType), PartTypeName(bumperType), PartTypeName(tireType), PartTypeName(turretType)}) {
        // The hyphen waits until something has been written, so a chassis outside its enumeration,
        // whose name is empty, leaves no leading hyphen.
        if (!out.empty()) out += '-';
        out += part;
    }
    return out;
}

}  // namespace zemba
