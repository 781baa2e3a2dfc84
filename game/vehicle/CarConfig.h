// One car's parts and driving numbers: what the arena hands each spawned car, what the garage builds
// from the equipped parts and what level data authors for each opponent. Saved with the field names
// below in this order, enumerations as integers.
#pragma once

#include <string>

#include "engine/storage/JsonRecord.h"
#include "game/vehicle/CarParts.h"

namespace zemba {

struct CarConfig {
    static constexpr float MIN_HEALTH = 1.0f;
    static constexpr float MIN_ARMOR = 0.0f;
    static constexpr float MAX_ARMOR = 1.0f;
    static constexpr float MIN_SPEED = 0.0f;
    static constexpr float MAX_SPEED = 5000.0f;
    static constexpr float MIN_HANDLING = 20.0f;
    static constexpr float MAX_HANDLING = 65.0f;

    ChassisType chassisType = ChassisType::ChassisA;
    BumperType bumperType = BumperType::BumperA;
    TireType tireType = TireType::TireA;
    TurretType turretType = TurretType::MachineGun;
    float turretDamage = 0.0f;  // per projectile, before randomisation; passed on unclamped
    float health = 100.0f;      // hit points
    float armor = 0.0f;         // fraction of each hit absorbed
    float speed = 700.0f;       // motor torque at full throttle
    float handling = 35.0f;     // steering limit, degrees

    // Clamps the driving numbers into their ranges (a non-finite number becomes the nearest bound's
    // safe value); the part types and the turret damage are left alone.
    void Sanitize();
    // True when every part type is a member of its enumeration.
    bool HasValidPartTypes() const;
    // The part types' names joined with hyphens: "ChassisB-BumperA-TireC-Sniper".
    std::string PartNames() const;

    bool operator==(const CarConfig&) const = default;
};
ZEMBA_RECORD(CarConfig, chassisType, bumperType, tireType, turretType, turretDamage, health, armor, speed, handling)

}  // namespace zemba
