/*
 * Turns a blueprint into a tree of game objects, and a clone of that tree into a particular car.
 * Template wraps Build in a prefab; Build creates the root and its children, copies the tuning
 * onto their components through the Apply helpers and leaves a CarInitializer holding what the car
 * still needs. Spawn instantiates such a prefab, lifts it to its rest height, hands the config to
 * the initializer and defers Initialize until the creation steps have run. Car::Of then collects
 * the parts by type, and the wheels by the child names Build gave them.
 */
#include "game/car/CarAssembly.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/car/BodyPaint.h"
#include "game/car/CarEffectTemplates.h"
#include "game/car/EngineSoundController.h"
#include "game/car/HealthBarController.h"
#include "game/car/TireInfoDatabaseSO.h"
#include "game/car/WheelVisual.h"
#include "game/rendering/PrimitiveMeshes.h"
#include "game/turret/TurretRig.h"
#include "game/vehicle/AIVehicleDriver.h"
#include "game/vehicle/CollisionDamageGenerator.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/CollectableEjector.h"
#include "game/vehicle/CollisionForceAdder.h"
#include "game/vehicle/PlayerVehicleDriver.h"
#include "game/vehicle/PlayerVehicleHaptics.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleUnit.h"
#include "game/voxel/CarSkeletonEjector.h"
#include "game/voxel/CollectableVoxelRepairer.h"
#include "game/voxel/CollisionVoxelCarver.h"
#include "game/voxel/VoxelColliderGenerator.h"
#include "game/voxel/VoxelExplosionDamageReceiver.h"
#include "game/voxel/VoxelMeshBuilder.h"
#include "game/voxel/VoxelStateManipulator.h"
#include "game/voxel/VoxelStructure.h"

