/*
 * Builds cars, tires, turrets and floors as scene objects from JSON part descriptions, then helps
 * to paint, frame and save them. Parts holds the manifest and the tire meshes; Car picks its parts
 * there by index and hands the pieces to VoxelObject, Wheels and Turret, which hang them under one
 * root, so that moving the root moves the whole car. Tire and Turret also work alone with a null
 * parent. A cloud that does not load or a tire mesh that is not known leaves a gap in the object
 * and the run goes on. Offscreen::Open must succeed before a scene is drawn.
 */
#include "tools/gallery/PartModels.h"

#include <cstdio>

#include "engine/core/Content.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/storage/File.h"
#include "game/rendering/PrimitiveMeshes.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "game/voxel/VoxelMeshBuilder.h"
#include "game/voxel/VoxelStructure.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace zemba::gallery {

// Yields an empty object on failure, so callers can look keys up with defaults. An unreadable file
// is reported on stderr, a malformed one is not.
Json ReadJson(const std::string& relative) {
    const auto text = File::ReadAllText(Content::Path(relative));
    if (!text) {
        std::fprintf(stderr, "cannot read content/%s\n", relative.c_str());
        return Json::object();
    }
    // The last two arguments turn exceptions off, so bad text comes back as a discarded value, and
    // let the file contain comments.
    Json j = Json::parse(*text, nullptr, false, true);
    return j.is_discarded() ? Json::object() : j;
}

// The fallback covers a value that is not an array of exactly three; the elements themselves must
// be numbers, or get throws.
glm::vec3 Vec(const Json& j, glm::vec3 fallback) {
    if (!j.is_array() || j.size() != 3) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

Parts::Parts() {
    // Meshes are pushed in the order of the shapes, so one index serves both vectors;
    // TireMeshesNamed relies on that.
    for (const TireShape& s : tireShapes) tireMeshes.push_back(TireMesh::Build(s));
}

// The pointer leads into the vector, so it holds only while this Parts lives and the vector is not
// resized. Null means an unknown name.
const TireMeshes* Parts::TireMeshesNamed(const std::string& name) const {
    for (std::size_t i = 0; i < tireShapes.size(); ++i)
        if (tireShapes[i].name == name) return &tireMeshes[i];
    return nullptr;
}

const TireShape* Parts::TireShapeNamed(const std::string& name) const {
    for (const TireShape& s : tireShapes)
        if (s.name == name) return &s;
    return nullptr;
}

const Json* Parts::Location(const std::string& chassisType) const {
    // The manifest is const here, so the key must exist: a const lookup cannot add it.
    for (const Json& l : manifest["turretLocations"])
        if (l.value("type", "") == chassisType) return &l;
    return nullptr;
}

GameObject* VoxelObject(const std::string& name, const std::vector<std::string>& clouds, Transform* parent, glm::vec3 local) {
    std::vector<std::shared_ptr<const VoxelCloudSO>> loaded;
    for (const std::string& c : clouds) {
        if (c.empty()) continue;
        if (auto cloud = VoxelCloudLoader::LoadContent(c)) loaded.push_back(cloud);
    }
    // Created even when no cloud loaded, so the caller gets an object with a transform and no
    // voxels, not null.
    GameObject* go = GameObject::Create(name, parent);
    go->transform().SetLocalPosition(local);
    if (loaded.empty()) return go;
    auto* structure = go->AddComponent<VoxelStructure>();
    go->AddComponent<VoxelMeshBuilder>();
    structure->Initialize(loaded);
    return go;
}

void MeshObject(const std::string& name, const std::shared_ptr<Mesh>& mesh, const std::string& material, Transform* parent, glm::vec3 local,
                glm::quat rotation, float scale) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform().SetLocalPositionAndRotation(local, rotation);
    go->transform().SetLocalScale(glm::vec3(scale));
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMesh(mesh);
    r->sharedMaterial = material;
}

// Tire and rim share one position, rotation and scale, which keeps them concentric. Both lookups
// must succeed, otherwise neither is drawn.
void Tire(const Parts& parts, const Json& tire, Transform* parent, glm::vec3 local, glm::quat rotation) {
    const std::string mesh = tire.value("mesh", "");
    const TireMeshes* meshes = parts.TireMeshesNamed(mesh);
    const TireShape* shape = parts.TireShapeNamed(mesh);
    if (!meshes || !shape) return;
    const float scale = tire.value("scale", 1.0f);
    MeshObject("Tire", meshes->tire, shape->tireMaterial, parent, local, rotation, scale);
    MeshObject("Rim", meshes->rim, shape->rimMaterial, parent, local, rotation, scale);
}

void Wheels(const Parts& parts, const Json& tire, Transform* car) {
    for (const float x : {-TRACK, TRACK})
        for (const float z : {FRONT_Z, REAR_Z}) Tire(parts, tire, car, {x, WHEEL_Y, z}, glm::quat(1, 0, 0, 0));
}

