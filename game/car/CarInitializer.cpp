/*
 * Turns a clone of a car template into one particular car by pushing a CarConfig into the
 * components of its tree. The config is sanitised and its parts resolved before anything reads it,
 * so body, wheels and turret are built from the same parts. It has to be set before Initialize
 * runs, because a flag makes that work happen once. Components the clone lacks are skipped.
 */
#include "game/car/CarInitializer.h"

#include <array>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/car/BodyPaint.h"
#include "game/car/CarVoxelDatabaseSO.h"
#include "game/car/WheelVisual.h"
#include "game/turret/TurretController.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleUnit.h"
#include "game/voxel/VoxelStructure.h"

namespace zemba {
namespace {

template <class E>
void KeepPartType(const char* field, E& type, E fallback, std::string& problem) {
    if (IsPartType(type)) return;
    // The text is composed before the type is overwritten, so it shows the rejected number.
    // Further problems are joined with commas.
    problem += (problem.empty() ? "" : ", ") + std::string(field) + " " + std::to_string(static_cast<int>(type)) + " is not a " +
               std::string(PartTypeInfo<E>::KIND);
    type = fallback;
}

// A wheel visual takes its tire from the config once it knows how (WheelVisual::Initialize).
template <class W>
void InitializeWheel(W& wheel, TireType tire) {
    // The test depends on W, so for a wheel type without a matching Initialize the call is dropped
    // instead of failing to compile.
    if constexpr (requires { wheel.Initialize(tire); }) wheel.Initialize(tire);
}

}  // namespace

std::string CarInitializer::ResolveParts(CarConfig& config, const CarVoxelDatabaseSO* database) {
    const CarConfig defaults;
    std::string problem;
    KeepPartType("chassisType", config.chassisType, defaults.chassisType, problem);
    KeepPartType("bumperType", config.bumperType, defaults.bumperType, problem);
    KeepPartType("tireType", config.tireType, defaults.tireType, problem);
    KeepPartType("turretType", config.turretType, defaults.turretType, problem);
    // Runs after the single types are valid. The pair changes only when the default pair has
    // clouds itself; with an empty database the config stays as it is and no problem is reported
    // for it.
    if (database && !database->HasClouds(config.chassisType, config.bumperType) &&
        database->HasClouds(defaults.chassisType, defaults.bumperType)) {
        problem += (problem.empty() ? "" : ", ") + std::string(PartTypeName(config.chassisType)) + " with " +
                   std::string(PartTypeName(config.bumperType)) + " has no voxel clouds";
        config.chassisType = defaults.chassisType;
        config.bumperType = defaults.bumperType;
    }
    return problem;
}

void CarInitializer::SetForInitialization(const CarConfig& value) { carConfig = value; }

void CarInitializer::Initialize() {
    if (initialized) return;
    // Set before the work, so a nested call returns at once.
    initialized = true;
    carConfig.Sanitize();
    if (const std::string problem = ResolveParts(carConfig, voxelDatabase.get()); !problem.empty())
        Debug::LogWarning(gameObject().name() + ": its car config has parts the game cannot build (" + problem + "); building " +
                          carConfig.PartNames() + " instead.");

    if (auto* structure = GetComponentInChildren<VoxelStructure>(true); structure && voxelDatabase) {
        std::array<std::shared_ptr<const VoxelCloudSO>, 2> clouds;
        voxelDatabase->GetVoxelClouds(carConfig.chassisType, carConfig.bumperType, clouds[0], clouds[1]);
        structure->materialOverrides = {{BodyPaint::PAINT_MATERIAL, BodyPaint::MaterialFor(paint)}};
        // The lookup can leave either cloud null, and the body is only built from both.
        if (clouds[0] && clouds[1]) structure->Initialize(clouds);
    }
    std::vector<WheelVisual*> wheels;
    gameObject().GetComponentsInChildren(wheels);
    for (WheelVisual* wheel : wheels) InitializeWheel(*wheel, carConfig.tireType);
    if (auto* unit = GetComponent<VehicleUnit>()) unit->Initialize(carConfig.health);
    if (auto* receiver = GetComponent<CollisionDamageReceiver>()) receiver->Initialize(carConfig.armor);
    if (auto* vc = GetComponent<VehicleController>()) {
        vc->Initialize(carConfig.speed, carConfig.handling);
        // The car sets off the way it faces, not toward a zero heading.
        vc->ResetHeading();
        // Current and target start out equal, so the heading has no difference left to close on
        // the first frame.
        vc->heading.currentValue = vc->heading.targetValue;
    }
    if (auto* turret = GetComponentInChildren<TurretController>(true))
        turret->Initialize(carConfig.chassisType, carConfig.turretType, carConfig.turretDamage);
}

}  // namespace zemba
