/*
 * Drives a wheel's picture from its physics state. AddWheelVisual builds the tree and fills the
 * component's fields, Awake finds the renderers and hooks the car's destroyed and respawned
 * events, and Initialize puts on a tire and then rebuilds the loose copy from it. While enabled,
 * Update copies the collider's pose to the visible tire and turns smoke and mark on or off by
 * slip. OnUnitDestroyed stops that and hands over to the loose copy, and OnUnitRespawned hands
 * back through two tweens that end together.
 */
#include "game/car/WheelVisual.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/random/Random.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "game/car/CarEffectTemplates.h"
#include "game/car/CarFeedbackTuning.h"
#include "game/framework/Pooling.h"
#include "game/vehicle/VehicleUnit.h"

namespace zemba {

namespace {

constexpr int LOOSE_WHEEL_LAYER = 10;
constexpr const char* TYRE_NAME = "Tyre";
constexpr const char* RIM_NAME = "Rim";

// Mesh and material change together, so a new tire never keeps the old one's material. A null
// renderer is skipped, so a wheel without a rim still shows its tire.
void Show(const WheelTireInfo& tire, MeshRenderer* tireRenderer, MeshRenderer* rimRenderer) {
    if (tireRenderer) {
        tireRenderer->SetSharedMesh(tire.meshes.tire);
        tireRenderer->sharedMaterial = tire.tireMaterial;
    }
    if (rimRenderer) {
        rimRenderer->SetSharedMesh(tire.meshes.rim);
        rimRenderer->sharedMaterial = tire.rimMaterial;
    }
}

std::vector<glm::vec3> Positions(const Mesh& mesh) {
    std::vector<glm::vec3> out(static_cast<std::size_t>(mesh.vertexCount()));
    for (int i = 0; i < mesh.vertexCount(); ++i) out[static_cast<std::size_t>(i)] = mesh.GetVertexPosition(i);
    return out;
}

}  // namespace

const glm::quat WheelVisual::trailRot = Math::LookRotation(-Math::WORLD_UP, Math::WORLD_FORWARD);

void WheelVisual::Awake() {
    if (!wheelCollider) wheelCollider = GetComponent<WheelCollider>();
    if (Transform* visible = meshTransform.Get()) {
        tireRenderer = visible->gameObject().GetComponentInChildren<MeshRenderer>(true);
        if (MeshRenderer* tire = tireRenderer.Get()) {
            const Transform& holder = tire->transform();
            // Searching the children one by one keeps the tire's own renderer from being taken for
            // the rim. The loop ends at the first find; with none, rimRenderer stays empty.
            for (int i = 0; i < holder.childCount() && !rimRenderer; ++i)
                rimRenderer = holder.GetChild(i)->gameObject().GetComponentInChildren<MeshRenderer>(true);
        }
    }
    unit = GetComponentInParent<VehicleUnit>(true);
    if (VehicleUnit* u = unit.Get()) {
        u->VehicleUnitDestroyedEvent.Add(this, &WheelVisual::OnUnitDestroyed);
        u->VehicleUnitRespawnedEvent.Add(this, &WheelVisual::OnUnitRespawned);
    }
}

void WheelVisual::OnDestroy() {
    if (VehicleUnit* u = unit.Get()) {
        u->VehicleUnitDestroyedEvent.Remove(this, &WheelVisual::OnUnitDestroyed);
        u->VehicleUnitRespawnedEvent.Remove(this, &WheelVisual::OnUnitRespawned);
    }
    // A copy lying in the arena is no longer under the car, so it would outlive it.
    if (Rigidbody* loose = looseWheel.Get(); loose && !loose->transform().IsChildOf(&transform())) Destroy(&loose->gameObject());
}

bool WheelVisual::IsLayingMark() const { return static_cast<bool>(activeTrail); }
MeshRenderer* WheelVisual::wheelMeshFilter() const { return tireRenderer.Get(); }
Rigidbody* WheelVisual::clonedWheelRigidbody() const { return looseWheel.Get(); }

// ---------------------------------------------------------------------------------------------------
// [SECTION] the tire

void WheelVisual::Initialize(TireType type) {
    // Without a lookup the wheel keeps its tire, but the loose copy below is still made from it.
    if (tireInfoDatabase) {
        if (const std::optional<WheelTireInfo> tire = tireInfoDatabase(type)) {
            Show(*tire, tireRenderer.Get(), rimRenderer.Get());
            // The scale is set, not multiplied in, so a second call with 1.2 leaves 1.2 and not
            // 1.44.
            if (WheelCollider* wheel = wheelCollider.Get()) wheel->transform().SetLocalScale(glm::vec3(tire->scale));
        } else {
            Debug::LogWarning("WheelVisual on '" + gameObject().name() + "': the tire database has no " +
                              std::string(IsPartType(type) ? PartTypeName(type) : "tire of that value") +
                              "; the wheel keeps the tire it has.");
        }
    }
    // Comes after Show because the copy and its collider are taken from the mesh the renderer
    // holds now.
    MakeLooseWheel();
}

// Replaces any earlier copy. The reference is cleared before the early return, so a wheel with no
// mesh ends up with no copy, and OnUnitDestroyed then leaves the visible tire in place.
void WheelVisual::MakeLooseWheel() {
    if (Rigidbody* old = looseWheel.Get()) Destroy(&old->gameObject());
    looseWheel.Reset();
    MeshRenderer* tire = tireRenderer.Get();
    if (!tire || !tire->sharedMesh()) return;
    // Cloning the tire object brings its rim child along, and parenting under the wheel gives the
    // copy the wheel's scale.
    GameObject* copy = Instantiate(tire->gameObject(), &transform());
    copy->SetName("Loose " + tire->gameObject().name());
    copy->SetLayer(LOOSE_WHEEL_LAYER);
    CreationBatch batch;
    const std::vector<glm::vec3> hull = Positions(*tire->sharedMesh());
    // Only the tire's own vertices shape the collider; the rim adds none.
    copy->AddComponent<MeshCollider>()->SetMesh(hull);
    auto* body = copy->AddComponent<Rigidbody>();
    body->SetMass(looseWheelMass);
    body->interpolation = RigidbodyInterpolation::Interpolate;
    // The active flag is also how OnUnitRespawned tells whether the copy was thrown.
    copy->SetActive(false);
    looseWheel = body;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] every frame: pose, smoke and marks

bool WheelVisual::IsDrifting(WheelHit& hit) const {
    const WheelCollider* wheel = wheelCollider.Get();
    if (!wheel || !wheel->GetGroundHit(hit)) return false;
    // Either slip is enough, and its sign does not matter. With the default sideways limit of
    // 0.35, a slip of -0.4 drifts and one of exactly 0.35 does not.
    return std::fabs(hit.forwardSlip) > maxForwardSlip || std::fabs(hit.sidewaysSlip) > maxSidewaysSlip;
}

void WheelVisual::Update() {
    const WheelCollider* wheel = wheelCollider.Get();
    if (!wheel) return;
    if (Transform* visible = meshTransform.Get()) {
        glm::vec3 p;
        glm::quat q;
        wheel->GetWorldPose(p, q);
        visible->SetPositionAndRotation(p, q);
    }
    // Tested before the drift code, so a mark already back in its pool is not moved below and
    // StartMark can replace it in this same frame.
    if (const TrailRendererPoolable* mark = activeTrail.Get(); mark && mark->insidePool) activeTrail.Reset();

    WheelHit hit;
    // The contact is read further down only when this is true, which requires that the wheel
    // touches the ground.
    const bool drifting = IsDrifting(hit);
    ParticleSystem* smoke = smokeFX.Get();
    if (!drifting) {
        // The mark stays on the ground and goes back to its pool once its points have expired.
        if (smoke && smoke->isPlaying()) smoke->Stop(false, StopBehavior::StopEmitting);
        // Only the reference goes. The next slip starts a separate mark, so no line is drawn
        // across the gap.
        activeTrail.Reset();
        return;
    }
    if (smoke && !smoke->isPlaying()) smoke->Play(false);
    if (!activeTrail) StartMark();
    // Also runs in the frame a mark starts, and does nothing if StartMark got none. On flat ground
    // the mark sits 0.1 above the contact point.
    if (TrailRendererPoolable* mark = activeTrail.Get()) mark->transform().SetPosition(hit.point + hit.normal * TRAIL_LIFT);
}

void WheelVisual::StartMark() {
    if (!trailRecipe) return;
    PoolingManager* pools = PoolingManager::instance();
    if (!pools || !pools->GetPool(*trailRecipe)) {
        // One flag for all wheels, so the warning comes once per run. The pool itself is looked up
        // again on each try, so a later scene that has one gets its marks.
        static bool told = false;
        if (!told)
            Debug::LogWarning("WheelVisual: this scene has no pool of '" + trailRecipe->name + "'; wheels lay no skid marks.");
        told = true;
        return;
    }
    TrailRendererPoolable* mark = pools->Request<TrailRendererPoolable>(*trailRecipe);
    if (!mark) return;
    // The pose is set before emission is switched on, so the trail does not begin where the pooled
    // object was last left.
    mark->transform().SetPositionAndRotation(transform().position(), trailRot);
    if (TrailRenderer* trail = mark->trail()) trail->emitting = true;
    activeTrail = mark;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] destruction and respawn

void WheelVisual::OnUnitDestroyed(VehicleUnit*) {
    thrownOff = true;
    // The car can be destroyed again during the return flight; a tween left running would keep
    // writing the copy's local pose against the throw.
    returnRotation.Kill();
    returnPosition.Kill();
    activeTrail.Reset();
    if (ParticleSystem* smoke = smokeFX.Get()) smoke->Stop(false, StopBehavior::StopEmitting);
    // Stops Update, which could otherwise start the smoke and a mark again.
    SetEnabled(false);
    Rigidbody* loose = looseWheel.Get();
    Transform* visible = meshTransform.Get();
    if (!loose || !visible) return;
    Transform& t = loose->transform();
    // Detached so that the copy no longer moves with the car, then put where the visible tire is,
    // since Update poses only that one.
    t.SetParent(nullptr, true);
    t.SetPositionAndRotation(visible->position(), visible->rotation());
    loose->gameObject().SetActive(true);
    // An earlier return leaves the body kinematic, and forces do not move a kinematic body, so
    // this must precede AddForce.
    loose->SetKinematic(false);
    loose->Stop();
    visible->gameObject().SetActive(false);
    // The random point sets both direction and strength. At the default mass of 15 the push is at
    // most 1000 / 15, about 67 units per second squared.
    loose->AddForce(Random::insideUnitSphere() * THROW_STRENGTH, ForceMode::Force);
    loose->AddTorque(Random::insideUnitSphere() * THROW_STRENGTH, ForceMode::Force);
}

void WheelVisual::OnUnitRespawned(VehicleUnit*) {
    thrownOff = false;
    SetEnabled(true);
    Rigidbody* loose = looseWheel.Get();
    Transform* visible = meshTransform.Get();
    if (!visible) return;
    // Nothing was thrown, so there is no flight to wait for and the visible tire is shown at once.
    if (!loose || !loose->gameObject().activeSelf()) {
        visible->gameObject().SetActive(true);
        return;
    }
    loose->SetKinematic(true);
    Transform* t = &loose->transform();
    // Keeps the world pose, so the flight starts where the copy lies. The tweens then work in the
    // wheel's local space and follow a moving car.
    t->SetParent(&transform(), true);
    TweenEngine& tweens = World::Current().tweens();
    // The target is the visible tire's local pose read once here; suspension movement during the
    // flight is not followed.
    returnRotation = tweens.To<glm::quat>(
        t, [t] { return t->localRotation(); }, [t](glm::quat q) { t->SetLocalRotation(q); }, visible->localRotation(), RETURN_DURATION);
    returnPosition = tweens.To<glm::vec3>(
                               t, [t] { return t->localPosition(); }, [t](glm::vec3 p) { t->SetLocalPosition(p); },
                               visible->localPosition(), RETURN_DURATION)
                         .OnComplete([this] {
                             // Both objects are looked up again, since either may be gone by the
                             // time the tween ends.
                             if (Rigidbody* back = looseWheel.Get()) back->gameObject().SetActive(false);
                             if (Transform* shown = meshTransform.Get()) shown->gameObject().SetActive(true);
                         });
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] the car templates' call

WheelVisual* AddWheelVisual(GameObject& wheelObject, const WheelVisualSetup& setup) {
    const CarFeedbackTuning::Wheel& tuning = CarFeedbackTuning::Get().wheel;
    CreationBatch batch;
    GameObject* tyre = GameObject::Create(TYRE_NAME, &wheelObject.transform());
    tyre->SetLayer(wheelObject.layer());
    auto* tireRenderer = tyre->AddComponent<MeshRenderer>();
    auto* rimRenderer = GameObject::Create(RIM_NAME, &tyre->transform())->AddComponent<MeshRenderer>();
    Show(setup.tire, tireRenderer, rimRenderer);

    // A missing collider is tolerated: the drop becomes 0 and the smoke sits at the wheel's
    // centre.
    auto* wheel = wheelObject.GetComponent<WheelCollider>();
    GameObject* smoke = Instantiate(TireSmokePrefab(), &wheelObject.transform());
    // At the bottom of the wheel at rest, puffing up.
    const float drop = wheel ? wheel->suspensionDistance * (1.0f - wheel->suspensionSpring.targetPosition) + wheel->radius : 0.0f;
    // For a suspension distance of 0.3, a target position of 0.5 and a radius of 0.4, the drop is
    // 0.3 * 0.5 + 0.4 = 0.55.
    smoke->transform().SetLocalPositionAndRotation({0.0f, -drop, 0.0f}, Math::LookRotation(Math::WORLD_UP, Math::WORLD_FORWARD));

    // Filled in before it is added, so Awake finds meshTransform and wheelCollider already set.
    auto visual = std::make_unique<WheelVisual>();
    visual->maxForwardSlip = tuning.maxForwardSlip;
    visual->maxSidewaysSlip = tuning.maxSidewaysSlip;
    visual->looseWheelMass = tuning.looseWheelMass;
    visual->tireInfoDatabase = setup.tireInfoDatabase;
    visual->smokeFX = smoke->GetComponent<ParticleSystem>();
    visual->trailRecipe = &SkidTrailRecipe();
    visual->meshTransform = &tyre->transform();
    visual->wheelCollider = wheel;
    return static_cast<WheelVisual*>(wheelObject.AddComponent(std::move(visual)));
}

}  // namespace zemba
