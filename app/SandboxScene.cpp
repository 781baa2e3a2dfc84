/*
 * Builds a test arena in code: floor, walls, a ramp, a player car, parked cars, camera, HUD and
 * joystick. BuildSandboxScene reads the layout and the car tuning, then creates the objects;
 * BuildCar holds a car's creation steps back until its tree is complete, so that its last object
 * can assemble it. During play, SandboxCarver turns short touches on parked cars into carved
 * voxels and counts them. SandboxScript feeds fingers into the input system, so scripted taps take
 * the same path as real ones. The static carve count links the two and also goes into the run
 * report.
 */
#include "app/SandboxScene.h"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/random/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/storage/File.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UiEventSystem.h"
#include "game/battle/OrbitCamController.h"
#include "game/battle/OrbitCamTarget.h"
#include "game/framework/CameraManager.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/framework/GameManager.h"
#include "game/framework/GameStarter.h"
#include "game/framework/UiBuilder.h"
#include "game/input/InputManager.h"
#include "game/input/JoystickManager.h"
#include "game/input/TouchSurface.h"
#include "game/rendering/AmbianceManager.h"
#include "game/rendering/TileRandomizer.h"
#include "game/vehicle/CollisionDamageGenerator.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/CollisionForceAdder.h"
#include "game/vehicle/PlayerVehicleDriver.h"
#include "game/vehicle/PlayerVehicleHaptics.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleTuning.h"
#include "game/vehicle/VehicleUnit.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "game/voxel/VoxelMeshBuilder.h"
#include "game/voxel/VoxelStateManipulator.h"
#include "game/voxel/VoxelStructure.h"

