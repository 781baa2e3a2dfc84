/*
 * Builds the meteor's object tree in code, the pool recipe that makes copies of it, and the
 * manager that uses the recipe. MeteorPrefab assembles the sounds, landing circle, rock, trail and
 * blast and stores them in the MeteorPoolable fields, through which that component later shows,
 * moves and plays them. MeteorRecipe wraps the prefab for the pool, and BuildMeteorManager joins a
 * recipe and a survive banner to a new manager.
 */
#include "game/battle/MeteorTemplate.h"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/battle/BattleHud.h"
#include "game/battle/MeteorManager.h"
#include "game/battle/MeteorPoolable.h"
#include "game/voxel/VoxelCloudMeshes.h"
#include "game/voxel/VoxelColliderGenerator.h"

namespace zemba {
namespace {

constexpr const char* ROCK_CLOUD = "props/meteor";
constexpr const char* CIRCLE_MATERIAL = "Meteor Circle";
constexpr float ROCK_SCALE = 1.4f;

// A unit square on the ground (x and z from -0.5 to 0.5, facing up), texture coordinates 0..1.
const std::shared_ptr<Mesh>& GroundQuad() {
    // Built at the first call and shared by the circles of all meteors; a change to this mesh
    // would show on each of them.
    static const std::shared_ptr<Mesh> quad = [] {
        struct Vertex {
            glm::vec3 position;
            glm::vec2 uv;
        };
        const Vertex v[4] = {{{-0.5f, 0, -0.5f}, {0, 0}}, {{-0.5f, 0, 0.5f}, {0, 1}}, {{0.5f, 0, 0.5f}, {1, 1}}, {{0.5f, 0, -0.5f}, {1, 0}}};
        // The order of the corners decides which side faces up: for 0, 1, 2 the edges are (0, 0,
        // 1) and (1, 0, 1), whose cross product is (0, 1, 0). Swapping two indices would turn that
        // triangle to face the ground.
        const std::uint32_t i[6] = {0, 1, 2, 0, 2, 3};
        // Must match Vertex above: three floats of position, then two of texture coordinates.
        static const std::array<VertexAttributeDescriptor, 2> layout = {
            VertexAttributeDescriptor{VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0},
            VertexAttributeDescriptor{VertexAttribute::TexCoord0, VertexAttributeFormat::Float32, 2, 0}};
        auto m = std::make_shared<Mesh>();
        m->name = "meteor circle";
        m->SetVertexBufferParams(4, layout);
        m->SetVertexBufferData(std::span<const Vertex>(v), 0, 0, 4);
        m->SetIndexBufferParams(6, IndexFormat::UInt32);
        m->SetIndexBufferData(std::span<const std::uint32_t>(i), 0, 0, 6);
        SubMeshDescriptor d;
        d.indexCount = 6;
        d.vertexCount = 4;
        m->SetSubMesh(0, d);
        m->RecalculateBounds();
        m->MarkModified();
        return m;
    }();
    return quad;
}

AudioSource* Sound(GameObject& owner, const char* clip, float volume) {
    auto* source = owner.AddComponent<AudioSource>();
    source->clip = AudioClip::Get(clip);
    source->SetVolume(volume);
    return source;
}

ParticleSystem* FallTrail(Transform& rock) {
    // A child of the rock, so the emitter travels down with it.
    GameObject* go = GameObject::Create("FallFX", &rock);
    // Sprayed back up the way the rock came; the particles stay where they were let go.
    go->transform().SetLocalRotation(Math::LookRotation(glm::vec3(1.0f), Math::WORLD_UP));
    auto* fx = go->AddComponent<ParticleSystem>(120);
    // The trail waits for MeteorPoolable to play it when the fall begins. Looping then keeps it
    // going however long the fall is, until the impact stops it.
    fx->playOnAwake = false;
    fx->looping = true;
    fx->duration = 1.0f;
    fx->startLifetime = 0.55f;
    fx->startSpeed = 2.0f;
    fx->startSize = 0.9f;
    fx->startColor = {1.0f, 0.62f, 0.18f, 0.9f};
    // With a lifetime of 0.55 s, 90 a second means about 50 particles alive at once.
    fx->rateOverTime = 90.0f;
    fx->coneAngle = 22.0f;
    fx->shapeRadius = 0.35f;
    fx->colorOverLifetime = {true, {1.0f, 1.0f, 0.8f, 1.0f}, {0.45f, 0.2f, 0.15f, 0.0f}};
    fx->sizeOverLifetime = {true, 1.0f, 0.25f};
    return fx;
}

ParticleSystem* Blast(Transform& root) {
    GameObject* go = GameObject::Create("ExplosionFX", &root);
    go->transform().SetLocalRotation(Math::LookRotation(Math::WORLD_UP, Math::WORLD_FORWARD));  // bursts upward
    auto* fire = go->AddComponent<ParticleSystem>(80);
    fire->playOnAwake = false;
    fire->looping = false;
    fire->duration = 0.6f;
    // No steady emission: the whole fireball is the one burst of 60 at time 0.
    fire->rateOverTime = 0.0f;
    fire->bursts = {{0.0f, 60}};
    fire->shape = ParticleShape::Hemisphere;
    fire->shapeRadius = 0.6f;
    fire->startLifetime = 0.7f;
    fire->startSpeed = 7.0f;
    fire->startSize = 1.3f;
    fire->startColor = {1.0f, 0.55f, 0.15f, 1.0f};
    fire->gravityModifier = 0.4f;
    fire->colorOverLifetime = {true, {1.0f, 0.95f, 0.7f, 1.0f}, {0.6f, 0.12f, 0.05f, 0.0f}};
    fire->sizeOverLifetime = {true, 0.6f, 1.6f};
    // The dust hangs under the fire's object and needs no field of its own, as MeteorPoolable
    // plays and stops the fire together with its children.
    GameObject* dustObject = GameObject::Create("Dust", &go->transform());
    auto* dust = dustObject->AddComponent<ParticleSystem>(40);
    dust->playOnAwake = false;
    dust->looping = false;
    dust->duration = 0.6f;
    dust->rateOverTime = 0.0f;
    // Starts just after the fire. Its particles live 1.6 s, so the last are gone about 1.65 s
    // after the impact, within the 3 s the meteor waits before returning to its pool. A longer
    // lifetime here must be weighed against BLAST_PLAY_TIME.
    dust->bursts = {{0.05f, 24}};
    dust->shape = ParticleShape::Hemisphere;
    dust->shapeRadius = 1.0f;
    dust->startLifetime = 1.6f;
    dust->startSpeed = 2.5f;
    dust->startSize = 1.8f;
    dust->startColor = {0.45f, 0.4f, 0.38f, 0.6f};
    // Negative gravity lets the dust drift upward, while the fire's positive value pulls its
    // particles down.
    dust->gravityModifier = -0.05f;
    dust->colorOverLifetime = {true, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}};
    dust->sizeOverLifetime = {true, 0.7f, 2.2f};
    return fire;
}

}  // namespace