namespace zemba {
namespace {

// ---------------------------------------------------------------------------------------------------
// [SECTION] the tuning on the components

std::uint32_t MaskOf(const std::vector<std::string>& names) {
    // Bit n of the mask stands for layer n, so names on layers 3 and 5 give 8 + 32 = 40. An empty
    // list gives 0.
    const CollisionMatrix& m = Physics::collisionMatrix();
    std::uint32_t mask = 0;
    for (const std::string& n : names) {
        const int layer = m.NameToLayer(n);
        // A negative index means the name is unknown, and it must not reach the shift below, which
        // is undefined for negative counts. The other names still count.
        if (layer < 0)
            Debug::LogWarning("Vehicle tuning: environment layer '" + n + "' is not a named layer; left out of the mask.");
        else
            mask |= 1u << layer;
    }
    return mask;
}

// Mass and drag come from the tuning; interpolation is the same for every car built here.
void ApplyBody(Rigidbody& rb, const VehicleTuning& t) {
    rb.SetMass(t.body.mass);
    rb.drag = t.body.drag;
    rb.angularDrag = t.body.angularDrag;
    rb.interpolation = RigidbodyInterpolation::Interpolate;
}

// One tuning block is split over two components: the limits, weights and curves go to the
// generator, the minimum damage and the force range and curve to the adder.
void ApplyDamage(CollisionDamageGenerator& gen, CollisionForceAdder& adder, const VehicleTuning& t) {
    const auto& d = t.damage;
    gen.maxDamage = d.maxDamage;
    gen.speedUpperLimit = d.speedUpperLimit;
    gen.minimumImpactDirection = d.minimumImpactDirection;
    gen.minimumImpactSpeed = d.minimumImpactSpeed;
    gen.directionWeight = d.directionWeight;
    gen.speedWeight = d.speedWeight;
    gen.speedCurve = d.speedCurve;
    gen.directionCurve = d.directionCurve;
    gen.finalCurve = d.finalCurve;
    adder.minimumDamage = d.minimumDamage;
    adder.forceLimits = d.forceLimits;
    adder.forceCurve = d.forceCurve;
}

// Called once per wheel with the same tuning, so all four colliders start alike; front and rear
// differ only by what Configure sets on their axles.
void ApplyWheel(WheelCollider& wc, const VehicleTuning& t) {
    const auto& w = t.wheels;
    wc.radius = w.radius;
    wc.mass = w.mass;
    wc.suspensionDistance = w.suspensionDistance;
    wc.suspensionSpring = JointSpring{w.spring, w.damper, w.targetPosition};
    wc.forceAppPointDistance = w.forceAppPointDistance;
    wc.forwardFriction = w.forwardFriction;
    wc.sidewaysFriction = w.sidewaysFriction;
}

// Sets what may differ between front and rear, and ties the axle to its two wheels, left one
// first.
void Configure(Axle& axle, const VehicleTuning::AxleTuning& a, WheelCollider* left, WheelCollider* right) {
    axle.canSteer = a.canSteer;
    axle.canMotor = a.canMotor;
    axle.canBrake = a.canBrake;
    axle.dynamicSlip = a.dynamicSlip;
    axle.dynamicStiffness = a.dynamicStiffness;
    axle.maxRPM = a.maxRPM;
    axle.stiffness.smoothing = a.stiffnessSmoothing;
    axle.wheels = {left, right};
}

// Expects the wheels in WHEEL_NAMES order: 0 and 1 become the front axle, 2 and 3 the rear one.
// Another order would pair wheels across the car without any error.
void ApplyController(VehicleController& vc, const std::array<WheelCollider*, 4>& wheels, const VehicleTuning& t) {
    const auto& c = t.controller;
    vc.maxMotorTorque = c.maxMotorTorque;
    vc.maxSteeringAngle = c.maxSteeringAngle;
    vc.brakeTorque = c.brakeTorque;
    vc.comOffset = c.comOffset;
    vc.downforceCoeff = c.downforceCoeff;
    vc.baseRotationTorque = c.baseRotationTorque;
    vc.wallRotationTorque = c.wallRotationTorque;
    vc.extraRotationCoeff = c.extraRotationCoeff;
    vc.softCorrectionTorque = c.softCorrectionTorque;
    vc.softCorrectionAngle = c.softCorrectionAngle;
    vc.hardCorrectionAngle = c.hardCorrectionAngle;
    vc.hardCorrectionDelay = c.hardCorrectionDelay;
    // The layer names are resolved while the car is being built, so the collision matrix has to
    // know them by then.
    vc.environmentMask = MaskOf(c.environmentLayers);
    vc.throttle.smoothing = c.throttleSmoothing;
    vc.heading.smoothing = c.headingSmoothing;
    // The axles must exist before they are indexed below.
    vc.axles.resize(2);
    Configure(vc.axles[0], t.frontAxle, wheels[0], wheels[1]);
    Configure(vc.axles[1], t.rearAxle, wheels[2], wheels[3]);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] the tree

int LayerNamed(const char* name) {
    // An unknown name falls back to layer 0 without a message, unlike MaskOf, which warns and
    // leaves the layer out.
    const int found = Physics::collisionMatrix().NameToLayer(name);
    return found >= 0 ? found : 0;
}

// Splits the voxel parts over two objects: the structure and what shapes or draws it go on the
// "Body" child, while the carver, repairer and blast receiver go on the root.
void AddBody(GameObject& root, const CarBodyBlueprint& b) {
    GameObject* body = GameObject::Create("Body", &root.transform());
    body->transform().SetLocalPosition(b.localPosition);
    body->AddComponent<VoxelStructure>();
    body->AddComponent<VoxelMeshBuilder>()->meshHolderHeightOffset = b.meshHolderHeightOffset;
    body->AddComponent<VoxelStateManipulator>()->minimumVoxelRatio = b.minimumVoxelRatio;
    if (b.collisionBoxes) {
        auto* boxes = body->AddComponent<VoxelColliderGenerator>();
        boxes->horizontalDivisions = b.horizontalDivisions;
        boxes->verticalDivisions = b.verticalDivisions;
        boxes->boundsCoverage = b.boundsCoverage;
    }
    // Both recipes or neither: with only one of them given, the body gets no carver and no
    // repairer.
    if (b.debrisRecipe && b.repairRecipe) {
        root.AddComponent<CollisionVoxelCarver>()->voxelPieceRecipe = b.debrisRecipe;
        root.AddComponent<CollectableVoxelRepairer>()->voxelPieceRecipe = b.repairRecipe;
    }
    // The blastReceiver flag counts only together with collisionBoxes, since blasts land on those
    // boxes.
    if (b.collisionBoxes && b.blastReceiver) root.AddComponent<VoxelExplosionDamageReceiver>();
}

// Makes a second rigid body under the root, with one box collider for the whole frame; the visible
// pieces are children without colliders of their own.
void AddSkeleton(GameObject& root, const CarSkeletonBlueprint& s) {
    GameObject* skeleton = GameObject::Create("Skeleton", &root.transform());
    // Not on the car's layer: while attached it rides inside the car's own colliders.
    skeleton->SetLayer(LayerNamed("LooseWheel"));
    skeleton->transform().SetLocalPosition(s.localPosition);
    skeleton->AddComponent<BoxCollider>()->SetSize(s.size);
    auto* rb = skeleton->AddComponent<Rigidbody>();
    rb->SetMass(s.mass);
    // A kinematic body is not moved by forces or gravity, so the frame stays with the car, and the
    // mass set above matters only once this is switched off.
    rb->SetKinematic(true);
    // A ladder frame with the engine block at its nose, in proportion to the box.
    static const std::shared_ptr<Mesh> unitBox = PrimitiveMeshes::Box(glm::vec3(1.0f), 1.0f);
    // Half extents, from which the pieces are placed. The default size of 0.9 x 0.2 x 3.2 gives
    // 0.45, 0.1 and 1.6.
    const glm::vec3 h = s.size * 0.5f;
    // Rail thickness follows the thinner of width and height: with the defaults min(0.45, 0.1) *
    // 0.6 = 0.06.
    const float rail = std::min(h.x, h.y) * 0.6f;
    struct Piece {
        glm::vec3 centre, size;
    };
    // Two side rails, three cross members, then the engine block. With the default size the rails
    // sit at x = -0.42 and 0.42, their outer faces flush with the box, and the cross members at z
    // = -1.12, 0 and 1.12. The block is centred at y = 0.15 and is 0.4 high, so it reaches up to
    // 0.35, above the collider's top at 0.1.
    const Piece pieces[] = {
        {{-h.x + rail * 0.5f, 0.0f, 0.0f}, {rail, s.size.y, s.size.z}},
        {{h.x - rail * 0.5f, 0.0f, 0.0f}, {rail, s.size.y, s.size.z}},
        {{0.0f, 0.0f, -h.z * 0.7f}, {s.size.x, s.size.y * 0.6f, rail}},
        {{0.0f, 0.0f, 0.0f}, {s.size.x, s.size.y * 0.6f, rail}},
        {{0.0f, 0.0f, h.z * 0.7f}, {s.size.x, s.size.y * 0.6f, rail}},
        {{0.0f, h.y * 1.5f, h.z * 0.55f}, {s.size.x * 0.6f, s.size.y * 2.0f, s.size.z * 0.22f}},
    };
    // Every piece draws the same shared mesh and gets its dimensions from its scale alone, so a
    // new piece needs only a row in the table.
    for (const Piece& piece : pieces) {
        GameObject* part = GameObject::Create("Frame", &skeleton->transform());
        part->transform().SetLocalPosition(piece.centre);
        part->transform().SetLocalScale(piece.size);
        auto* r = part->AddComponent<MeshRenderer>();
        r->SetSharedMesh(unitBox);
        r->sharedMaterial = s.material;
    }
    skeleton->AddComponent<CarSkeletonEjector>();
}

WheelTireInfo WheelTire(const TireInfo& tire) {
    return WheelTireInfo{tire.mesh, tire.tireMaterial, tire.rimMaterial, tire.scale};
}

// Each call makes a new tree and only reads the blueprint, so one blueprint serves any number of
// cars. Body, skeleton, wheel visuals, driver, presentation and turret are added only when the
// blueprint asks for them.
GameObject* Build(const CarBlueprint& b) {
    const VehicleTuning& t = b.tuning;
    const int layer = LayerNamed("Car");
    GameObject* root = GameObject::Create(b.name);
    root->SetLayer(layer);
    ApplyBody(*root->AddComponent<Rigidbody>(), t);
    root->AddComponent<CollisionDamageReceiver>();
    root->AddComponent<VehicleUnit>()->explosionFX = b.explosionFX;
    auto* generator = root->AddComponent<CollisionDamageGenerator>();
    ApplyDamage(*generator, *root->AddComponent<CollisionForceAdder>(), t);

    GameObject* chassis = GameObject::Create("Chassis", &root->transform());
    chassis->SetLayer(layer);
    chassis->transform().SetLocalPosition(t.body.chassisCenter);
    chassis->AddComponent<BoxCollider>()->SetSize(t.body.chassisSize);

    if (b.body) AddBody(*root, *b.body);
    if (b.skeleton) AddSkeleton(*root, *b.skeleton);

    // Mount i belongs to WHEEL_NAMES[i]; the loop below uses one index for name, position and
    // collider, so the two orders must agree.
    const std::array<glm::vec3, 4> mounts = t.WheelMounts();
    // Null when there is no database or an empty one, and then no wheel gets a visual.
    const TireInfo* tire = b.tires && !b.tires->tireInfos.empty() ? &b.tires->tireInfos.front() : nullptr;
    WheelVisualSetup wheelSetup;
    if (tire) {
        wheelSetup.tire = WheelTire(*tire);
        // The lambda holds its own shared_ptr, so the database lives as long as any copy of this
        // function does. A type without an entry gives nullopt.
        wheelSetup.tireInfoDatabase = [tires = b.tires](TireType type) -> std::optional<WheelTireInfo> {
            if (const TireInfo* info = tires->GetTireInfo(type)) return WheelTire(*info);
            return std::nullopt;
        };
    }
    std::array<WheelCollider*, 4> wheels{};
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        GameObject* go = GameObject::Create(CarAssembly::WHEEL_NAMES[i], &root->transform());
        go->SetLayer(layer);
        go->transform().SetLocalPosition(mounts[i]);
        wheels[i] = go->AddComponent<WheelCollider>();
        ApplyWheel(*wheels[i], t);
        if (tire) AddWheelVisual(*go, wheelSetup);
    }
    // Comes after the wheel loop because the axles take pointers to all four finished colliders.
    ApplyController(*root->AddComponent<VehicleController>(), wheels, t);
    // Parks the blueprint's data on the clone: Spawn reads restHeight from here, so the blueprint
    // itself is not needed at spawn time.
    auto* initializer = root->AddComponent<CarInitializer>();
    initializer->voxelDatabase = b.voxelDatabase;
    initializer->restHeight = t.RestHeight();
    if (b.body) initializer->paint = b.body->paint;
    // CarDriver::None matches neither branch, which leaves the car without a driver component.
    if (b.driver == CarDriver::Player) {
        root->AddComponent<PlayerVehicleDriver>()->sensitivity = t.playerDriver.sensitivity;
        root->AddComponent<PlayerVehicleHaptics>();
    } else if (b.driver == CarDriver::Computer) {
        root->AddComponent<AIVehicleDriver>();
    }
    if (b.presentation) {
        AddEngineSound(*root);
        AddHealthBar(*root);
        AddCollectableEjector(*root, RepairPickupPrefab());
    }
    // The turret needs both the rig and the configurations; one alone adds nothing.
    if (b.turretRig && b.turretConfigurations) AddTurret(*root, *b.turretRig, *b.turretConfigurations, b.name);
    return root;
}

}  // namespace

