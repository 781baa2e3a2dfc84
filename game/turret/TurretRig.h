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

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "game/vehicle/CarParts.h"

namespace zemba {

class GameObject;
class TurretController;
struct TurretConfigurationDatabaseSO;

struct TurretMountPoint {
    ChassisType type = ChassisType::ChassisA;
    glm::vec3 position{0.0f, 1.5f, 0.0f};  // car space
    float yaw = 0.0f;                      // degrees
};

// One turret model, in model space (x right, y up, z along the barrel, the origin where the base sits
// on the roof), scaled by `scale` on the car.
struct TurretModel {
    TurretType type = TurretType::MachineGun;
    float scale = 1.0f;
    std::string base, body, barrel;          // voxel clouds of the parts, by content name; empty: none
    glm::vec3 bodyPivot{0.0f, 0.7f, 0.0f};   // where the body tilts
    bool hasBarrel = false;                  // a barrel of its own under the body (that may spin)
    glm::vec3 barrelPivot{0.0f, 0.7f, 0.5f};
    std::vector<glm::vec3> muzzles{{0.0f, 0.7f, 1.6f}};  // barrel tips, fired from in turn
    std::string shotSound = "shot";
    // From turret_rig.json: the kick of a shot, on the barrel when there is one, else on the body
    // (zero: none), and the spin a shot gives the barrel, degrees per second (zero: none).
    glm::vec3 recoil{0.0f, 0.0f, -0.1f};
    float barrelSpin = 0.0f;
};

// The turret values of a car template.
struct TurretRigSO {
    std::vector<TurretType> guidedTypes{TurretType::RocketLauncher};  // types whose shots may home
    float reloadCooldown = 1.5f;  // seconds, >= 0
    float sensorRadius = 25.0f;   // world units, > 0
    std::vector<std::string> aimLayers{"Car"};  // one chassis box per car, not its many voxel boxes
    std::vector<std::string> environmentLayers{"Default", "Environment"};  // block line of sight
    std::vector<std::string> groundLayers{"Default", "Environment"};       // the range circle lies on
    float baseSmoothing = 10.0f;   // per second
    float bodySmoothing = 8.0f;
    float recoilSmoothing = 12.0f;
    float spinSmoothing = 2.5f;
    float indicatorHeight = 3.2f;  // above the car's origin, world units
    std::vector<TurretMountPoint> turretLocations;
    std::vector<TurretModel> turretModels;

    // The model of that type, or none.
    const TurretModel* Model(TurretType type) const;

    // The rig's own values from `rig`, the mount points and models from `parts` (the car parts
    // manifest). A field out of range keeps its default, a location or model whose type is not a type's
    // name is left out, each with one line naming the file and the field. A missing chassis is for
    // CheckMountPoints to refuse; a missing model is an empty one of its type.
    static TurretRigSO Load(const std::string& rigPath, const std::string& partsPath);
    static TurretRigSO FromJson(const nlohmann::json& rig, std::string_view rigLabel, const nlohmann::json& parts,
                                std::string_view partsLabel);
    // content/data/turret_rig.json and content/data/car_parts.json, loaded on first use.
    static const TurretRigSO& Shared();
};

// False, with one error naming the template and the first chassis without a mount point, unless every
// chassis type has one.
bool CheckMountPoints(const TurretRigSO& rig, std::string_view templateName);

// Adds the turret under `carRoot` (a child "Turret"); its controller, or none when CheckMountPoints
// refuses. Call it while the car's tree is being built, so every creation step runs once it exists.
TurretController* AddTurret(GameObject& carRoot, const TurretRigSO& rig, const TurretConfigurationDatabaseSO& database,
                            std::string_view templateName);

}  // namespace zemba
