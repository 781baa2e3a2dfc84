// Car assembly: the one place where a car is put together. A blueprint (the parts the template has,
// its tuning, which driver) becomes a template, a Prefab that builds the car's tree with every
// component wired once; each clone is then made a particular car by its CarInitializer before its
// first frame (game/car/CarInitializer.h). The sandbox, the test fixtures, the benchmarks and the
// arenas all build their cars here.
//
// A car's tree: the root (rigid body, damage receiver, hit points, ramming damage, push-back, the
// controller, the initializer and, on a player's car, the driver and its haptics), a "Chassis" box, an
// optional voxel "Body", and four wheels "Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR" (front axle
// first), each with an optional tyre drawn on its pose (game/car/WheelVisual.h). The root, chassis and
// wheels are on layer "Car" (layer 0 when the collision matrix names none).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/car/CarInitializer.h"
#include "game/vehicle/VehicleTuning.h"

namespace zemba {

class CollisionDamageGenerator;
class CollisionDamageReceiver;
class CollisionForceAdder;
class Mesh;
class Rigidbody;
class VehicleController;
class VehicleUnit;
class VoxelStructure;
class WheelCollider;

enum class CarDriver {
    None,    // whoever spawns the car sets its controller's targets
    Player,  // the player's driver (steering by drag, full throttle) and its haptics
    Computer,  // a computer driver; the arena set-up gives it its brain and obstacle layers
};

// The voxel body, a child of the root: the structure its clouds are merged into (by the initializer),
// the mesh builder, the carver and the paint.
struct CarBodyBlueprint {
    glm::vec3 localPosition{0.0f};
    float minimumVoxelRatio = 0.0f;  // the share of voxels health-proportional carving leaves
    // Collision boxes that follow the remaining voxels (layer 11), and blasts landing on them.
    bool collisionBoxes = false;
    int horizontalDivisions = 1;
    int verticalDivisions = 1;
    glm::vec2 boundsCoverage{2.0f, 4.0f};
    bool blastReceiver = false;
};

struct CarBlueprint {
    std::string name = "Car";  // the template's name and its clones' root name
    VehicleTuning tuning;
    CarDriver driver = CarDriver::None;
    std::optional<CarBodyBlueprint> body;  // none: the chassis box alone
    std::shared_ptr<Mesh> tyreMesh;        // drawn on each wheel's pose; none: no wheel visuals
    std::string tyreMaterial = "Tyre";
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
    // `rotation` its orientation), made the car `setup` describes as soon as its whole tree has run its
    // creation steps: before this returns, or, while a scene is being built, at the end of the build.
    // Empty handles when the template builds nothing.
    static Car Spawn(const Prefab& carTemplate, const CarSetup& setup, glm::vec3 ground, glm::quat rotation);
};

}  // namespace zemba
