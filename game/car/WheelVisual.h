// A wheel's look. The visible tire follows the physics wheel's pose; while the wheel slips past its
// thresholds it puffs smoke and lays a skid mark (a pooled TrailRendererPoolable); when the car is
// destroyed a loose copy of the tire (layer 10) is thrown off and the visible one hidden, and when it
// respawns the copy flies back onto the wheel over a second and the visible tire takes over again.
//
// The tree AddWheelVisual builds on a wheel object (the one with the WheelCollider):
//   Wheel FL          WheelCollider, WheelVisual
//     Tyre FL         meshTransform: the tire's renderer (wheelMeshFilter), placed on the wheel's pose
//       Rim           the rim's renderer
//     Tire Smoke      a copy of the "TireSmoke" template at the bottom of the wheel
//     Loose Tyre FL   made by Initialize: the copy thrown off, inactive until the car dies
// The tire type's scale goes on the wheel object, so the wheel collider and the meshes grow alike.
//
// Decisions:
// - A mark is placed by its world pose: at the wheel's world position, turned flat (trailRot), then on
//   the ground under the wheel. The pool's parking node it stays under may stand anywhere.
// - A mark that has gone back to its pool (the wheel stood still long enough for its points to
//   expire) is forgotten, and a drifting wheel takes a new one; a wheel thrown off ends its mark. So
//   activeTrail is always a mark this wheel is laying.
// - The loose copy flies back kinematic (a dynamic body under a moving car would fall while the tween
//   pulls it) and is thrown dynamic.
// - A scene without a pool of trailRecipe lays no marks (said once).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/WheelCollider.h"
#include "engine/tween/TweenEngine.h"
#include "game/car/TireMesh.h"
#include "game/vehicle/CarParts.h"

namespace zemba {

class GameObject;
class MeshRenderer;
class ParticleSystem;
class Rigidbody;
class TrailRendererPoolable;
class VehicleUnit;
struct PoolRecipe;

// A tire as a wheel shows it: the tire database's entry for a TireType.
struct WheelTireInfo {
    TireMeshes meshes;                  // tire and rim; a missing mesh draws nothing
    std::string tireMaterial = "Tyre";
    std::string rimMaterial = "VoxelMetal";
    float scale = 1.0f;                 // of the wheel object: its meshes and its wheel collider
};

// The tire database's look-up (TireInfoDatabaseSO.GetTireInfo): none for a type it lacks.
using TireInfoLookup = std::function<std::optional<WheelTireInfo>(TireType)>;

class WheelVisual : public Component {
public:
    // Forward along world down, up along world forward: a mark lies flat on the ground.
    static const glm::quat trailRot;
    static constexpr float TRAIL_LIFT = 0.1f;  // world units along the ground normal
    static constexpr float THROW_STRENGTH = 1000.0f;  // force and torque of a random point in the unit sphere
    static constexpr float RETURN_DURATION = 1.0f;    // seconds

    // ---- authored ----
    float maxForwardSlip = 1.0f;
    float maxSidewaysSlip = 0.35f;
    float looseWheelMass = 15.0f;        // kg
    TireInfoLookup tireInfoDatabase;     // none: Initialize keeps the tire the wheel has
    Ref<ParticleSystem> smokeFX;         // looping, not playing by itself
    const PoolRecipe* trailRecipe = nullptr;  // a data asset: outlives every scene that pools it
    Ref<Transform> meshTransform;        // the visible wheel; its subtree holds the tire's renderer
    Ref<WheelCollider> wheelCollider;

    // The mark being laid now: read by EngineSoundController.
    Ref<TrailRendererPoolable> activeTrail;

    // Puts the tire of `type` on the wheel (meshes, and its scale on the wheel object) and makes the
    // loose copy thrown off when the car dies. A type the database lacks is logged and changes nothing.
    void Initialize(TireType type);
    // Whether the wheel slips past a threshold; false in the air. `hit` is the ground contact when there
    // is one.
    bool IsDrifting(WheelHit& hit) const;

    // Whether activeTrail holds a mark.
    bool IsLayingMark() const;
    MeshRenderer* wheelMeshFilter() const;
    Rigidbody* clonedWheelRigidbody() const;
    // Between the car's destruction and its respawn.
    bool IsThrownOff() const { return thrownOff; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void StartMark();
    void MakeLooseWheel();
    void OnUnitDestroyed(VehicleUnit* destroyed);
    void OnUnitRespawned(VehicleUnit* respawned);

    Ref<MeshRenderer> tireRenderer;
    Ref<MeshRenderer> rimRenderer;
    Ref<VehicleUnit> unit;
    Ref<Rigidbody> looseWheel;
    TweenHandle returnRotation, returnPosition;
    bool thrownOff = false;
};

// What a car template hands a wheel.
struct WheelVisualSetup {
    TireInfoLookup tireInfoDatabase;  // for Initialize(TireType); none keeps `tire`
    WheelTireInfo tire;               // shown until Initialize picks the car's tire
};

// Builds the visual tree above on `wheelObject` (the object with the WheelCollider, inside a car
// template): the tire and rim showing setup.tire, the smoke, and a WheelVisual with the thresholds and
// mass of content/tuning/car_feedback.json, the "SkidTrail" pool recipe (SkidTrailRecipe()) and the
// database. Car assembly then calls Initialize(config.tireType) on each wheel. The scene's
// PoolingManager must list SkidTrailRecipe() for marks to be laid.
WheelVisual* AddWheelVisual(GameObject& wheelObject, const WheelVisualSetup& setup);

}  // namespace zemba
