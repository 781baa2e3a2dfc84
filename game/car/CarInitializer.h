// Makes a clone of a car template a particular car, once, before its first frame: merges the body's
// voxel clouds into its structure, then sets hit points, armour, engine torque and steering limit,
// points the car's heading where it faces and paints the body. CarAssembly::Spawn hands over the setup
// and initialises the clone as soon as its tree is complete; a clone made by hand that is handed its
// setup (SetForInitialization) is initialised when its first frame starts.
#pragma once

#include <memory>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace zemba {

class VoxelCloudSO;
struct VehicleTuning;

// What makes a clone one car rather than another.
struct CarSetup {
    float health = 100.0f;   // hit points
    float armor = 0.0f;      // fraction of every hit absorbed
    float speed = 700.0f;    // motor torque at full throttle
    float handling = 35.0f;  // steering limit, degrees
    // The voxel body's clouds, chassis first, then bumper (voxels numbered in this order).
    std::vector<std::shared_ptr<const VoxelCloudSO>> bodyClouds;
    glm::vec4 paint{1.0f};  // tint of the body's painted groups

    // The driving numbers a template's tuning authors.
    static CarSetup FromTuning(const VehicleTuning& tuning);
};

class CarInitializer : public Component {
public:
    // ---- authored by the template ----
    float restHeight = 0.0f;  // of the root above flat ground with the wheels at rest

    void SetForInitialization(const CarSetup& value);
    // Applies the setup now; later calls (and the first frame) do nothing.
    void Initialize();
    bool IsInitialized() const { return initialized; }

    void Start() override { Initialize(); }

private:
    CarSetup setup;
    bool initialized = false;
};

}  // namespace zemba