namespace zemba {
namespace {

// ---------------------------------------------------------------------------------------------------
// [SECTION] layout

struct ParkedCar {
    // These defaults stand in for keys a parked car's JSON entry leaves out. The position is on
    // the ground, and the yaw is in degrees about the up axis.
    glm::vec3 position{0.0f};
    float yaw = 0.0f;
    glm::vec4 paint{1.0f};
    std::string chassis = "chassis_scout";
    std::string bumper = "bumper_roller";
};

// The initial values are the built-in layout: LoadLayout overwrites just what the JSON file gives,
// so each one must work together with the others.
struct SandboxLayout {
    float halfSize = 30.0f;  // inner faces of the walls
    float tileSize = 5.0f;
    float wallHeight = 1.6f;
    glm::vec3 rampCenter{-12.0f, 0.0f, 8.0f};
    float rampDegrees = 14.0f;
    glm::vec3 rampSize{6.0f, 0.6f, 10.0f};
    glm::vec3 playerStart{0.0f, 0.0f, -14.0f};
    float playerYaw = 0.0f;
    glm::vec4 playerPaint{0.93f, 0.33f, 0.2f, 1.0f};
    std::string playerChassis = "chassis_brawler";
    std::string playerBumper = "bumper_plow";
    std::vector<ParkedCar> parked;
    float cameraHorizontal = 180.0f, cameraVertical = 24.0f, cameraZoom = 9.5f, cameraSmoothness = 6.0f;
};

// A missing key or a list of the wrong length gives the fallback. Text in a list of three throws
// instead, and LoadLayout catches that.
glm::vec3 Vec3(const nlohmann::json& j, glm::vec3 fallback) {
    if (!j.is_array() || j.size() != 3) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}
// Three numbers make an opaque colour with alpha 1; entries after the fourth are ignored.
glm::vec4 Vec4(const nlohmann::json& j, glm::vec4 fallback) {
    if (!j.is_array() || j.size() < 3) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
}

// Fills the layout in a fixed order: arena, ramp, player, parked cars, camera. A file that is
// missing or is not an object leaves the defaults, with a logged error.
SandboxLayout LoadLayout() {
    SandboxLayout l;
    const std::string path = Content::Path("scenes/sandbox.json");
    auto text = File::ReadAllText(path);
    // With exceptions off, broken JSON becomes a discarded value, which fails the object test
    // below just like a missing file.
    nlohmann::json j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!j.is_object()) {
        Debug::LogError("Sandbox: " + path + " is missing or not a JSON object; using the built-in layout");
    } else {
        try {
            l.halfSize = j.value("halfSize", l.halfSize);
            l.tileSize = j.value("tileSize", l.tileSize);
            l.wallHeight = j.value("wallHeight", l.wallHeight);
            if (j.contains("ramp")) {
                // A missing `center` is passed on as null, which is not an array, so Vec3 keeps
                // the default.
                l.rampCenter = Vec3(j["ramp"].value("center", nlohmann::json()), l.rampCenter);
                l.rampSize = Vec3(j["ramp"].value("size", nlohmann::json()), l.rampSize);
                l.rampDegrees = j["ramp"].value("degrees", l.rampDegrees);
            }
            if (j.contains("player")) {
                const auto& p = j["player"];
                l.playerStart = Vec3(p.value("position", nlohmann::json()), l.playerStart);
                l.playerYaw = p.value("yaw", l.playerYaw);
                l.playerPaint = Vec4(p.value("paint", nlohmann::json()), l.playerPaint);
                l.playerChassis = p.value("chassis", l.playerChassis);
                l.playerBumper = p.value("bumper", l.playerBumper);
            }
            for (const auto& p : j.value("parked", nlohmann::json::array())) {
                ParkedCar c;
                c.position = Vec3(p.value("position", nlohmann::json()), c.position);
                c.yaw = p.value("yaw", c.yaw);
                c.paint = Vec4(p.value("paint", nlohmann::json()), c.paint);
                c.chassis = p.value("chassis", c.chassis);
                c.bumper = p.value("bumper", c.bumper);
                // Added once the whole entry has been read. If the third entry has a wrong type,
                // the first two cars stay, and the camera, read later, keeps its defaults.
                l.parked.push_back(c);
            }
            if (j.contains("camera")) {
                const auto& c = j["camera"];
                l.cameraHorizontal = c.value("horizontal", l.cameraHorizontal);
                l.cameraVertical = c.value("vertical", l.cameraVertical);
                l.cameraZoom = c.value("zoom", l.cameraZoom);
                l.cameraSmoothness = c.value("smoothness", l.cameraSmoothness);
            }
        } catch (const nlohmann::json::exception& e) {
            // What was read before the bad value stays in force, so the result can mix values from
            // the file with built-in ones.
            Debug::LogError("Sandbox: " + path + ": " + e.what() + "; the rest of the layout is built in");
        }
    }
    // Also applies when the file has an empty `parked` list, so the scene has cars to carve in any
    // case.
    if (l.parked.empty())
        l.parked = {{{8, 0, 6}, -30, {0.25f, 0.55f, 0.95f, 1}, "chassis_scout", "bumper_roller"},
                    {{-4, 0, 14}, 160, {0.35f, 0.8f, 0.35f, 1}, "chassis_hauler", "bumper_spikes"},
                    {{14, 0, -6}, 75, {0.95f, 0.78f, 0.2f, 1}, "chassis_brawler", "bumper_plow"}};
    return l;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] meshes

struct LitVertex {
    // Eight floats in a row, read by the GPU as one interleaved stream. The order and sizes must
    // match the attribute list in MakeMesh.
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

// Makes a mesh with one submesh that covers all the indices. The buffers are sized before they are
// filled, and the bounds are computed once the positions are in place.
std::shared_ptr<Mesh> MakeMesh(const std::string& name, std::span<const LitVertex> vertices, std::span<const std::uint32_t> indices) {
    // Position, normal and texture coordinate, 3 + 3 + 2 floats, all in stream 0 in the field
    // order of LitVertex.
    static const std::array<VertexAttributeDescriptor, 3> layout = {
        VertexAttributeDescriptor{VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0},
        VertexAttributeDescriptor{VertexAttribute::Normal, VertexAttributeFormat::Float32, 3, 0},
        VertexAttributeDescriptor{VertexAttribute::TexCoord0, VertexAttributeFormat::Float32, 2, 0}};
    auto m = std::make_shared<Mesh>();
    m->name = name;
    const int vc = static_cast<int>(vertices.size()), ic = static_cast<int>(indices.size());
    m->SetVertexBufferParams(vc, layout);
    m->SetVertexBufferData(vertices, 0, 0, vc);
    m->SetIndexBufferParams(ic, IndexFormat::UInt32);
    m->SetIndexBufferData(indices, 0, 0, ic);
    SubMeshDescriptor d;
    d.indexCount = ic;
    d.vertexCount = vc;
    m->SetSubMesh(0, d);
    m->RecalculateBounds();
    m->MarkModified();
    return m;
}

// A box with outward faces wound clockwise as seen from outside ((b - a) x (c - a) points out), the
// game's front-face rule; texture coordinates in world units times uvScale.
std::shared_ptr<Mesh> BoxMesh(glm::vec3 size, float uvScale) {
    // Ends up with 24 vertices and 36 indices. Corners are not shared between faces, since each
    // face needs its own normal for hard edges.
    std::vector<LitVertex> v;
    std::vector<std::uint32_t> idx;
    const glm::vec3 h = size * 0.5f;
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        // Any axis across the face will do, but it must not be parallel to `n`, or the cross
        // product below would be zero. So the top and bottom faces use z and the others y.
        const glm::vec3 s = std::fabs(n.y) > 0.5f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        const glm::vec3 t = glm::cross(n, s);  // s x t = n
        const glm::vec3 c = n * h;
        // The absolute values pick the half size along each axis, whatever its sign. For the face
        // -x, `t` is -z, and its half extent is still the positive h.z.
        const glm::vec3 es = s * glm::dot(glm::abs(s), h), et = t * glm::dot(glm::abs(t), h);
        // Going from the first corner along `s` and then along `t` gives the winding asked for
        // above, because s x t = n. Swapping two corners would turn the face inside out.
        const glm::vec3 corners[4] = {c - es - et, c + es - et, c + es + et, c - es + et};
        const auto base = static_cast<std::uint32_t>(v.size());
        for (const glm::vec3& p : corners)
            v.push_back({p, n, glm::vec2(glm::dot(p, t), glm::dot(p, s)) * uvScale});
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return MakeMesh("box", v, idx);
}

// One floor tile facing up, texture coordinates 0..1 across it.
std::shared_ptr<Mesh> TileMesh(float size) {
    const float h = size * 0.5f;
    // The corners go from -x-z to -x+z to +x+z, so (b - a) x (c - a) points up, the same winding
    // rule as for the box.
    const LitVertex v[4] = {{{-h, 0, -h}, {0, 1, 0}, {0, 0}}, {{-h, 0, h}, {0, 1, 0}, {0, 1}},
                            {{h, 0, h}, {0, 1, 0}, {1, 1}}, {{h, 0, -h}, {0, 1, 0}, {1, 0}}};
    const std::uint32_t i[6] = {0, 1, 2, 0, 2, 3};
    return MakeMesh("floor tile", v, i);
}

// A name the collision matrix does not know falls back to layer 0 without a message.
int LayerNamed(const char* name) {
    const int layer = Physics::collisionMatrix().NameToLayer(name);
    return layer >= 0 ? layer : 0;
}

// Creates a fixed box. Collider and mesh get the same size and the transform is not scaled, so
// what is drawn is what cars hit.
GameObject* Solid(const std::string& name, glm::vec3 centre, glm::vec3 size, glm::quat rotation, const char* material, float uvScale) {
    GameObject* go = GameObject::Create(name);
    go->SetLayer(LayerNamed("Environment"));
    go->transform().SetPositionAndRotation(centre, rotation);
    go->AddComponent<BoxCollider>()->SetSize(size);
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMesh(BoxMesh(size, uvScale));
    r->sharedMaterial = material;
    return go;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] cars

// Paints every body group drawn with `material` through its renderer's property block, once the
// builder has made the group renderers.
class BodyPaint : public Component {
public:
    glm::vec4 paint{1.0f};
    // Looks through the children each frame until a renderer with the paint material turns up,
    // then switches itself off. Group renderers made after that frame are not painted by it.
    void LateUpdate() override {
        std::vector<MeshRenderer*> renderers;
        gameObject().GetComponentsInChildren(renderers, true);
        bool any = false;
        for (MeshRenderer* r : renderers)
            if (r->sharedMaterial == "VoxelPaint") {
                MaterialPropertyBlock b;
                // Reads the present block first, so that other properties already set on the
                // renderer are kept.
                r->GetPropertyBlock(b);
                b.SetColor("_tint", paint);
                r->SetPropertyBlock(b);
                any = true;
            }
        if (any) SetEnabled(false);
    }
};

// The player's engine: the looping engine clip, its pitch and volume rising with speed.
class EngineHum : public Component {
public:
    // Looks up its neighbours once, so the AudioSource and the Rigidbody must be on the object
    // before this component wakes.
    void Awake() override {
        source = GetComponent<AudioSource>();
        body = GetComponent<Rigidbody>();
    }
    void Update() override {
        if (!source || !body) return;
        const float speed = glm::length(body->velocity());
        // At speed 10 the pitch is 0.8 + 0.6 = 1.4 and the volume 0.25 + 0.5 * 0.35 = 0.425. The
        // volume stops at 0.6 from speed 20 on, while the pitch goes on rising.
        source->SetPitch(0.8f + speed * 0.06f);
        source->SetVolume(0.25f + Math::Clamp01(speed / 20.0f) * 0.35f);
    }

private:
    AudioSource* source = nullptr;
    Rigidbody* body = nullptr;
};

// Assembles a car once its whole tree has run its creation steps (it is the tree's last object):
// hit points, armour, engine and steering, then the voxel body from its clouds, as car assembly will.
class SandboxCarAssembly : public Component {
public:
    VehicleTuning tuning;
    std::vector<std::shared_ptr<const VoxelCloudSO>> clouds;
    // Starts from the tree's root, because this component sits on a child object. Parts the root
    // lacks are skipped.
    void Awake() override {
        Transform* root = transform().root();
        if (auto* unit = root->gameObject().GetComponent<VehicleUnit>()) unit->Initialize(tuning.damage.maxHP);
        if (auto* receiver = root->gameObject().GetComponent<CollisionDamageReceiver>()) receiver->Initialize(tuning.damage.armor);
        if (auto* vc = root->gameObject().GetComponent<VehicleController>()) {
            vc->Initialize(tuning.controller.maxMotorTorque, tuning.controller.maxSteeringAngle);
            vc->ResetHeading();
            // Copies the target that ResetHeading left, so the car starts on its heading with
            // nothing to smooth; the reset therefore has to come first.
            vc->heading.currentValue = vc->heading.targetValue;
        }
        // If neither part could be loaded, the structure is not initialized.
        if (auto* structure = root->gameObject().GetComponentInChildren<VoxelStructure>(true); structure && !clouds.empty())
            structure->Initialize(clouds);
    }
};

std::shared_ptr<const VoxelCloudSO> Cloud(const std::string& name) {
    return VoxelCloudLoader::Load(Content::Path("voxels/" + name + ".zvox"));
}

// The sandbox's car: the test car's physics (content/tuning/test_car.json) with a voxel body and
// wheel visuals.
GameObject* BuildCar(const VehicleTuning& t, const std::string& name, glm::vec3 position, float yaw, const std::string& chassis,
                     const std::string& bumper, glm::vec4 paint) {
    const int layer = LayerNamed("Car");
    const auto& w = t.wheels;
    // Height of the root above the ground with the wheels just touching. For example, radius 0.35,
    // travel 0.2, target 0.5 and mount height 0.1 give 0.35 + 0.1 - 0.1 = 0.35. The spawn adds
    // 0.01 so that the tyres do not start inside the floor.
    const float rest = w.radius + w.suspensionDistance * (1.0f - w.targetPosition) - w.mountHeight;
    GameObject* root = GameObject::Create(name);
    root->SetLayer(layer);
    root->transform().SetPositionAndRotation(position + glm::vec3(0, rest + 0.01f, 0), Math::AngleAxis(yaw, Math::WORLD_UP));
    // The batch lasts until the function returns. Fields set after AddComponent, such as the
    // assembly's tuning and clouds, are therefore in place when Awake runs.
    CreationBatch batch;  // every creation step runs once the car's tree is complete
    t.ApplyBody(*root->AddComponent<Rigidbody>());
    root->AddComponent<CollisionDamageReceiver>();
    root->AddComponent<VehicleUnit>();
    auto* gen = root->AddComponent<CollisionDamageGenerator>();
    t.ApplyDamage(*gen, *root->AddComponent<CollisionForceAdder>());

    GameObject* chassisBox = GameObject::Create("Chassis", &root->transform());
    // CarveAt's ray tests just the Car layer, so without this the car could not be hit through its
    // chassis box.
    chassisBox->SetLayer(layer);
    chassisBox->transform().SetLocalPosition(t.body.chassisCenter);
    chassisBox->AddComponent<BoxCollider>()->SetSize(t.body.chassisSize);

    GameObject* body = GameObject::Create("Body", &root->transform());
    body->transform().SetLocalPosition({0.0f, -0.12f, 0.1f});
    body->AddComponent<VoxelStructure>();
    body->AddComponent<VoxelMeshBuilder>();
    body->AddComponent<VoxelStateManipulator>();
    body->AddComponent<BodyPaint>()->paint = paint;

    const std::array<glm::vec3, 4> mounts = t.WheelMounts();
    // One mesh shared by the wheels of all cars, made at the first car and kept until the program
    // ends.
    static const std::shared_ptr<Mesh> tyre = BoxMesh({0.3f, 0.7f, 0.7f}, 1.0f);
    std::array<WheelCollider*, 4> wheels{};
    for (std::size_t i = 0; i < 4; ++i) {
        GameObject* go = GameObject::Create("Wheel " + std::to_string(i), &root->transform());
        go->SetLayer(layer);
        go->transform().SetLocalPosition(mounts[i]);
        auto* wc = go->AddComponent<WheelCollider>();
        t.ApplyWheel(*wc);
        wheels[i] = wc;
        // The tyre is a sibling of the wheel and not part of the collider's object, so moving it
        // to the wheel's pose does not move the collider.
        GameObject* visual = GameObject::Create("Tyre " + std::to_string(i), &root->transform());
        auto* r = visual->AddComponent<MeshRenderer>();
        r->SetSharedMesh(tyre);
        r->sharedMaterial = "Tyre";
        visual->AddComponent<WheelVisual>()->wheel = wc;
    }

    auto* vc = root->AddComponent<VehicleController>();
    // `wheels` is in the order of WheelMounts; the controller gets its wheels by these positions,
    // so the two orders have to stay the same.
    t.ApplyController(*vc, wheels);

    auto* assembly = GameObject::Create("Assembly", &root->transform())->AddComponent<SandboxCarAssembly>();
    assembly->tuning = t;
    // Chassis first, then bumper. A part whose cloud cannot be loaded is left out, and the car is
    // still built.
    for (const std::string& part : {chassis, bumper})
        if (auto cloud = Cloud(part)) assembly->clouds.push_back(cloud);
    return root;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] UI

void BuildHud() {
    GameObject::Create("EventSystem")->AddComponent<UiEventSystem>();
    GameObject* canvas = UiBuilder::ScreenCanvas("HudCanvas", 0);
    // A see-through panel over the whole canvas that takes the touches. Labels and joystick parts
    // above it are taken out of raycasts so they do not catch them first.
    Image* surface = UiBuilder::Panel("TouchSurface", canvas->transform(), RectLayout::Stretch(), {0, 0, 0, 0});
    surface->gameObject().AddComponent<TouchSurface>();
    RichTextLabel* title = UiBuilder::Label("Title", canvas->transform(), {{0.0f, 1.0f}, {0.0f, 1.0f}, {640, 90}, {330, -56}},
                                            "<color=#ffd23f>SANDBOX</color>\n<size=24>drag to steer - tap a parked car to carve it</size>", 40);
    title->alignment = TextAnchor::UpperLeft;
    title->SetRaycastTarget(false);

    GameObject* stickCanvas = UiBuilder::ScreenCanvas("JoystickCanvas", 1);
    stickCanvas->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    stickCanvas->AddComponent<CanvasVisibilityController>();
    // Holds back the joystick's creation steps until its settings and the three rects below are
    // assigned at the end of the function.
    CreationBatch batch;
    auto* joystick = stickCanvas->AddComponent<JoystickManager>();
    joystick->stickRange = 0.05f;
    joystick->screenRestPosition = {0.5f, 0.16f};
    joystick->stickResetSmoothing = 8.0f;
    Image* base = UiBuilder::Panel("Cradle", stickCanvas->transform(), {{0, 0}, {0, 0}, {170, 170}, {0, 0}}, {1, 1, 1, 0.9f}, "joystick_base");
    // The arrow's own image is fully transparent; it carries the visible head at its top edge, so
    // turning the arrow swings the head around the knob.
    Image* arrow = UiBuilder::Panel("Arrow", base->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {60, 300}, {0, 0}}, {1, 1, 1, 0}, "");
    UiBuilder::Panel("Head", arrow->transform(), {{0.5f, 1.0f}, {0.5f, 1.0f}, {54, 60}, {0, -20}}, {1, 1, 1, 0.85f}, "arrow");
    Image* knob = UiBuilder::Panel("Knob", base->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {90, 90}, {0, 0}}, {1, 1, 1, 1}, "joystick_knob");
    for (Image* i : {base, arrow, knob}) i->SetRaycastTarget(false);
    joystick->cradle = &base->rectTransform();
    joystick->stick = &knob->rectTransform();
    joystick->directionIndicator = &arrow->rectTransform();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] components

