// The car on the turntable as the garage's economy sees it: the four parts it shows right now (owned
// or only tried on), which the shop and the turret upgrades change and the battle start, the
// statistics readouts and the turret upgrades read. The car preview implements it; the garage's pieces
// hold it as an authored Ref<Component> and reach it through AsPartPreview.
#pragma once

#include "engine/core/Component.h"
#include "game/vehicle/CarParts.h"

namespace zemba {

// One choice of the four parts of a car.
struct PartChoice {
    ChassisType chassis = ChassisType::ChassisA;
    BumperType bumper = BumperType::BumperA;
    TireType tire = TireType::TireA;
    TurretType turret = TurretType::MachineGun;
    bool operator==(const PartChoice&) const = default;
};

class IPartPreview {
public:
    virtual PartChoice PreviewedParts() const = 0;
    // The parts to show from now on; the car on show changes at the next RebuildPreview.
    virtual void SetPreviewedParts(const PartChoice& parts) = 0;
    // Rebuilds the car on show from its parts, with the wobble, particles, pulse and sound unless
    // `skipEffects`.
    virtual void RebuildPreview(bool skipEffects) = 0;

    ChassisType PreviewedChassis() const { return PreviewedParts().chassis; }
    BumperType PreviewedBumper() const { return PreviewedParts().bumper; }
    TireType PreviewedTire() const { return PreviewedParts().tire; }
    TurretType PreviewedTurret() const { return PreviewedParts().turret; }

protected:
    ~IPartPreview() = default;
};

// The preview behind an authored component; null when it is gone or is not a preview.
inline IPartPreview* AsPartPreview(Component* component) { return dynamic_cast<IPartPreview*>(component); }

}  // namespace zemba
