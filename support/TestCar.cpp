#include "support/TestCar.h"

namespace zemba {

CarBlueprint TestCarBlueprint(const VehicleTuning& tuning, CarDriver driver) {
    CarBlueprint b;
    b.name = "TestCar";
    b.tuning = tuning;
    b.driver = driver;
    return b;
}

Car SpawnTestCar(const VehicleTuning& tuning, glm::vec3 ground, glm::quat rotation, CarDriver driver) {
    return CarAssembly::Spawn(CarAssembly::Template(TestCarBlueprint(tuning, driver)), CarSetup::FromTuning(tuning), ground,
                              rotation);
}

}  // namespace zemba