void WheelVisual::LateUpdate() {
    // The collider is looked up afresh each frame; once it is gone, the tyre stays where it was.
    if (WheelCollider* w = wheel.Get()) {
        glm::vec3 p;
        glm::quat q;
        w->GetWorldPose(p, q);
        transform().SetPositionAndRotation(p, q);
    }
}

// Keeps the manager it subscribed to, so that OnDestroy removes the listener from that same one.
// Without a manager, taps do nothing, but CarveAt can still be called directly.
void SandboxCarver::Start() {
    if (InputManager* m = InputManager::instance()) {
        input = m;
        endListener = m->TouchEndEvent.Add(this, &SandboxCarver::OnTouchEnd);
    }
}

void SandboxCarver::OnDestroy() {
    // The manager may have been destroyed first, hence the check. If the listener stayed behind,
    // the event would call into a destroyed component.
    if (InputManager* m = input.Get()) m->TouchEndEvent.Remove(endListener);
}

void SandboxCarver::OnTouchEnd(InputManager::TouchData data) {
    // The same finger also steers, so a touch that moved further than maxTapTravel counts as a
    // drag and carves nothing.
    if (glm::length(data.absoluteDelta) > maxTapTravel) return;
    if (InputManager* m = input.Get()) CarveAt(glm::vec2(m->fingerScreenPos));
}

