// Car assembly: the one place where a car is put together. A blueprint (the parts the template has,
// its tuning, which driver) becomes a template, a Prefab that builds the car's tree with every
// component wired once; each clone is then made a particular car from a CarConfig by its
// CarInitializer before its first frame (game/car/CarInitializer.h). The game's two car templates
// (game/car/CarTemplates.h), the sandbox, the test fixtures and the benchmarks all build their cars here.
//
// A car's tree:
//   root        rigid body, damage receiver, hit points (with the explosion), ramming damage, push-back,
//               the controller, the initializer; with a voxel body the carver, the repairer and the
//               blast receiver; the player's driver and haptics, or the computer driver
//   "Chassis"   a box on the root's layer: the collider the body has from its creation (its centre of
//               mass), and the one box per car that aims and sensors look for
//   "Body"      the voxel body: structure, mesh builder, manipulator and, when asked, the collision
//               boxes (layer 11, joining the root's body)
//   "Skeleton"  the frame left of a wreck: a kinematic body of its own on the loose-wheel layer, thrown
//               free when the car dies (CarSkeletonEjector)
//   "Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR" (front axle first): the wheel colliders, each with
//               its WheelVisual: the tire "Tyre FL".. drawn on the wheel's pose, its smoke, and the
//               loose copy a wreck throws off (game/car/WheelVisual.h)
//   "Engine Audio" the engine's loops and the destruction sound, driven by the root's
//               EngineSoundController (game/car/EngineSoundController.h)
//   "Health Bar"   the bar over the car, hidden until a hit shows it (game/car/HealthBarController.h);
//               the root's CollectableEjector throws repair pickups out of a damaged car
//   "Turret"    the turret rig: the controller, a model per turret type, its mount for every chassis
// The root, chassis and wheels are on layer "Car" (layer 0 when the collision matrix names none).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/car/CarInitializer.h"
#include "game/vehicle/CarConfig.h"
#include "game/vehicle/VehicleTuning.h"

namespace zemba {

class CollisionDamageGenerator;
class CollisionDamageReceiver;
class CollisionForceAdder;
class Rigidbody;
class VehicleController;
class VehicleUnit;
class VoxelStructure;
class WheelCollider;
struct PoolRecipe;
struct TireInfoDatabaseSO;
struct TurretConfigurationDatabaseSO;
struct TurretRigSO;

enum class CarDriver {
    None,    // whoever spawns the car sets its controller's targets
    Player,  // the player's driver (steering by drag, full throttle) and its haptics
    Computer,  // a computer driver; the arena set-up gives it its brain and obstacle layers
};

// The voxel body, a child of the root: the structure the initializer merges the config's clouds into,
// the mesh builder and the manipulator, drawn in the paint. With both recipes the body is coupled to the hit
// points: hits carve it and throw debris, repairs and respawns fly its cubes back.
struct CarBodyBlueprint {
    glm::vec3 localPosition{0.0f};
    float minimumVoxelRatio = 0.0f;       // the share of voxels health-proportional carving leaves
    float meshHolderHeightOffset = 0.0f;  // world units the meshes sit above the structure's origin
    // Collision boxes that follow the remaining voxels (layer 11), and blasts landing on them.
    bool collisionBoxes = false;
    int horizontalDivisions = 1;
    int verticalDivisions = 1;
    glm::vec2 boundsCoverage{2.0f, 4.0f};
    bool blastReceiver = false;
    const PoolRecipe* debrisRecipe = nullptr;  // data assets: outlive every car that names them
    const PoolRecipe* repairRecipe = nullptr;
    glm::vec4 paint{1.0f};  // tint of the painted groups
};

// The wreck's frame: one box, drawn and colliding.
struct CarSkeletonBlueprint {
    glm::vec3 localPosition{0.0f, -0.1f, 0.0f};
    glm::vec3 size{0.9f, 0.2f, 3.2f};
    float mass = 150.0f;  // kg, once it is set free
    std::string material = "VoxelDark";
};

struct CarBlueprint {
    std::string name = "Car";  // the template's name and its clones' root name
    VehicleTuning tuning;
    CarDriver driver = CarDriver::None;
    std::optional<CarBodyBlueprint> body;  // none: the chassis box alone
    std::shared_ptr<const CarVoxelDatabaseSO> voxelDatabase;  // the body's clouds by part type
    std::shared_ptr<const TireInfoDatabaseSO> tires;  // none: no wheel visuals; else drawn with the first tire
    std::optional<CarSkeletonBlueprint> skeleton;
    Prefab explosionFX;       // the unit's, played where the car dies
    // The turret (game/turret/TurretRig.h) with its mount for every chassis, when both are given: data
    // assets that live as long as the process (their Shared()), so the cars may point at them.
    const TurretRigSO* turretRig = nullptr;
    const TurretConfigurationDatabaseSO* turretConfigurations = nullptr;
    bool presentation = false;  // the engine sound's sources and the health bar canvas
};

// Handles to a car's parts; each reads empty once the car is gone.
struct Car {
    Ref<GameObject> root;
    Ref<Rigidbody> rb;
    Ref<VehicleController> controller;
    Ref<VehicleUnit> unit;
    Ref<CollisionDamageReceiver> receiver;
    Ref<CollisionDamageGenerator> generator;
    Ref<CollisionForceAdder> forceAdder;
    Ref<CarInitializer> initializer;
    Ref<VoxelStructure> body;                  // empty without a voxel body
    std::array<Ref<WheelCollider>, 4> wheels;  // front left, front right, rear left, rear right

    // The parts of a car built by CarAssembly (empty handles for a null root).
    static Car Of(GameObject* root);
};

class CarAssembly {
public:
    static constexpr std::array<const char*, 4> WHEEL_NAMES = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};
    // Above its rest height, so a clone's tyres do not start inside the ground.
    static constexpr float SPAWN_CLEARANCE = 0.01f;

    static Prefab Template(CarBlueprint blueprint);
    // A clone of `carTemplate` standing on its wheels at `ground` (a point on the surface under it,
    // `rotation` its orientation), made the car `config` describes as soon as its whole tree has run
    // its creation steps: before this returns, or, while a scene is being built, at the end of the
    // build. Empty handles when the template builds nothing.
    static Car Spawn(const Prefab& carTemplate, const CarConfig& config, glm::vec3 ground, glm::quat rotation);
};

}  // namespace zemba
