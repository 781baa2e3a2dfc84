// The turret of a car template, put together from data: the controller with its mount point for every
// chassis, one model per turret type (base, body, barrel, barrel tips, with their reactors), the clip
// indicator over the car and the range circle under it. Car assembly calls AddTurret once per template
// build and Initialize on each car; CheckMountPoints is the template builder's check that every chassis
// can carry a turret.
//
// The mount points and models are the art's, in content/data/car_parts.json (turretLocations,
// turretModels); the rest is the turret's own, in content/data/turret_rig.json. Each part of a model
// is drawn from its voxel cloud, as one mesh per material made once and shared by every car; the poser
// only turns the part transforms, whatever hangs under them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/storage/ContentLoader.h"
#include "game/vehicle/CarParts.h"
#include "game/vehicle/CarPartsContent.h"

namespace zemba {

class GameObject;
class TurretController;
struct TurretConfigurationDatabaseSO;

// Types start outside their enumerations: an entry that never names its type does not load.
struct TurretMountPoint {
    ChassisType type = static_cast<ChassisType>(-1);
    glm::vec3 position{0.0f, 1.5f, 0.0f};  // car space
    float yaw = 0.0f;                      // degrees
};
ZEMBA_RECORD(TurretMountPoint, (type, Check{}.Required()), (position, Check::Between(-10, 10)), (yaw, Check::Between(-360, 360)))

// One turret model, in model space (x right, y up, z along the barrel, the origin where the base sits
// on the roof), scaled by `scale` on the car.
struct TurretModel {
    TurretType type = static_cast<TurretType>(-1);
    float scale = 1.0f;
    // Voxel clouds of the parts, by content name ("turrets/minigun_base"): plain names joined by '/'
    // (a name that could lead out of content/ is named and dropped). Empty: nothing drawn.
    std::string base, body, barrel;
    glm::vec3 bodyPivot{0.0f, 0.7f, 0.0f};   // where the body tilts
    glm::vec3 barrelPivot{0.0f, 0.7f, 0.5f};
    std::vector<glm::vec3> muzzles{{0.0f, 0.7f, 1.6f}};  // barrel tips, fired from in turn
    std::string shotSound = "shot";
    // Not in the manifest. A barrel of its own under the body (that may spin): whether it names one.
    bool hasBarrel = false;
    // From turret_rig.json: the kick of a shot, on the barrel when there is one, else on the body
    // (zero: none), and the spin a shot gives the barrel, degrees per second (zero: none).
    glm::vec3 recoil{0.0f, 0.0f, -0.1f};
    float barrelSpin = 0.0f;
};
ZEMBA_RECORD(TurretModel, (type, Check{}.Required()), (scale, Check::Between(0.01, 100)), base, body, barrel,
             (bodyPivot, Check::Between(-10, 10)),
             (barrelPivot, Check::Between(-10, 10)), (muzzles, Check::Between(-10, 10)), (shotSound, Check::Name()))

// A model's reactor values, by its type.
struct TurretReactorValues {
    TurretType type = static_cast<TurretType>(-1);
    glm::vec3 recoil{0.0f, 0.0f, -0.1f};
    float barrelSpin = 0.0f;
};
ZEMBA_RECORD(TurretReactorValues, (type, Check{}.Required()), (recoil, Check::Between(-10, 10)),
             (barrelSpin, Check::Between(0, 100000)))

// The turret values of a car template.
struct TurretRigSO {
    static constexpr const char* RIG_FILE = "data/turret_rig.json";
    static constexpr const char* PARTS_FILE = "data/car_parts.json";

    std::vector<TurretType> guidedTypes{TurretType::RocketLauncher};  // types whose shots may home
    float reloadCooldown = 1.5f;  // seconds
    float sensorRadius = 25.0f;   // world units
    std::vector<std::string> aimLayers{"Car"};  // one chassis box per car, not its many voxel boxes
    std::vector<std::string> environmentLayers{"Default", "Environment"};  // block line of sight
    std::vector<std::string> groundLayers{"Default", "Environment"};       // the range circle lies on
    float baseSmoothing = 10.0f;   // per second
    float bodySmoothing = 8.0f;
    float recoilSmoothing = 12.0f;
    float spinSmoothing = 2.5f;
    float indicatorHeight = 3.2f;  // above the car's origin, world units
    std::vector<TurretReactorValues> turretReactors;
    // From the car parts manifest.
    std::vector<TurretMountPoint> turretLocations;
    std::vector<TurretModel> turretModels;

    // The model of that type, or none.
    const TurretModel* Model(TurretType type) const;

    // The rig's own values from `rigPath`, the mount points and models from `partsPath` (the car parts
    // manifest, whose other members are not the turret's). Each bad value is one line naming the file
    // and the field and keeps its default; a location or model without a type's name is left out, as
    // is a second one of a type. A missing chassis is for CheckMountPoints to refuse; a missing model
    // is an empty one of its type. Paths lie inside content/ unless they are absolute.
    static TurretRigSO Load(const std::filesystem::path& rigPath = RIG_FILE, const std::filesystem::path& partsPath = PARTS_FILE);
    static TurretRigSO FromJson(const OrderedJson& rig, std::string_view rigLabel, const OrderedJson& parts, std::string_view partsLabel);
    static const TurretRigSO& Shared();

private:
    void Settle(std::string_view rigLabel, std::string_view partsLabel);
};
ZEMBA_RECORD(TurretRigSO, guidedTypes, (reloadCooldown, Check::Between(0, 600)), (sensorRadius, Check::Between(0.1, 1000)),
             (aimLayers, Check::Name()), (environmentLayers, Check::Name()), (groundLayers, Check::Name()),
             (baseSmoothing, Check::Between(0, 1000)), (bodySmoothing, Check::Between(0, 1000)),
             (recoilSmoothing, Check::Between(0, 1000)), (spinSmoothing, Check::Between(0, 1000)),
             (indicatorHeight, Check::Between(-100, 100)), turretReactors)

// False, with one error naming the template and the first chassis without a mount point, unless every
// chassis type has one.
bool CheckMountPoints(const TurretRigSO& rig, std::string_view templateName);

// Adds the turret under `carRoot` (a child "Turret"); its controller, or none when CheckMountPoints
// refuses. Call it while the car's tree is being built, so every creation step runs once it exists.
TurretController* AddTurret(GameObject& carRoot, const TurretRigSO& rig, const TurretConfigurationDatabaseSO& database,
                            std::string_view templateName);

}  // namespace zemba