// Returns true, and counts, just when a parked car was carved. No camera, nothing hit within 200
// units, the player's car or a car without a manipulator give false.
bool SandboxCarver::CarveAt(glm::vec2 screen) {
    Camera* cam = Camera::main();
    if (!cam) return false;
    const Ray ray = cam->ScreenPointToRay(screen.x, screen.y);
    RaycastHit hit;
    QueryFilter filter;
    filter.layerMask = Physics::GetMask({"Car"});
    // Takes the nearest car along the ray, so the player's car in front shields a parked one
    // behind it.
    if (!Physics::Raycast(ray.origin, ray.direction, hit, 200.0f, filter) || !hit.collider) return false;
    GameObject& car = hit.collider->gameObject();
    if (car.GetComponentInParent<PlayerVehicleDriver>()) return false;  // only the parked ones
    // The ray may hit any part of the car, while the manipulator sits on the separate Body object,
    // so the search goes up to the root and down again.
    Transform* root = car.transform().root();
    VoxelStateManipulator* manipulator = root->gameObject().GetComponentInChildren<VoxelStateManipulator>();
    if (!manipulator) return false;
    manipulator->CarveVoxels(hit.point, carveRatio);
    ++carves;
    // `carves` belongs to this component, whereas `totalCarves` is static and carries on across
    // scenes.
    ++totalCarves;
    return true;
}

