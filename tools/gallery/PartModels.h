// What the art tools (zemba_car_gallery, zemba_card_art) share: the car parts as
// content/data/car_parts.json assembles them (voxel bodies, tires, turret models, paint) built into a
// world, and an offscreen GL view that draws a scene built for it and hands back the picture.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Renderer.h"
#include "game/car/TireMesh.h"
#include "game/rendering/AmbianceManager.h"

namespace zemba {
class Mesh;
class Transform;
}  // namespace zemba

namespace zemba::gallery {

using Json = nlohmann::json;

// The wheel placement of the car template (content/voxels/shapes/car_template.json).
constexpr float TRACK = 0.8f, FRONT_Z = 1.3f, REAR_Z = -1.3f, WHEEL_Y = 0.425f;

Json ReadJson(const std::string& relative);
glm::vec3 Vec(const Json& j, glm::vec3 fallback = glm::vec3(0.0f));

struct Parts {
    Json manifest = ReadJson("data/car_parts.json");
    Json props = ReadJson("data/props.json");
    std::vector<TireShape> tireShapes = TireMesh::LoadShapes(Content::Path("data/tires.json"));
    std::vector<TireMeshes> tireMeshes;
    Parts();
    const Json& Chassis() const { return manifest["chassisPairs"]; }
    const Json& Tires() const { return manifest["tireInfos"]; }
    const Json& Turrets() const { return manifest["turretModels"]; }
    const TireMeshes* TireMeshesNamed(const std::string& name) const;
    const TireShape* TireShapeNamed(const std::string& name) const;
    const Json* Location(const std::string& chassisType) const;
};

// A voxel body of one or more clouds under `parent`; its mesh appears after the next frames.
GameObject* VoxelObject(const std::string& name, const std::vector<std::string>& clouds, Transform* parent, glm::vec3 local);
void MeshObject(const std::string& name, const std::shared_ptr<Mesh>& mesh, const std::string& material, Transform* parent, glm::vec3 local,
                glm::quat rotation, float scale);
// One tire with its rim, as the manifest's tire info `tire` (mesh and scale) has it.
void Tire(const Parts& parts, const Json& tire, Transform* parent, glm::vec3 local, glm::quat rotation);
void Wheels(const Parts& parts, const Json& tire, Transform* car);
// A turret model at rest; with `markMuzzles`, a small light where each muzzle is.
void Turret(const Json& model, Transform* parent, glm::vec3 local, float yaw, bool markMuzzles = false);
// One assembled car: chassis, bumper, tires, turret (indices into the manifest's lists); its root on
// the ground.
GameObject* Car(const Parts& parts, std::size_t chassis, std::size_t bumper, std::size_t tire, std::size_t turret, glm::vec3 at, float yaw);
void Paint(GameObject* root, glm::vec4 paint);
glm::vec4 PaintFor(std::size_t chassis);
void Floor(glm::vec3 centre, glm::vec2 size);
void LookAt(Camera& camera, glm::vec3 eye, glm::vec3 target, float fov);

// An offscreen GL view of a fixed size (no display needed).
class Offscreen {
public:
    Offscreen(int width, int height) : width(width), height(height) {}

    // False (with a line on stderr) when no GL context can be had.
    bool Open(const char* tool);

    // Builds a scene with `build(camera, painted, ambiance)`, lets the voxel meshes build, paints the
    // listed cars and draws one frame; the picture, or none when it could not be drawn.
    template <class F>
    std::optional<FrameCapture> Shoot(F&& build) {
        World world;
        Screen::SetSize(width, height);
        const std::unique_ptr<Renderer> renderer = Renderer::Create(RendererBackend::Gl);
        world.AddSystem(renderer.get());
        AmbianceManager* ambiance = GameObject::Create("Ambiance")->AddComponent<AmbianceManager>();
        GameObject* sun = GameObject::Create("Sun");
        sun->transform().SetRotation(Math::EulerToQuat({52.0f, -35.0f, 0.0f}));
        sun->AddComponent<DirectionalLight>();
        GameObject* camObject = GameObject::Create("Camera");
        Camera* camera = camObject->AddComponent<Camera>();
        camera->farClipPlane = 400.0f;
        Camera::SetMain(camera);
        std::vector<std::pair<GameObject*, glm::vec4>> painted;
        build(*camera, painted, *ambiance);
        for (int i = 0; i < 3; ++i) world.Frame(1.0 / 60.0);
        for (const auto& [car, paint] : painted) Paint(car, paint);
        renderer->RequestCapture();
        world.Frame(1.0 / 60.0);
        std::optional<FrameCapture> picture;
        if (renderer->hasCapture()) picture = renderer->capture();
        world.RemoveSystem(renderer.get());
        return picture;
    }

private:
    int width, height;
    std::unique_ptr<Platform> platform;
};

// Writes a picture as a PNG; false (with a line on stderr) when it could not.
bool WritePng(const FrameCapture& picture, const std::string& path);

}  // namespace zemba::gallery
