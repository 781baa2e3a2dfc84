// Where each chassis mounts its turret: one point (position and rotation on the car) per chassis type.
// Every chassis needs one, since the turret is moved to it when the car is set up; the car template's
// builder checks that with MissingChassis before it builds anything.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/vehicle/CarParts.h"

namespace zemba {

class TurretPlacer : public Component {
public:
    struct Location {
        Ref<Transform> point;  // mount position and rotation, under the car
        ChassisType type = ChassisType::ChassisA;
    };
    std::vector<Location> locations;  // authored

    // The point of the first location of that chassis, or none.
    Transform* GetParentForChassis(ChassisType type) const;

    // The first chassis type (in enumeration order) that none of `types` covers, or none when all are.
    static std::optional<ChassisType> MissingChassis(const std::vector<ChassisType>& types);
};

}  // namespace zemba