void SandboxScript::Start() { StartRoutine(Run()); }

// Plays the demo over many frames: wait, tap parked cars, then drag. Without an input system it
// ends at once.
Routine SandboxScript::Run() {
    InputSystem* input = InputSystem::current();
    if (!input) co_return;
    // Gives the scene a few frames to start before the first tap. `taps`, which is set after the
    // component is added, is first read after this wait.
    for (int i = 0; i < 4; ++i) co_await NextFrame{};
    // Taps on the parked cars, round-robin, each at a point scattered over the car's body.
    std::vector<Transform*> parked;
    // These pointers are kept across the waits below, so the parked cars must outlive the routine.
    for (VehicleController* vc : GameObject::FindObjectsOfType<VehicleController>())
        if (!vc->GetComponent<PlayerVehicleDriver>()) parked.push_back(&vc->transform());
    // A tap that lands on nothing (the player's car in the way) is tried again elsewhere.
    const int wanted = SandboxCarver::totalCarves + taps;
    // The goal counts from the present total, as the static count may not start at 0. With 10 taps
    // it stops after 10 carves or 30 tries, whichever comes first; with 0 taps it goes straight to
    // the drag.
    for (int i = 0; i < taps * 3 && !parked.empty() && SandboxCarver::totalCarves < wanted; ++i) {
        Transform* car = parked[static_cast<std::size_t>(i) % parked.size()];
        // A point in the car's own space, so it follows the car's position and yaw. The finger
        // then goes down where that point appears on screen.
        const glm::vec3 local{Random::Range(-0.6f, 0.6f), Random::Range(0.3f, 0.7f), Random::Range(-1.4f, 1.4f)};
        const glm::vec3 s = Camera::main() ? Camera::main()->WorldToScreenPoint(car->TransformPoint(local)) : glm::vec3(0.0f);
        input->FingerDown(1, {s.x, s.y});
        co_await NextFrame{};
        // Lifted at the same place one frame later, so the touch has no travel and passes as a
        // tap. The wait after it lets the carve be counted before the loop tests the total.
        input->FingerUp(1, {s.x, s.y});
        co_await NextFrame{};
    }
    // Then a steady drag to the right: the car turns and the joystick shows it.
    const glm::vec2 start{static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.22f};
    // Starts in the middle of the width at 22% of the height: (640, 158.4) on a 1280 x 720 screen.
    input->FingerDown(1, start);
    co_await NextFrame{};
    for (int i = 1; i <= 20; ++i) {
        // Each step is measured from the start, so rounding does not add up: step 10 is half the
        // distance and step 20 the whole. The finger is not lifted afterwards, so the steering is
        // still held when the routine ends.
        input->FingerMove(1, start + glm::vec2(dragScreenWidths * static_cast<float>(Screen::width()) * static_cast<float>(i) / 20.0f, 0.0f));
        co_await NextFrame{};
    }
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] the scene

