/*
 * Turns one VehicleTuning into a spawned car, and wraps two voxel clouds as a parts database. The
 * spawn passes the same tuning to the blueprint, which carries it whole, and to the config, which
 * copies four numbers from it, so the two agree.
 */
#include "support/TestCar.h"

#include "game/car/CarVoxelDatabaseSO.h"

namespace zemba {

CarBlueprint TestCarBlueprint(const VehicleTuning& tuning, CarDriver driver) {
    CarBlueprint b;
    b.name = "TestCar";
    b.tuning = tuning;
    b.driver = driver;
    return b;
}

CarConfig TestCarConfig(const VehicleTuning& tuning) {
    // Fields not set here, the part types among them, keep CarConfig's defaults.
    CarConfig config;
    config.health = tuning.damage.maxHP;
    config.armor = tuning.damage.armor;
    config.speed = tuning.controller.maxMotorTorque;
    config.handling = tuning.controller.maxSteeringAngle;
    return config;
}

std::shared_ptr<const CarVoxelDatabaseSO> DefaultPartsDatabase(std::shared_ptr<const VoxelCloudSO> chassis,
                                                               std::shared_ptr<const VoxelCloudSO> bumper) {
    auto db = std::make_shared<CarVoxelDatabaseSO>();
    // The reference points into the vector, so adding another pair while it is in use could leave
    // it dangling.
    ChassisPair& pair = db->chassisPairs.emplace_back();
    pair.type = ChassisType::ChassisA;
    pair.cloud = std::move(chassis);
    pair.bumperPairs.push_back({BumperType::BumperA, std::move(bumper)});
    db->source = "test database";
    return db;
}

Car SpawnTestCar(const VehicleTuning& tuning, glm::vec3 ground, glm::quat rotation, CarDriver driver) {
    return CarAssembly::Spawn(CarAssembly::Template(TestCarBlueprint(tuning, driver)), TestCarConfig(tuning), ground,
                              rotation);
}

}  // namespace zemba