// A part the car was built without simply leaves its handle empty, so callers have to check the
// optional ones before use.
Car Car::Of(GameObject* root) {
    Car car;
    if (!root) return car;
    car.root = root;
    car.rb = root->GetComponent<Rigidbody>();
    car.controller = root->GetComponent<VehicleController>();
    car.unit = root->GetComponent<VehicleUnit>();
    car.receiver = root->GetComponent<CollisionDamageReceiver>();
    car.generator = root->GetComponent<CollisionDamageGenerator>();
    car.forceAdder = root->GetComponent<CollisionForceAdder>();
    car.initializer = root->GetComponent<CarInitializer>();
    // The structure sits on the "Body" child, so a lookup on the root alone would miss it.
    car.body = root->GetComponentInChildren<VoxelStructure>(true);
    // Wheels are told apart by name, not by type or child order; renaming one in Build alone would
    // leave its handle empty.
    for (std::size_t i = 0; i < car.wheels.size(); ++i)
        if (Transform* t = root->transform().Find(CarAssembly::WHEEL_NAMES[i])) car.wheels[i] = t->gameObject().GetComponent<WheelCollider>();
    return car;
}

// The name is copied out first because the blueprint is then moved into the lambda. That lambda
// owns the blueprint, so the caller's copy may go away.
Prefab CarAssembly::Template(CarBlueprint blueprint) {
    std::string name = blueprint.name;
    return Prefab{std::move(name), [b = std::move(blueprint)] { return Build(b); }};
}