void BuildSandboxScene(int scriptedTaps, bool scripted) {
    // Both files are read again each time the scene is built, so edits to them show after a
    // reload.
    const SandboxLayout layout = LoadLayout();
    const VehicleTuning tuning = VehicleTuning::Load(Content::Path("tuning/test_car.json"));

    GameObject::Create("GameManager")->AddComponent<GameManager>();
    GameObject::Create("GameStarter")->AddComponent<GameStarter>()->autoStart = true;
    GameObject::Create("InputManager")->AddComponent<InputManager>()->frameDeltaSmoothing = 0.1f;
    GameObject::Create("Ambiance")->AddComponent<AmbianceManager>();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetRotation(Math::EulerToQuat({52.0f, -35.0f, 0.0f}));
    sun->AddComponent<DirectionalLight>();

    GameObject* camObject = GameObject::Create("Main Camera");
    Camera* camera = camObject->AddComponent<Camera>();
    camera->fieldOfView = 55.0f;
    camera->farClipPlane = 300.0f;
    // CarveAt and the script find the camera through Camera::main(), so one has to be set for taps
    // to work.
    Camera::SetMain(camera);
    auto* orbit = camObject->AddComponent<OrbitCamController>();
    orbit->horizontal = layout.cameraHorizontal;
    orbit->vertical = layout.cameraVertical;
    orbit->zoom = layout.cameraZoom;
    orbit->smoothness = layout.cameraSmoothness;
    GameObject::Create("CameraManager")->AddComponent<CameraManager>()->mainCam = camera;

    // Floor: collider under tiles that each pick a picture.
    const float h = layout.halfSize;
    GameObject* ground = GameObject::Create("Ground");
    ground->SetLayer(LayerNamed("Environment"));
    // The box is 2 thick and centred at y = -1, which puts its top at y = 0. With h = 30 it is 100
    // wide, 20 beyond the inner wall face on each side.
    ground->transform().SetPosition({0, -1, 0});
    ground->AddComponent<BoxCollider>()->SetSize({2 * h + 40, 2, 2 * h + 40});
    const std::shared_ptr<Mesh> tile = TileMesh(layout.tileSize);
    // Rounds down: 60 / 5 gives 12 tiles a side, while tiles of 7 would give 8 and leave 4 units
    // bare on the +x and +z sides.
    const int n = static_cast<int>(2 * h / layout.tileSize);
    for (int x = 0; x < n; ++x)
        for (int z = 0; z < n; ++z) {
            GameObject* t = GameObject::Create("Tile", &ground->transform());
            // A world position, so the tiles lie at y = 0 although their parent is at -1. The
            // first tile's centre is at -30 + 2.5 = -27.5.
            t->transform().SetPosition({-h + (static_cast<float>(x) + 0.5f) * layout.tileSize, 0.0f,
                                        -h + (static_cast<float>(z) + 0.5f) * layout.tileSize});
            auto* r = t->AddComponent<MeshRenderer>();
            r->SetSharedMesh(tile);
            r->sharedMaterial = "Floor Tiles";
            t->AddComponent<TileRandomizer>()->emptyChance = 0.55f;
        }
    const glm::quat none(1, 0, 0, 0);
    const float wh = layout.wallHeight;
    // The walls are 2 thick and centred 1 beyond h, so their inner faces lie at h. With h = 30,
    // the north and south walls are 64 long and close the corners; the east and west walls are 60
    // and fit between them.
    Solid("Wall North", {0, wh / 2, h + 1}, {2 * h + 4, wh, 2}, none, "Arena Wall", 0.5f);
    Solid("Wall South", {0, wh / 2, -h - 1}, {2 * h + 4, wh, 2}, none, "Arena Wall", 0.5f);
    Solid("Wall East", {h + 1, wh / 2, 0}, {2, wh, 2 * h}, none, "Arena Wall", 0.5f);
    Solid("Wall West", {-h - 1, wh / 2, 0}, {2, wh, 2 * h}, none, "Arena Wall", 0.5f);
    // The negative angle lifts the +z end. With the default 14 degrees and length 10, the ends
    // move about 1.2 up and down. The low end's top edge is thus about 0.4 under the floor,
    // leaving no step, and the high end's is about 2.0 above it.
    const glm::quat pitch = Math::AngleAxis(-layout.rampDegrees, Math::WORLD_RIGHT);
    Solid("Ramp", layout.rampCenter + glm::vec3(0, 0.5f, 0), layout.rampSize, pitch, "Arena Ramp", 0.5f);

    GameObject* player = BuildCar(tuning, "Player Car", layout.playerStart, layout.playerYaw, layout.playerChassis,
                                  layout.playerBumper, layout.playerPaint);
    // BuildCar has returned, so the car is assembled before the player's components are added. The
    // driver also marks this car as the one CarveAt and the script leave out.
    player->AddComponent<PlayerVehicleDriver>()->sensitivity = 220.0f;
    player->AddComponent<PlayerVehicleHaptics>();
    player->AddComponent<OrbitCamTarget>();
    auto* engine = player->AddComponent<AudioSource>();
    engine->clip = AudioClip::Get("engine_loop");
    engine->loop = true;
    // The same volume EngineHum sets at standstill, so there is no jump when it takes over.
    engine->SetVolume(0.25f);
    engine->Play();
    // Added after the AudioSource, which its Awake looks up.
    player->AddComponent<EngineHum>();
    // Exhaust puffs from the back and a speed streak behind the roof: particles and a trail.
    GameObject* exhaust = GameObject::Create("Exhaust", &player->transform());
    // Turned half round about the up axis, so the puffs leave backwards.
    exhaust->transform().SetLocalPositionAndRotation({0.45f, 0.45f, -1.95f}, Math::AngleAxis(180.0f, Math::WORLD_UP));
    {
        // The block ends the batch early, so the particle system wakes with the settings below
        // already made. At 22 puffs a second living 0.9 seconds, about 20 are in the air at a
        // time.
        CreationBatch batch;
        auto* smoke = exhaust->AddComponent<ParticleSystem>(200);
        smoke->startLifetime = 0.9f;
        smoke->startSpeed = 1.2f;
        smoke->startSize = 0.3f;
        smoke->startColor = {0.7f, 0.7f, 0.76f, 0.35f};
        smoke->rateOverTime = 22.0f;
        smoke->coneAngle = 18.0f;
        smoke->gravityModifier = -0.05f;
        smoke->colorOverLifetime = {true, {1, 1, 1, 1}, {1, 1, 1, 0}};
        smoke->sizeOverLifetime = {true, 0.6f, 2.2f};
    }
    GameObject* streak = GameObject::Create("Streak", &player->transform());
    streak->transform().SetLocalPosition({0.0f, 1.45f, -0.6f});
    auto* trail = streak->AddComponent<TrailRenderer>();
    // The streak covers the last 0.45 seconds of movement and narrows to nothing while it fades
    // out.
    trail->time = 0.45f;
    trail->startWidth = 0.35f;
    trail->endWidth = 0.0f;
    trail->startColor = {1.0f, 1.0f, 1.0f, 0.55f};
    trail->endColor = {1.0f, 1.0f, 1.0f, 0.0f};
    int k = 0;
    for (const ParkedCar& p : layout.parked)
        BuildCar(tuning, "Parked Car " + std::to_string(++k), p.position, p.yaw, p.chassis, p.bumper, p.paint);

    BuildHud();
    GameObject* tools = GameObject::Create("Sandbox");
    tools->AddComponent<SandboxCarver>();
    // Without the script the scene has no input but the player's; the carver is there in both
    // cases.
    if (scripted) tools->AddComponent<SandboxScript>()->taps = scriptedTaps;
}

void RegisterSandboxScenes(int first) {
    // The function runs when the report asks for it, so it gives the count at that moment and not
    // at registration.
    RunReport::AddSection("sandbox", [] { return nlohmann::ordered_json{{"carves", SandboxCarver::totalCarves}}; });
    // The index first + 1 is not registered here: with first = 5 the scenes get 5, 7 and 8. The
    // demo just drags, and the carved scene makes up to 10 carves before its drag.
    SceneManager::Register(first, "sandbox", [] { BuildSandboxScene(0, false); });
    SceneManager::Register(first + 2, "sandbox-demo", [] { BuildSandboxScene(0, true); });
    SceneManager::Register(first + 3, "sandbox-carved", [] { BuildSandboxScene(10, true); });
}

}  // namespace zemba