Prefab MeteorPrefab() {
    // The function builds a new tree at each call, so meteors share meshes but no objects or
    // components.
    return Prefab{"Meteor", [] {
        GameObject* root = GameObject::Create("Meteor");
        auto* meteor = root->AddComponent<MeteorPoolable>();
        meteor->damageRange = MeteorTemplateSettings::DAMAGE_RANGE;
        meteor->carMask = 1u << VoxelColliderGenerator::BOX_LAYER;  // a car is hit where its boxes are
        meteor->fallSound = Sound(*root, "meteor_fall", 0.6f);
        meteor->blastSound = Sound(*root, "meteor_blast", 0.85f);

        GameObject* circle = GameObject::Create("LandingCircle", &root->transform());
        // The quad is 1 wide, so twice the range makes its half width equal the blast radius: a
        // range of 3 gives a 6 by 6 square. damageRange must be set before this line.
        circle->transform().SetLocalScale({2.0f * meteor->damageRange, 1.0f, 2.0f * meteor->damageRange});
        auto* circleRenderer = circle->AddComponent<MeshRenderer>();
        circleRenderer->SetSharedMesh(GroundQuad());
        circleRenderer->sharedMaterial = CIRCLE_MATERIAL;
        circleRenderer->castShadows = false;
        meteor->circleRenderer = circleRenderer;

        GameObject* rock = GameObject::Create("Rock", &root->transform());
        rock->transform().SetLocalPosition(MeteorPoolable::ROCK_START);
        // The scale sits on a child of its own, so the rock's transform, which the fall animates
        // and the trail hangs from, stays unscaled.
        GameObject* shape = GameObject::Create("RockShape", &rock->transform());
        shape->transform().SetLocalScale(glm::vec3(ROCK_SCALE));
        // One renderer for each mesh of the voxel cloud, each with its own material.
        for (const VoxelCloudMesh& part : VoxelCloudMeshes(ROCK_CLOUD)) {
            auto* r = GameObject::Create(part.material, &shape->transform())->AddComponent<MeshRenderer>();
            r->SetSharedMesh(part.mesh);
            r->sharedMaterial = part.material;
        }
        meteor->meteorTransform = &rock->transform();
        meteor->meteorFallFX = FallTrail(rock->transform());
        meteor->meteorExplosionFX = Blast(root->transform());
        return root;
    }};
}

const PoolRecipe& MeteorRecipe() {
    // A static, so its address stays valid for the managers that keep a pointer to it.
    static const PoolRecipe recipe{"meteor", MeteorTemplateSettings::STARTING_POOL_SIZE, MeteorPrefab()};
    return recipe;
}

// The manager keeps the recipe by address, so the recipe passed in must outlive it; the one from
// MeteorRecipe does. A temporary would leave the pointer dangling.
MeteorManager* BuildMeteorManager(Transform& hudCanvas, const PoolRecipe& meteorRecipe) {
    CreationBatch batch;  // the banner is set before the manager's creation step hides it
    auto* manager = GameObject::Create("MeteorManager")->AddComponent<MeteorManager>();
    manager->meteorRecipe = &meteorRecipe;
    manager->surviveImage = BuildSurviveBanner(hudCanvas);
    return manager;
}

}  // namespace zemba
