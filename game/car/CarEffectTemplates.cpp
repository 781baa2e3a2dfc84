/*
 * Builds the prefabs of the cars' effects and the arena's pickups in code, taking numbers from the
 * tuning objects and art from the voxel clouds named in props.json. Each prefab function returns a
 * name and a lambda that assembles a new tree when it is run; the particle effects share
 * AddEffect, and the pickups share PropCloud and AddArt. The skid trail is also wrapped in a pool
 * recipe, and RegisterCarEffectTemplates enters all the prefabs in the registry.
 */
#include "game/car/CarEffectTemplates.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/PrefabRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/storage/ContentLoader.h"
#include "game/car/CarFeedbackTuning.h"
#include "game/framework/Pooling.h"
#include "game/vehicle/ArenaPickupTuning.h"
#include "game/vehicle/BoostTrigger.h"
#include "game/vehicle/RepairCollectable.h"
#include "game/voxel/PropTemplates.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "game/voxel/VoxelCloudMeshes.h"
#include "game/voxel/VoxelMeshBuilder.h"

namespace zemba {

namespace {

// ---------------------------------------------------------------------------------------------------
// [SECTION] the art: content/data/props.json

// The first cloud of the prop named so in props.json; "" (logged) when the manifest has none.
const std::string& PropCloud(const std::string& prop) {
    // The manifest is loaded at the first call and kept, so later changes to it are not seen. The
    // returned references point into statics and stay valid. A prop that has no parts counts as
    // missing.
    static const std::vector<PropSO> props = PropTemplates::Load();
    for (const PropSO& p : props)
        if (p.name == prop && !p.parts.empty()) return p.parts.front();
    static const std::string none;
    // The callers in these templates keep the result in a static, so a missing prop is reported
    // once per template, not once per clone.
    ContentLoader::Warn(ContentLoader::Resolve(PropTemplates::FILE).string(), "props",
                        "has no prop '" + prop + "' with a cloud", "the template is drawn without its art");
    return none;
}

// Where a cloud's cubes reach, in its own space: made once per cloud.
struct CloudBox {
    glm::vec3 centre{0.0f};
    glm::vec3 size{0.5f};
};

// An empty name or a cloud that does not load gives the default box, half a unit wide around the
// origin, so the collider still has a size.
CloudBox BoxOf(const std::string& cloudName) {
    CloudBox box;
    const std::shared_ptr<const VoxelCloudSO> cloud = cloudName.empty() ? nullptr : VoxelCloudLoader::LoadContent(cloudName);
    if (!cloud) return box;
    // The bounds start inverted, so the first cube replaces both of them.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const glm::vec4& p : cloud->localPositions) {
        // Positions are cube centres, so half an edge is added on each side. Cubes centred at x =
        // 0 and x = 1 with a half edge of h reach from -h to 1 + h: centre 0.5, size 1 + 2h.
        lo = glm::min(lo, glm::vec3(p) - VOXEL_HALF_EDGE);
        hi = glm::max(hi, glm::vec3(p) + VOXEL_HALF_EDGE);
    }
    return {(lo + hi) * 0.5f, hi - lo};
}

// The cloud's renderers under a child "Mesh" of `owner`, one child per material group.
Transform& AddArt(GameObject& owner, const std::string& cloudName) {
    // The "Mesh" child is made even without a cloud, so callers get a valid transform to hold
    // either way.
    GameObject* mesh = GameObject::Create("Mesh", &owner.transform());
    if (cloudName.empty()) return mesh->transform();
    for (const VoxelCloudMesh& part : VoxelCloudMeshes(cloudName)) {
        GameObject* go = GameObject::Create(part.material, &mesh->transform());
        auto* renderer = go->AddComponent<MeshRenderer>();
        renderer->SetSharedMesh(part.mesh);
        renderer->sharedMaterial = part.material;
    }
    return mesh->transform();
}

// Unknown layer names end up on layer 0 without a message.
int LayerNamed(const char* name) {
    const int layer = Physics::collisionMatrix().NameToLayer(name);
    return layer >= 0 ? layer : 0;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] effects

ParticleSystem* AddEffect(GameObject& go, const ParticleLook& look) {
    // Copies a look from the tuning onto a new particle system. The particle limit is the one
    // value passed at creation; the rest are plain fields set afterwards.
    auto* ps = go.AddComponent<ParticleSystem>(look.maxParticles);
    ps->duration = look.duration;
    ps->looping = look.looping;
    ps->rateOverTime = look.rateOverTime;
    // A burst of 0 adds no entry, which leaves the emission to the rate alone.
    if (look.burst > 0) ps->bursts = {ParticleBurst{0.0f, look.burst}};
    ps->startLifetime = look.startLifetime;
    ps->startSpeed = look.startSpeed;
    ps->startSize = look.startSize;
    ps->startColor = look.startColor;
    ps->gravityModifier = look.gravityModifier;
    // The angle also picks the shape: 180 degrees or more is a sphere, 90 up to 180 a hemisphere,
    // less a cone. So 120 gives a hemisphere and 25 a cone.
    ps->shape = look.coneAngle >= 180.0f ? ParticleShape::Sphere : look.coneAngle >= 90.0f ? ParticleShape::Hemisphere : ParticleShape::Cone;
    ps->coneAngle = look.coneAngle;
    ps->shapeRadius = look.shapeRadius;
    // Both ends are white, so only the opacity changes over a particle's life, from full to
    // endAlpha.
    ps->colorOverLifetime = {true, glm::vec4(1.0f), glm::vec4(1.0f, 1.0f, 1.0f, look.endAlpha)};
    ps->sizeOverLifetime = {true, 1.0f, look.endSize};
    return ps;
}

// A burst that removes itself once it has played and its last particle is gone.
ParticleSystem* AddOneShot(GameObject& root, const ParticleLook& look) {
    // Needs a look with looping off, because a looping system does not come to an end by itself
    // and would not be removed.
    ParticleSystem* ps = AddEffect(root, look);
    ps->stopAction = StopAction::Destroy;
    return ps;
}

}  // namespace

