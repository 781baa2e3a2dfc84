// The test car, the first car blueprint: a box chassis on four wheel colliders with the vehicle
// components of a real car, tuned from a VehicleTuning (content/tuning/test_car.json), built by car
// assembly like every other car.
#pragma once

#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "game/car/CarAssembly.h"

namespace zemba {

struct VoxelCloudSO;

CarBlueprint TestCarBlueprint(const VehicleTuning& tuning, CarDriver driver = CarDriver::None);
// The driving numbers the tuning authors, on the default parts.
CarConfig TestCarConfig(const VehicleTuning& tuning);
// A voxel database whose default parts (ChassisA with BumperA) are these two clouds.
std::shared_ptr<const CarVoxelDatabaseSO> DefaultPartsDatabase(std::shared_ptr<const VoxelCloudSO> chassis,
                                                               std::shared_ptr<const VoxelCloudSO> bumper);
// A test car standing on its wheels at `ground`. Outside a scene being built it is assembled by the time
// this returns, so a test can change any of its numbers before the car runs.
Car SpawnTestCar(const VehicleTuning& tuning, glm::vec3 ground, glm::quat rotation = glm::quat(1, 0, 0, 0),
                 CarDriver driver = CarDriver::None);

}  // namespace zemba
