// What the shop's displays read from the car on the turntable: the part types it shows right now,
// owned or only tried on. The car preview implements it.
#pragma once

#include "game/vehicle/CarParts.h"

namespace zemba {

class IPartPreview {
public:
    virtual ChassisType PreviewedChassis() const = 0;
    virtual BumperType PreviewedBumper() const = 0;
    virtual TireType PreviewedTire() const = 0;

protected:
    ~IPartPreview() = default;
};

}  // namespace zemba