Prefab TireSmokePrefab() {
    return Prefab{TIRE_SMOKE_TEMPLATE, [] {
                      GameObject* root = GameObject::Create(TIRE_SMOKE_TEMPLATE);
                      ParticleSystem* ps = AddEffect(*root, CarFeedbackTuning::Get().tireSmoke);
                      // Silent at creation: the smoke waits until it is told to play.
                      ps->playOnAwake = false;
                      return root;
                  }};
}

Prefab SkidTrailPrefab() {
    return Prefab{SKID_TRAIL_TEMPLATE, [] {
                      const CarFeedbackTuning::SkidTrail& look = CarFeedbackTuning::Get().skidTrail;
                      GameObject* root = GameObject::Create(SKID_TRAIL_TEMPLATE);
                      auto* trail = root->AddComponent<TrailRenderer>();
                      trail->time = look.time;
                      trail->minVertexDistance = look.minVertexDistance;
                      trail->startWidth = look.width;
                      // Start and end widths are equal, so the mark keeps its width and only
                      // fades.
                      trail->endWidth = look.width;
                      trail->startColor = look.color;
                      // The tail keeps the colour and drops just the alpha; fading to another
                      // colour would tint the mark on its way out.
                      trail->endColor = glm::vec4(glm::vec3(look.color), 0.0f);
                      root->AddComponent<TrailRendererPoolable>();
                      return root;
                  }};
}

Prefab PickupCollectionPrefab() {
    return Prefab{PICKUP_COLLECTION_TEMPLATE, [] {
                      GameObject* root = GameObject::Create(PICKUP_COLLECTION_TEMPLATE);
                      // Plays by itself on creation, so whoever collects a pickup only has to
                      // instantiate this.
                      AddOneShot(*root, CarFeedbackTuning::Get().pickupCollection)->playOnAwake = true;
                      auto* chime = root->AddComponent<AudioSource>();
                      chime->clip = AudioClip::Get("pickup");
                      chime->playOnAwake = true;
                      return root;
                  }};
}

Prefab BreakableExplosionPrefab() {
    return Prefab{BREAKABLE_EXPLOSION_TEMPLATE, [] {
                      GameObject* root = GameObject::Create(BREAKABLE_EXPLOSION_TEMPLATE);
                      // Unlike the pickup's burst this one does not start by itself; it has to be
                      // played, and it removes itself after that.
                      AddOneShot(*root, CarFeedbackTuning::Get().breakableExplosion)->playOnAwake = false;
                      return root;
                  }};
}

