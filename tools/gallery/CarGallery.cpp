// zemba_car_gallery: pictures of the car parts as content/data/car_parts.json assembles them, drawn
// offscreen (no display needed), for looking at the art until the game has its car-gallery scene.
//   zemba_car_gallery [--out DIR] [--width W] [--height H]
// writes into DIR (default .):
//   cars.png          every chassis with a bumper, tires and a turret, seen from the front left
//   cars-side.png     the same cars side on (orthographic), a row per group
//   cars-rear.png     the same cars from behind
//   bumpers-NAME.png  every chassis with one bumper design
//   parts.png         the turret models, the tires and the props
//   closeup-NAME.png  with --closeups: each chassis alone, front left and rear right in one picture
// and prints each chassis's voxel count and the roof height under its turret mount.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/storage/File.h"
#include "game/car/TireMesh.h"
#include "game/rendering/AmbianceManager.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "game/voxel/VoxelMeshBuilder.h"
#include "game/voxel/VoxelStructure.h"

namespace {

using namespace zemba;
using Json = nlohmann::json;

// The wheel placement of the car template (content/voxels/shapes/car_template.json).
constexpr float TRACK = 0.8f, FRONT_Z = 1.3f, REAR_Z = -1.3f, WHEEL_Y = 0.425f;

Json ReadJson(const std::string& relative) {
    const auto text = File::ReadAllText(Content::Path(relative));
    if (!text) {
        std::fprintf(stderr, "zemba_car_gallery: cannot read content/%s\n", relative.c_str());
        return Json::object();
    }
    Json j = Json::parse(*text, nullptr, false, true);
    return j.is_discarded() ? Json::object() : j;
}

glm::vec3 Vec(const Json& j, glm::vec3 fallback = glm::vec3(0.0f)) {
    if (!j.is_array() || j.size() != 3) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

struct Parts {
    Json manifest = ReadJson("data/car_parts.json");
    Json props = ReadJson("data/props.json");
    std::vector<TireShape> tireShapes = TireMesh::LoadShapes(Content::Path("data/tires.json"));
    std::vector<TireMeshes> tireMeshes;
    Parts() {
        for (const TireShape& s : tireShapes) tireMeshes.push_back(TireMesh::Build(s));
    }
    const Json& Chassis() const { return manifest["chassisPairs"]; }
    const Json& Tires() const { return manifest["tireInfos"]; }
    const Json& Turrets() const { return manifest["turretModels"]; }
    const TireMeshes* TireMeshesNamed(const std::string& name) const {
        for (std::size_t i = 0; i < tireShapes.size(); ++i)
            if (tireShapes[i].name == name) return &tireMeshes[i];
        return nullptr;
    }
    const Json* Location(const std::string& chassisType) const {
        for (const Json& l : manifest["turretLocations"])
            if (l.value("type", "") == chassisType) return &l;
        return nullptr;
    }
};

// A voxel body of one or more clouds under `parent`; its mesh appears after the next frames.
GameObject* VoxelObject(const std::string& name, const std::vector<std::string>& clouds, Transform* parent, glm::vec3 local) {
    std::vector<std::shared_ptr<const VoxelCloudSO>> loaded;
    for (const std::string& c : clouds) {
        if (c.empty()) continue;
        if (auto cloud = VoxelCloudLoader::LoadContent(c)) loaded.push_back(cloud);
    }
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

void Wheels(const Parts& parts, const Json& tire, Transform* car) {
    const TireMeshes* meshes = parts.TireMeshesNamed(tire.value("mesh", ""));
    if (!meshes) return;
    const float scale = tire.value("scale", 1.0f);
    const TireShape* shape = nullptr;
    for (const TireShape& s : parts.tireShapes)
        if (s.name == tire.value("mesh", "")) shape = &s;
    for (const float x : {-TRACK, TRACK})
        for (const float z : {FRONT_Z, REAR_Z}) {
            MeshObject("Tire", meshes->tire, shape->tireMaterial, car, {x, WHEEL_Y, z}, glm::quat(1, 0, 0, 0), scale);
            MeshObject("Rim", meshes->rim, shape->rimMaterial, car, {x, WHEEL_Y, z}, glm::quat(1, 0, 0, 0), scale);
        }
}

// A turret model at rest; with `markMuzzles`, a small light where each muzzle is.
void Turret(const Json& model, Transform* parent, glm::vec3 local, float yaw, bool markMuzzles = false) {
    GameObject* root = GameObject::Create("Turret", parent);
    root->transform().SetLocalPositionAndRotation(local, Math::AngleAxis(yaw, Math::WORLD_UP));
    root->transform().SetLocalScale(glm::vec3(model.value("scale", 1.0f)));
    for (const char* part : {"base", "body", "barrel"})
        if (model.contains(part) && model[part].is_string()) VoxelObject(part, {model[part].get<std::string>()}, &root->transform(), {});
    if (!markMuzzles) return;
    static const std::vector<std::shared_ptr<const VoxelCloudSO>> marker = [] {
        auto cloud = std::make_shared<VoxelCloudSO>();
        cloud->localPositions = {glm::vec4(0.0f)};
        cloud->subClouds = {{"VoxelRedLight", {0}}};
        return std::vector<std::shared_ptr<const VoxelCloudSO>>{cloud};
    }();
    for (const Json& m : model["muzzles"]) {
        GameObject* go = GameObject::Create("Muzzle", &root->transform());
        go->transform().SetLocalPosition(Vec(m));
        go->transform().SetLocalScale(glm::vec3(0.6f));
        auto* structure = go->AddComponent<VoxelStructure>();
        go->AddComponent<VoxelMeshBuilder>();
        structure->Initialize(marker);
    }
}

// One assembled car: chassis, bumper, tires, turret; its root on the ground.
GameObject* Car(const Parts& parts, std::size_t chassis, std::size_t bumper, std::size_t tire, std::size_t turret, glm::vec3 at, float yaw) {
    const Json& c = parts.Chassis()[chassis];
    const Json& bumpers = c["bumperPairs"];
    const Json& t = parts.Tires()[tire % parts.Tires().size()];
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
    return chassis < 5 ? PLAYER_PAINT[chassis % 5] : ENEMY_PAINT[(chassis - 5) % 4];
}

class Gallery {
public:
    Gallery(int width, int height) : width(width), height(height) {}

    bool Open() {
        PlatformSettings s;
        s.mode = PlatformMode::Offscreen;
        s.width = width;
        s.height = height;
        std::string error;
        platform = Platform::CreateSdl(s, error);
        if (!platform) {
            std::fprintf(stderr, "zemba_car_gallery: no GL context (%s)\n", error.c_str());
            return false;
        }
        return true;
    }

    // Builds a scene with `build`, frames it with the camera and writes the picture.
    template <class F>
    bool Shoot(const std::filesystem::path& file, F&& build) {
        World world;
        Screen::SetSize(width, height);
        const std::unique_ptr<Renderer> renderer = Renderer::Create(RendererBackend::Gl);
        world.AddSystem(renderer.get());
        GameObject::Create("Ambiance")->AddComponent<AmbianceManager>();
        GameObject* sun = GameObject::Create("Sun");
        sun->transform().SetRotation(Math::EulerToQuat({52.0f, -35.0f, 0.0f}));
        sun->AddComponent<DirectionalLight>();
        GameObject* camObject = GameObject::Create("Camera");
        Camera* camera = camObject->AddComponent<Camera>();
        camera->farClipPlane = 400.0f;
        Camera::SetMain(camera);
        std::vector<std::pair<GameObject*, glm::vec4>> painted;
        build(*camera, painted);
        for (int i = 0; i < 3; ++i) world.Frame(1.0 / 60.0);
        for (const auto& [car, paint] : painted) Paint(car, paint);
        renderer->RequestCapture();
        world.Frame(1.0 / 60.0);
        std::string error;
        const bool ok = renderer->WriteCapture(file.string(), error);
        if (ok) std::printf("%s\n", file.c_str());
        else std::fprintf(stderr, "zemba_car_gallery: %s: %s\n", file.c_str(), error.c_str());
        world.RemoveSystem(renderer.get());
        return ok;
    }

private:
    int width, height;
    std::unique_ptr<Platform> platform;
};

void Floor(glm::vec3 centre, glm::vec2 size) {
    static const auto mesh = [] {
        const glm::vec3 n(0, 1, 0);
        struct V {
            glm::vec3 p, n;
        };
        const V v[4] = {{{-0.5f, 0, -0.5f}, n}, {{-0.5f, 0, 0.5f}, n}, {{0.5f, 0, 0.5f}, n}, {{0.5f, 0, -0.5f}, n}};
        const std::uint32_t i[6] = {0, 1, 2, 0, 2, 3};
        static const std::array<VertexAttributeDescriptor, 2> layout = {
            VertexAttributeDescriptor{VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0},
            VertexAttributeDescriptor{VertexAttribute::Normal, VertexAttributeFormat::Float32, 3, 0}};
        auto m = std::make_shared<Mesh>();
        m->SetVertexBufferParams(4, layout);
        m->SetVertexBufferData(std::span<const V>(v), 0, 0, 4);
        m->SetIndexBufferParams(6, IndexFormat::UInt32);
        m->SetIndexBufferData(std::span<const std::uint32_t>(i), 0, 0, 6);
        SubMeshDescriptor d;
        d.indexCount = 6;
        d.vertexCount = 4;
        m->SetSubMesh(0, d);
        m->RecalculateBounds();
        return m;
    }();
    GameObject* go = GameObject::Create("Floor");
    go->transform().SetPosition(centre);
    go->transform().SetLocalScale({size.x, 1.0f, size.y});
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMesh(mesh);
    r->sharedMaterial = "Arena Wall";
}

void LookAt(Camera& camera, glm::vec3 eye, glm::vec3 target, float fov) {
    camera.fieldOfView = fov;
    camera.transform().SetPositionAndRotation(eye, Math::LookRotation(target - eye, Math::WORLD_UP));
}

// Roof height of a chassis under a point: the top face of the highest voxel within one voxel of (x, z).
float RoofAt(const VoxelCloudSO& cloud, float x, float z) {
    float top = -1.0f;
    for (const glm::vec4& p : cloud.localPositions)
        if (std::abs(p.x - x) < 0.14f && std::abs(p.z - z) < 0.14f) top = std::max(top, p.y + 0.0695f);
    return top;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out = ".";
    int width = 1600, height = 900;
    bool closeups = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) out = argv[++i];
        else if (arg == "--width" && i + 1 < argc) width = std::atoi(argv[++i]);
        else if (arg == "--height" && i + 1 < argc) height = std::atoi(argv[++i]);
        else if (arg == "--closeups") closeups = true;
        else {
            std::printf("usage: zemba_car_gallery [--out DIR] [--width W] [--height H] [--closeups]\n");
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);

    Parts parts;
    const std::size_t chassisCount = parts.Chassis().size();
    if (chassisCount == 0) {
        std::fprintf(stderr, "zemba_car_gallery: content/data/car_parts.json lists no chassis\n");
        return 1;
    }
    for (std::size_t c = 0; c < chassisCount; ++c) {
        const Json& pair = parts.Chassis()[c];
        const auto cloud = VoxelCloudLoader::LoadContent(pair.value("cloud", ""));
        if (!cloud) continue;
        std::printf("%-11s %-22s %5d voxels", pair.value("type", "").c_str(), pair.value("cloud", "").c_str(), cloud->VoxelCount());
        if (const Json* l = parts.Location(pair.value("type", ""))) {
            const glm::vec3 p = Vec((*l)["position"]);
            std::printf("   mount (%.3f, %.3f, %.3f), roof there %.3f", p.x, p.y, p.z, RoofAt(*cloud, p.x, p.z));
        }
        std::printf("\n");
        for (const Json& b : pair["bumperPairs"])
            if (const auto bumper = VoxelCloudLoader::LoadContent(b.value("cloud", "")))
                std::printf("    %-9s %-30s %5d voxels\n", b.value("type", "").c_str(), b.value("cloud", "").c_str(), bumper->VoxelCount());
    }

    Gallery gallery(width, height);
    if (!gallery.Open()) return 1;

    // Three rows: the five the player owns, then the opponents four and four.
    auto slot = [](std::size_t c) {
        const std::size_t row = c < 5 ? 0 : (c < 9 ? 1 : 2);
        const std::size_t col = c < 5 ? c : (c - 5) % 4;
        const float offset = row == 0 ? 0.0f : 2.75f;
        return glm::vec2(11.0f - static_cast<float>(col) * 5.5f - offset, -static_cast<float>(row) * 7.0f);
    };
    const glm::vec3 FRONT_EYE{5.0f, 16.0f, 17.0f};
    bool ok = true;
    for (const auto& [file, yaw, eye, fov] :
         {std::tuple{"cars.png", 0.0f, FRONT_EYE, 46.0f}, std::tuple{"cars-rear.png", 180.0f, FRONT_EYE, 46.0f}})
        ok &= gallery.Shoot(out / file, [&, yaw = yaw, eye = eye, fov = fov](Camera& camera, std::vector<std::pair<GameObject*, glm::vec4>>& painted) {
            Floor({0, 0, -8}, {80, 60});
            for (std::size_t c = 0; c < chassisCount; ++c) {
                const glm::vec2 s = slot(c);
                painted.push_back({Car(parts, c, c, c, c, {s.x, 0, s.y}, yaw), PaintFor(c)});
            }
            LookAt(camera, eye, {0, 0, -6.5f}, fov);
        });
    ok &= gallery.Shoot(out / "cars-side.png", [&](Camera& camera, std::vector<std::pair<GameObject*, glm::vec4>>& painted) {
        for (std::size_t c = 0; c < chassisCount; ++c) {
            const glm::vec2 s = slot(c);
            painted.push_back({Car(parts, c, c, c, c, {s.x * 1.3f, -s.y * 0.55f, 0.0f}, -90.0f), PaintFor(c)});
        }
        camera.orthographic = true;
        camera.orthographicSize = 10.0f;
        camera.transform().SetPositionAndRotation({0.0f, 4.6f, 40.0f}, Math::LookRotation({0, 0, -1}, Math::WORLD_UP));
    });
    for (std::size_t b = 0; b < 5; ++b) {
        const Json& pairs = parts.Chassis()[0]["bumperPairs"];
        const std::string design = b < pairs.size() ? std::filesystem::path(pairs[b].value("cloud", "")).filename().string() : std::to_string(b);
        ok &= gallery.Shoot(out / ("bumpers-" + design + ".png"), [&](Camera& camera, std::vector<std::pair<GameObject*, glm::vec4>>& painted) {
            Floor({0, 0, -8}, {80, 60});
            for (std::size_t c = 0; c < chassisCount; ++c) {
                const glm::vec2 s = slot(c);
                painted.push_back({Car(parts, c, b, 0, b, {s.x, 0, s.y}, 0.0f), PaintFor(c)});
            }
            LookAt(camera, FRONT_EYE, {0, 0, -6.5f}, 46.0f);
        });
    }
    ok &= gallery.Shoot(out / "parts.png", [&](Camera& camera, std::vector<std::pair<GameObject*, glm::vec4>>&) {
        Floor({0, 0, 0}, {60, 60});
        for (std::size_t t = 0; t < parts.Turrets().size(); ++t)
            Turret(parts.Turrets()[t], nullptr, {3.2f - static_cast<float>(t) * 1.6f, 0, 2.0f}, 35.0f, true);
        for (std::size_t t = 0; t < parts.Tires().size(); ++t) {
            const Json& info = parts.Tires()[t];
            const TireMeshes* m = parts.TireMeshesNamed(info.value("mesh", ""));
            if (!m) continue;
            const float scale = info.value("scale", 1.0f);
            const glm::vec3 at{2.8f - static_cast<float>(t) * 1.4f, 0.425f * scale, -0.2f};
            const glm::quat turn = Math::AngleAxis(60.0f, Math::WORLD_UP);
            std::string tireMaterial = "Tyre", rimMaterial = "VoxelMetal";
            for (const TireShape& s : parts.tireShapes)
                if (s.name == info.value("mesh", "")) tireMaterial = s.tireMaterial, rimMaterial = s.rimMaterial;
            MeshObject("Tire", m->tire, tireMaterial, nullptr, at, turn, scale);
            MeshObject("Rim", m->rim, rimMaterial, nullptr, at, turn, scale);
        }
        float x = 5.0f;
        for (const Json& prop : parts.props["props"]) {
            std::vector<std::string> clouds;
            for (const Json& p : prop["parts"]) clouds.push_back(p.get<std::string>());
            const bool centred = prop.value("name", "") == "meteor";
            VoxelObject(prop.value("name", "prop"), clouds, nullptr, {x, centred ? 0.8f : 0.0f, -3.4f});
            x -= 2.6f;
        }
        LookAt(camera, {2.0f, 6.0f, 8.5f}, {0.0f, 0.4f, -0.8f}, 50.0f);
    });
    for (std::size_t c = 0; closeups && c < chassisCount; ++c) {
        const std::string name = std::filesystem::path(parts.Chassis()[c].value("cloud", "car")).filename().string();
        ok &= gallery.Shoot(out / ("closeup-" + name + ".png"), [&](Camera& camera, std::vector<std::pair<GameObject*, glm::vec4>>& painted) {
            Floor({0, 0, 0}, {40, 40});
            painted.push_back({Car(parts, c, c, c, c, {-2.6f, 0, 0}, 0.0f), PaintFor(c)});
            painted.push_back({Car(parts, c, c, c, c, {2.6f, 0, 0}, 180.0f), PaintFor(c)});
            LookAt(camera, {-5.5f, 4.2f, 7.0f}, {0.0f, 0.7f, 0.0f}, 48.0f);
        });
    }
    return ok ? 0 : 1;
}