Car CarAssembly::Spawn(const Prefab& carTemplate, const CarConfig& config, glm::vec3 ground, glm::quat rotation) {
    CreationBatch batch;  // the creation steps run with the car standing where it belongs
    GameObject* root = Instantiate(carTemplate, ground, rotation);
    if (!root) return {};
    // A prefab without a CarInitializer stays at the ground point and takes no config.
    if (auto* initializer = root->GetComponent<CarInitializer>()) {
        // The lift runs along the car's own up axis, so it also fits a slope. With a rest height
        // of 0.5 on level ground the root ends up 0.51 above the surface.
        root->transform().SetPosition(ground + rotation * glm::vec3(0.0f, initializer->restHeight + SPAWN_CLEARANCE, 0.0f));
        // The config has to be in place before the callback below can run Initialize.
        initializer->SetForInitialization(config);
        // As soon as every part of the tree has run its creation step (the body's builders listen for
        // the structure's clouds), not a frame later: the body and its hulls are there from the start.
        World::Current().AfterCreationSteps([ref = Ref<CarInitializer>(initializer)] {
            // The handle is checked because the car may be destroyed before the callback runs.
            if (CarInitializer* i = ref.Get()) i->Initialize();
        });
    }
    // The handles are collected before the batch is destroyed, which happens as the function
    // returns.
    return Car::Of(root);
}

}  // namespace zemba