void Turret(const Json& model, Transform* parent, glm::vec3 local, float yaw, bool markMuzzles) {
    GameObject* root = GameObject::Create("Turret", parent);
    root->transform().SetLocalPositionAndRotation(local, Math::AngleAxis(yaw, Math::WORLD_UP));
    root->transform().SetLocalScale(glm::vec3(model.value("scale", 1.0f)));
    // Base, body and barrel are each optional. They sit at the root's origin, so its yaw and scale
    // turn and size them together.
    for (const char* part : {"base", "body", "barrel"})
        if (model.contains(part) && model[part].is_string()) VoxelObject(part, {model[part].get<std::string>()}, &root->transform(), {});
    if (!markMuzzles) return;
    // One voxel at the origin, made on the first call that marks muzzles and shared by every later
    // marker.
    static const std::vector<std::shared_ptr<const VoxelCloudSO>> marker = [] {
        auto cloud = std::make_shared<VoxelCloudSO>();
        cloud->localPositions = {glm::vec4(0.0f)};
        cloud->subClouds = {{"VoxelRedLight", {0}}};
        return std::vector<std::shared_ptr<const VoxelCloudSO>>{cloud};
    }();
    for (const Json& m : model["muzzles"]) {
        GameObject* go = GameObject::Create("Muzzle", &root->transform());
        // Muzzle positions are in the turret's own space, so they follow its yaw and scale; the
        // marker's 0.6 multiplies the model's scale.
        go->transform().SetLocalPosition(Vec(m));
        go->transform().SetLocalScale(glm::vec3(0.6f));
        auto* structure = go->AddComponent<VoxelStructure>();
        go->AddComponent<VoxelMeshBuilder>();
        structure->Initialize(marker);
    }
}

// Bumper, tire and turret indices wrap around their lists, so a caller can count on past the end:
// tire 5 of 3 gives 2. The chassis index does not wrap and must be in range, and the tire list
// must not be empty. A chassis without a turret location gets no turret.
GameObject* Car(const Parts& parts, std::size_t chassis, std::size_t bumper, std::size_t tire, std::size_t turret, glm::vec3 at, float yaw) {
    const Json& c = parts.Chassis()[chassis];
    const Json& bumpers = c["bumperPairs"];
    const Json& t = parts.Tires()[tire % parts.Tires().size()];
    // Raises the car for larger tires. At scale 1.5 the lift is half of WHEEL_Y, putting the wheel
    // centres 1.5 times WHEEL_Y above the given position; a scale below 1 lowers the car.
    const float lift = (t.value("scale", 1.0f) - 1.0f) * WHEEL_Y;
    GameObject* root = GameObject::Create(c.value("type", "car"));
    root->transform().SetPositionAndRotation(at + glm::vec3(0, lift, 0), Math::AngleAxis(yaw, Math::WORLD_UP));
    std::vector<std::string> clouds{c.value("cloud", "")};
    if (!bumpers.empty()) clouds.push_back(bumpers[bumper % bumpers.size()].value("cloud", ""));
    VoxelObject("Body", clouds, &root->transform(), {});
    Wheels(parts, t, &root->transform());
    if (const Json* l = parts.Location(c.value("type", "")); l && !parts.Turrets().empty())
        Turret(parts.Turrets()[turret % parts.Turrets().size()], &root->transform(), Vec((*l)["position"]), l->value("yaw", 0.0f));
    return root;
}

// Tints through a property block on each renderer, so other cars using the same material keep
// their colour. It reaches only the renderers that exist under the root when it runs.
void Paint(GameObject* root, glm::vec4 paint) {
    std::vector<MeshRenderer*> renderers;
    root->GetComponentsInChildren(renderers, true);
    for (MeshRenderer* r : renderers)
        if (r->sharedMaterial == "VoxelPaint") {
            MaterialPropertyBlock b;
            b.SetColor("_tint", paint);
            r->SetPropertyBlock(b);
        }
}

const glm::vec4 PLAYER_PAINT[] = {{0.93f, 0.33f, 0.2f, 1}, {0.25f, 0.55f, 0.95f, 1}, {0.35f, 0.8f, 0.35f, 1}, {0.95f, 0.78f, 0.2f, 1},
                                  {0.7f, 0.45f, 0.9f, 1}};
const glm::vec4 ENEMY_PAINT[] = {{0.55f, 0.12f, 0.12f, 1}, {0.3f, 0.3f, 0.34f, 1}, {0.45f, 0.2f, 0.5f, 1}, {0.2f, 0.35f, 0.25f, 1}};

glm::vec4 PaintFor(std::size_t chassis) {
    // The first five chassis take the player colours in order, later ones cycle through the four
    // enemy colours: chassis 10 gives (10 - 5) % 4 = 1, the second.
    return chassis < 5 ? PLAYER_PAINT[chassis % 5] : ENEMY_PAINT[(chassis - 5) % 4];
}

void Floor(glm::vec3 centre, glm::vec2 size) {
    // A single unit tile is shared by all floors and stretched by the object's scale, with size.y
    // going to the z axis.
    static const std::shared_ptr<Mesh> mesh = PrimitiveMeshes::Tile(1.0f);
    GameObject* go = GameObject::Create("Floor");
    go->transform().SetPosition(centre);
    go->transform().SetLocalScale({size.x, 1.0f, size.y});
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMesh(mesh);
    r->sharedMaterial = "Arena Wall";
}

void LookAt(Camera& camera, glm::vec3 eye, glm::vec3 target, float fov) {
    camera.fieldOfView = fov;
    // The view direction is the difference of the two points, so eye and target must not coincide.
    camera.transform().SetPositionAndRotation(eye, Math::LookRotation(target - eye, Math::WORLD_UP));
}

bool Offscreen::Open(const char* tool) {
    PlatformSettings s;
    s.mode = PlatformMode::Offscreen;
    s.width = width;
    s.height = height;
    std::string error;
    // Kept in the member, so that the context outlives this call.
    platform = Platform::CreateSdl(s, error);
    if (!platform) {
        std::fprintf(stderr, "%s: no GL context (%s)\n", tool, error.c_str());
        return false;
    }
    return true;
}

bool WritePng(const FrameCapture& picture, const std::string& path) {
    // Four bytes per pixel with no padding between rows, so rgba must hold width * height * 4
    // bytes. The stb call returns 0 on failure.
    if (stbi_write_png(path.c_str(), picture.width, picture.height, 4, picture.rgba.data(), picture.width * 4) != 0) return true;
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
}

}  // namespace zemba::gallery
