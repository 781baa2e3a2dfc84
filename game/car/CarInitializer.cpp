#include "game/car/CarInitializer.h"

#include "engine/core/GameObject.h"
#include "game/car/BodyPaint.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleTuning.h"
#include "game/vehicle/VehicleUnit.h"
#include "game/voxel/VoxelStructure.h"

namespace zemba {

CarSetup CarSetup::FromTuning(const VehicleTuning& tuning) {
    CarSetup s;
    s.health = tuning.damage.maxHP;
    s.armor = tuning.damage.armor;
    s.speed = tuning.controller.maxMotorTorque;
    s.handling = tuning.controller.maxSteeringAngle;
    return s;
}

void CarInitializer::SetForInitialization(const CarSetup& value) { setup = value; }

void CarInitializer::Initialize() {
    if (initialized) return;
    initialized = true;
    if (!setup.bodyClouds.empty())
        if (auto* structure = GetComponentInChildren<VoxelStructure>(true)) structure->Initialize(setup.bodyClouds);
    if (auto* unit = GetComponent<VehicleUnit>()) unit->Initialize(setup.health);
    if (auto* receiver = GetComponent<CollisionDamageReceiver>()) receiver->Initialize(setup.armor);
    if (auto* vc = GetComponent<VehicleController>()) {
        vc->Initialize(setup.speed, setup.handling);
        // The car sets off the way it faces, not toward a zero heading.
        vc->ResetHeading();
        vc->heading.currentValue = vc->heading.targetValue;
    }
    if (auto* paint = GetComponentInChildren<BodyPaint>(true)) paint->paint = setup.paint;
}

}  // namespace zemba
