// Makes a clone of a car template a particular car, once, before its first frame, from a CarConfig:
// sanitises it, merges the chassis and bumper clouds into the voxel body, gives every wheel its tire,
// then sets hit points, armour, engine torque and steering limit (pointing the car's heading where it
// faces) and arms the turret. The body is drawn in the template's paint, which whoever spawns the car
// may change before it is initialised. CarAssembly::Spawn hands over the config and initialises the clone as
// soon as its tree is complete; a clone made by hand that is handed its config (SetForInitialization)
// is initialised when its first frame starts.
//
// A config from a save file or level data may name parts the game does not have: a part type outside
// its enumeration, or a chassis and bumper without clouds. Such a car is built from the default parts
// (CarConfig's defaults for the bad types, the default chassis and bumper for a pair without clouds),
// with one warning line naming the config's parts; the driving numbers are clamped by Sanitize.
#pragma once

#include <memory>
#include <string>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "game/vehicle/CarConfig.h"

namespace zemba {

struct CarVoxelDatabaseSO;

class CarInitializer : public Component {
public:
    // ---- authored by the template ----
    std::shared_ptr<const CarVoxelDatabaseSO> voxelDatabase;
    float restHeight = 0.0f;  // of the root above flat ground with the wheels at rest
    glm::vec4 paint{1.0f};    // of the body's painted groups (game/car/BodyPaint.h); read when initialised

    void SetForInitialization(const CarConfig& value);
    // Applies the config now; later calls (and the first frame) do nothing.
    void Initialize();
    bool IsInitialized() const { return initialized; }
    // The config as applied: sanitised, its parts those the car was built from.
    const CarConfig& config() const { return carConfig; }

    // Replaces the part types `database` cannot build (see above) by the default parts; the problem
    // in words ("chassisType 42 is not a ChassisType") or empty when the parts were sound.
    static std::string ResolveParts(CarConfig& config, const CarVoxelDatabaseSO* database);

    void Start() override { Initialize(); }

private:
    CarConfig carConfig;
    bool initialized = false;
};

}  // namespace zemba
