/*
 * Reads the props manifest and turns its crate and barrel entries into registered templates.
 * Register loads the records and stores a builder for each accepted one; running that builder
 * assembles the object from voxel clouds, colliders, a particle burst and the authored break
 * values. Box gathers the extents on the way, first per cloud for the parts and then over them all
 * for the root's collider.
 */
#include "game/voxel/PropTemplates.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/PrefabRegistry.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/storage/File.h"
#include "game/voxel/Breakable.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "game/voxel/VoxelCloudMeshes.h"
#include "game/voxel/VoxelMeshBuilder.h"

namespace zemba {
namespace {

struct PropsFile {
    std::vector<PropSO> props;
};
ZEMBA_RECORD(PropsFile, (props, Check{}.Required()))

struct Box {
    // Starts inside out, so the first point or box added sets both corners, and a box that got
    // nothing is recognised by max lying below min.
    glm::vec3 min{std::numeric_limits<float>::max()};
    glm::vec3 max{std::numeric_limits<float>::lowest()};
    void Add(const Box& o) {
        min = glm::min(min, o.min);
        max = glm::max(max, o.max);
    }
    bool Empty() const { return max.x < min.x; }
    glm::vec3 Center() const { return (min + max) * 0.5f; }
    glm::vec3 Size() const { return max - min; }
};

// The cubes' extent, not the centres'.
Box BoundsOf(std::string_view cloudName) {
    Box box;
    // A cloud that does not load adds nothing, so the result stays empty and the caller can skip
    // it.
    if (const auto cloud = VoxelCloudLoader::LoadContent(cloudName))
        for (const glm::vec4& p : cloud->localPositions) {
            // Positions are cube centres; without the half edge the colliders would be half a cube
            // short on every side.
            box.min = glm::min(box.min, glm::vec3(p) - VOXEL_HALF_EDGE);
            box.max = glm::max(box.max, glm::vec3(p) + VOXEL_HALF_EDGE);
        }
    return box;
}

// A renderer per material group of the cloud, each on a child of `target` named after its material.
void Draw(GameObject& target, std::string_view cloud) {
    for (const VoxelCloudMesh& m : VoxelCloudMeshes(cloud)) {
        auto* renderer = GameObject::Create(m.material, &target.transform())->AddComponent<MeshRenderer>();
        renderer->SetSharedMesh(m.mesh);
        renderer->sharedMaterial = m.material;
    }
}

int LayerNamed(const char* name) {
    const int layer = Physics::collisionMatrix().NameToLayer(name);
    // An unknown layer name falls back to layer 0 instead of passing a negative index on.
    return layer >= 0 ? layer : 0;
}

ParticleSystem* AddBurst(GameObject& go, int count, glm::vec4 color, glm::vec4 endColor, float speed, float size, float gravity) {
    auto* p = go.AddComponent<ParticleSystem>(count);
    p->playOnAwake = false;
    p->duration = 0.2f;
    p->looping = false;
    // No steady emission: the whole count leaves in the single burst at time 0.
    p->rateOverTime = 0.0f;
    p->bursts = {{0.0f, count}};
    p->shape = ParticleShape::Hemisphere;
    p->shapeRadius = 0.4f;
    p->startLifetime = 0.9f;
    p->startSpeed = speed;
    p->startSize = size;
    p->startColor = color;
    p->gravityModifier = gravity;
    p->colorOverLifetime = {true, {1, 1, 1, 1}, endColor};
    p->sizeOverLifetime = {true, 1.0f, 0.4f};
    return p;
}

GameObject* BuildBreakable(const PropSO& prop) {
    // Every name but "crate" becomes a barrel here, so the caller has to let just those two names
    // through.
    GameObject* root = GameObject::Create(prop.name == "crate" ? PropTemplates::CRATE : PropTemplates::BARREL);
    root->SetLayer(LayerNamed("Environment"));
    GameObject* parts = GameObject::Create("Parts", &root->transform());
    Box whole;
    for (const std::string& cloud : prop.parts) {
        const Box bounds = BoundsOf(cloud);
        // Skipped before the union and the part object, so an empty cloud leaves neither a
        // collider nor a child behind.
        if (bounds.Empty()) continue;
        whole.Add(bounds);
        // Keeps what follows the last slash: "props/a/lid" gives "lid". Without a slash, rfind
        // returns npos, adding 1 wraps to 0, and the whole name is kept.
        GameObject* part = GameObject::Create(cloud.substr(cloud.rfind('/') + 1), &parts->transform());
        // The flying copies land on the arena and never on cars.
        part->SetLayer(LayerNamed("Debris"));
        auto* box = part->AddComponent<BoxCollider>();
        box->SetCenter(bounds.Center());
        box->SetSize(bounds.Size());
        Draw(*part, cloud);
    }
    // One box around all parts is what the intact prop collides with at its root.
    auto* solid = root->AddComponent<BoxCollider>();
    if (!whole.Empty()) {
        solid->SetCenter(whole.Center());
        solid->SetSize(whole.Size());
    }
    GameObject* fx = GameObject::Create("Explosion", &root->transform());
    fx->transform().SetLocalPosition({0.0f, 0.5f, 0.0f});
    fx->transform().SetLocalRotation(Math::AngleAxis(-90.0f, Math::WORLD_RIGHT));  // its +z up
    auto* breakable = root->AddComponent<Breakable>();
    const bool explosive = prop.name == "barrel";
    // The barrel's slightly negative gravity lets its burst drift upwards, while the crate's full
    // gravity pulls its smaller, slower bits down.
    breakable->explosionFX = explosive ? AddBurst(*fx, 60, {1.0f, 0.6f, 0.15f, 1.0f}, {0.3f, 0.1f, 0.05f, 0.0f}, 8.0f, 0.8f, -0.1f)
                                       : AddBurst(*fx, 40, {0.72f, 0.5f, 0.28f, 1.0f}, {0.5f, 0.35f, 0.2f, 0.0f}, 5.0f, 0.25f, 1.0f);
    breakable->minimumImpulse = prop.minimumImpulse;
    breakable->forceMultiplier = prop.forceMultiplier;
    breakable->maxDamage = prop.maxDamage;
    breakable->applyForceToVehicle = prop.applyForceToVehicle;
    // The breakable takes this node's children as its visible parts, so the effect object hangs
    // under the root instead.
    breakable->partsParent = &parts->transform();
    return root;
}

}  // namespace

std::vector<PropSO> PropTemplates::Load(const std::filesystem::path& path) {
    const std::string file = ContentLoader::Resolve(path).string();
    std::string error;
    std::optional<OrderedJson> json;
    // Parsed only if the text was read, so a read failure and a parse failure both end in the one
    // error below, with the reason in `error`.
    if (const auto text = File::ReadAllText(file, &error)) json = JsonRecord::Parse(*text, &error);
    if (!json || !json->is_object() || !json->contains("props")) {
        Debug::LogError(file + ": cannot be read as the props manifest" + (error.empty() ? "" : " (" + error + ")") + "; no props.");
        return {};
    }
    // Only the "props" member is copied over, so the file's other top-level members never reach
    // the record reader.
    OrderedJson props = OrderedJson::object();
    props["props"] = (*json)["props"];
    return ContentLoader::FromJson<PropsFile>(props, file).props;
}

void PropTemplates::Register() {
    for (const PropSO& prop : Load()) {
        // Other breakable names are passed over, as the builder knows two templates. The lambda
        // copies the prop because the loaded list is gone once the loop ends, while the builder is
        // called later.
        if (prop.breakable && (prop.name == "crate" || prop.name == "barrel"))
            PrefabRegistry::Register(Prefab{prop.name == "crate" ? CRATE : BARREL, [prop] { return BuildBreakable(prop); }});
    }
}

}  // namespace zemba
