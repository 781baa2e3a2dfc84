/*
 * Finds a chassis' mount point by linear scan, and checks a list of chassis types for gaps.
 */
#include "game/turret/TurretPlacer.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace zemba {

Transform* TurretPlacer::GetParentForChassis(ChassisType type) const {
    for (const Location& l : locations)
        if (l.type == type) return l.point.Get();
    return nullptr;
}

std::optional<ChassisType> TurretPlacer::MissingChassis(const std::vector<ChassisType>& types) {
    // Casting each index to a type relies on the enumeration's values running from 0 without gaps.
    for (int i = 0; i < PartTypeCount<ChassisType>(); ++i) {
        const auto chassis = static_cast<ChassisType>(i);
        if (std::find(types.begin(), types.end(), chassis) == types.end()) return chassis;
    }
    return std::nullopt;
}

}  // namespace zemba