Prefab RepairPickupPrefab() {
    return Prefab{REPAIR_PICKUP_TEMPLATE, [] {
                      // The cloud's name and box are worked out on the first build and shared by
                      // all later pickups, while the tuning is fetched on every build.
                      static const std::string cloud = PropCloud("repairPickup");
                      static const CloudBox box = BoxOf(cloud);
                      const ArenaPickupTuning::RepairPickup& t = ArenaPickupTuning::Get().repairPickup;
                      GameObject* root = GameObject::Create(REPAIR_PICKUP_TEMPLATE);
                      root->SetLayer(LayerNamed("Debris"));
                      auto* rb = root->AddComponent<Rigidbody>();
                      rb->interpolation = RigidbodyInterpolation::Interpolate;
                      // Two colliders with different jobs: this solid box on the root collides
                      // with the world, and the trigger sphere on a child, on its own layer,
                      // detects who comes near.
                      auto* solid = root->AddComponent<BoxCollider>();
                      solid->SetCenter(box.centre);
                      solid->SetSize(box.size);
                      rb->SetMass(t.mass);
                      GameObject* trigger = GameObject::Create("Trigger", &root->transform());
                      trigger->SetLayer(LayerNamed("Pickup"));
                      // The child is moved to the box's centre so that the sphere surrounds the
                      // art even when the cloud is not centred on its origin.
                      trigger->transform().SetLocalPosition(box.centre);
                      auto* sphere = trigger->AddComponent<SphereCollider>();
                      sphere->SetRadius(t.triggerRadius);
                      sphere->SetTrigger(true);
                      auto* pickup = root->AddComponent<RepairCollectable>();
                      pickup->ejectForce = t.ejectForce;
                      pickup->repairRatio = t.repairRatio;
                      pickup->collectionEffect = PickupCollectionPrefab();
                      // Points at the "Mesh" child of this same clone, so it must not be used once
                      // that child is gone.
                      pickup->mesh = &AddArt(*root, cloud);
                      return root;
                  }};
}

Prefab BoostPadPrefab() {
    return Prefab{BOOST_PAD_TEMPLATE, [] {
                      static const std::string cloud = PropCloud("boostPad");
                      const ArenaPickupTuning::BoostPad& t = ArenaPickupTuning::Get().boostPad;
                      GameObject* root = GameObject::Create(BOOST_PAD_TEMPLATE);
                      root->SetLayer(LayerNamed("Pickup"));
                      auto* trigger = root->AddComponent<BoxCollider>();
                      // Raised by half its height so the trigger stands on the pad's origin: a
                      // height of 2 puts the centre at 1 and covers 0 to 2.
                      trigger->SetCenter({0.0f, t.triggerSize.y * 0.5f, 0.0f});
                      trigger->SetSize(t.triggerSize);
                      trigger->SetTrigger(true);
                      auto* pad = root->AddComponent<BoostTrigger>();
                      pad->boost = t.boost;
                      pad->forgetDistance = t.forgetDistance;
                      auto* sound = root->AddComponent<AudioSource>();
                      sound->clip = AudioClip::Get("boost");
                      // The pad is handed its own source, which sits on the same root and so lives
                      // as long as the pad.
                      pad->boostSound = sound;
                      AddArt(*root, cloud);
                      return root;
                  }};
}

const PoolRecipe& SkidTrailRecipe() {
    // Made once, so every caller gets the same address; the pool size is read from the tuning at
    // that first call and then fixed.
    static const PoolRecipe recipe{SKID_TRAIL_TEMPLATE, CarFeedbackTuning::Get().skidTrail.poolSize, SkidTrailPrefab()};
    return recipe;
}

// Safe to keep: the pointer refers to the static recipe, not to a temporary.
std::vector<const PoolRecipe*> CarFeedbackPoolRecipes() { return {&SkidTrailRecipe()}; }

void RegisterCarEffectTemplates() {
    // Elements of an initializer list are const, so the loop takes each prefab by value and moves
    // that copy into the registry.
    for (Prefab p : {TireSmokePrefab(), SkidTrailPrefab(), PickupCollectionPrefab(), BreakableExplosionPrefab(), RepairPickupPrefab(),
                     BoostPadPrefab()})
        PrefabRegistry::Register(std::move(p));
}

}  // namespace zemba
