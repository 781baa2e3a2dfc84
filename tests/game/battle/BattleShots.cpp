// zemba_battle_shots: pictures of a duel under the meteor shower with the battle HUD, and of the target
// indicators, drawn offscreen (no display needed), for looking at them until the arena scenes have
// them.
//   zemba_battle_shots [--out DIR]
// writes into DIR (default .), each on a phone held upright (720 x 1280) and in a landscape window
// (1280 x 720):
//   duel-calm-W.png      before the shower, for comparing the shade
//   duel-banner-W.png    the shower begins: the scene shading over, the "SURVIVE!" banner
//   duel-warning-W.png   landing circles closing round the cars, damage numbers, the gauge at speed
//   duel-impact-W.png    rocks falling with their trails, "DESTROYED!"
//   duel-blast-W.png     rocks landing and bursting
//   tracking-W.png       four opponents: the reticle under the one ahead that the player's turret aims
//                        at (no arrow), arrows at the right edge, below (one behind the camera) and at
//                        the left edge, the red ring under the player's car aimed at from the right
//   tracking-retarget-W.png  the one ahead destroyed (its arrow gone), the reticle on the next target
//                        as it drives into view, its arrow fading out
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Application.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Platform.h"
#include "engine/random/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "game/battle/BattleHud.h"
#include "game/battle/DamageDisplayer.h"
#include "game/battle/EnemyVehicleTracker.h"
#include "game/battle/EnginePowerDisplayer.h"
#include "game/battle/FoeCounterDisplayer.h"
#include "game/battle/MeteorManager.h"
#include "game/battle/MeteorTemplate.h"
#include "game/battle/PlayerDamageDisplayer.h"
#include "game/battle/PlayerHealthDisplayer.h"
#include "game/battle/TargetIndicatorManager.h"
#include "game/battle/TargetIndicators.h"
#include "game/framework/CameraManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/Pooling.h"
#include "game/rendering/AmbianceManager.h"
#include "game/rendering/PrimitiveMeshes.h"
#include "game/turret/TurretController.h"
#include "game/vehicle/BattleElementsManager.h"
#include "game/vehicle/CollisionDamageGenerator.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/PlayerVehicleDriver.h"
#include "game/car/TireMesh.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleUnit.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "game/voxel/VoxelMeshBuilder.h"
#include "game/voxel/VoxelStructure.h"

namespace {

using namespace zemba;

const std::shared_ptr<Mesh>& Quad() {
    static const std::shared_ptr<Mesh> mesh = PrimitiveMeshes::Tile(1.0f);
    return mesh;
}

void Floor() {
    GameObject* go = GameObject::Create("Floor");
    go->transform().SetLocalScale({400.0f, 1.0f, 400.0f});
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMesh(Quad());
    r->sharedMaterial = "Arena Wall";
}

// A car as the HUD and the meteors see it (a body, hit points, a ramming generator for the gauge),
// drawn as a chassis with its bumper on four tires; it keeps the velocity it is given.
struct ShowCar {
    GameObject* root = nullptr;
    VehicleUnit* unit = nullptr;
    VehicleController* controller = nullptr;
    CollisionDamageReceiver* receiver = nullptr;
};

ShowCar Car(const char* name, glm::vec3 at, float yaw, const char* chassis, const char* bumper, bool player,
            const std::vector<TireShape>& tires) {
    ShowCar car;
    {
        CreationBatch batch;
        car.root = GameObject::Create(name);
        car.root->transform().SetPositionAndRotation(at, Math::AngleAxis(yaw, Math::WORLD_UP));
        auto* body = car.root->AddComponent<Rigidbody>();
        body->useGravity = false;
        car.receiver = car.root->AddComponent<CollisionDamageReceiver>();
        car.unit = car.root->AddComponent<VehicleUnit>();
        car.controller = car.root->AddComponent<VehicleController>();
        car.root->AddComponent<CollisionDamageGenerator>()->speedUpperLimit = 25.0f;
        if (player) {
            car.root->AddComponent<PlayerVehicleDriver>()->SetEnabled(false);
            car.root->AddComponent<PlayerDamageDisplayer>();
        }
    }
    car.controller->SetEnabled(false);
    car.unit->Initialize(100.0f);
    GameObject* shape = GameObject::Create("Body", &car.root->transform());
    auto* structure = shape->AddComponent<VoxelStructure>();
    shape->AddComponent<VoxelMeshBuilder>();
    structure->Initialize(std::vector{VoxelCloudLoader::LoadContent(chassis), VoxelCloudLoader::LoadContent(bumper)});
    if (!tires.empty()) {
        static const TireMeshes wheel = TireMesh::Build(tires.front());
        for (const float x : {-0.8f, 0.8f})
            for (const float z : {1.3f, -1.3f})
                for (const auto& [mesh, material] : {std::pair{wheel.tire, tires.front().tireMaterial}, std::pair{wheel.rim, tires.front().rimMaterial}}) {
                    GameObject* go = GameObject::Create("Wheel", &car.root->transform());
                    go->transform().SetLocalPosition({x, 0.425f, z});
                    auto* r = go->AddComponent<MeshRenderer>();
                    r->SetSharedMesh(mesh);
                    r->sharedMaterial = material;
                }
    }
    return car;
}

// The world every picture is drawn in: the renderer, the ambiance, the sun, the main camera (11 units
// up, 16 behind the origin, looking a little ahead of it), the floor and the camera manager.
class Stage {
public:
    Stage(int width, int height, std::filesystem::path dir)
        : out(std::move(dir)), suffix(std::to_string(width) + "x" + std::to_string(height)) {
        Screen::SetSize(width, height);
        world.AddSystem(renderer.get());
        Random::InitState(7);
        GameObject::Create("Ambiance")->AddComponent<AmbianceManager>();
        GameObject* sun = GameObject::Create("Sun");
        sun->transform().SetRotation(Math::EulerToQuat({50.0f, -30.0f, 0.0f}));
        sun->AddComponent<DirectionalLight>();
        GameObject* camObject = GameObject::Create("Main Camera");
        camera = camObject->AddComponent<Camera>();
        camera->farClipPlane = 400.0f;
        camera->fieldOfView = width < height ? 70.0f : 50.0f;
        Camera::SetMain(camera);
        camObject->transform().SetPosition({0.0f, 11.0f, -16.0f});
        camObject->transform().LookAt({0.0f, 0.0f, 4.0f});
        Floor();
        GameObject::Create("CameraManager")->AddComponent<CameraManager>()->mainCam = camera;
    }
    ~Stage() { world.RemoveSystem(renderer.get()); }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // `seconds` of frames at 60 a second, `afterEach` after every one.
    void Run(double seconds, const std::function<void()>& afterEach) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
            world.Frame(1.0 / 60.0);
            afterEach();
        }
    }
    void Shoot(const std::string& name) {
        renderer->RequestCapture();
        world.Frame(1.0 / 60.0);
        std::string error;
        const std::filesystem::path file = out / (name + "-" + suffix + ".png");
        if (renderer->WriteCapture(file.string(), error)) {
            std::printf("%s\n", file.c_str());
        } else {
            std::fprintf(stderr, "zemba_battle_shots: %s: %s\n", file.c_str(), error.c_str());
            ok = false;
        }
    }

    World world;
    const std::unique_ptr<Renderer> renderer = Renderer::Create(RendererBackend::Gl);
    Camera* camera = nullptr;
    bool ok = true;

private:
    std::filesystem::path out;
    std::string suffix;
};

// The duel under the meteor shower with the HUD.
bool DuelShots(int width, int height, const std::filesystem::path& out) {
    Stage stage(width, height, out);
    GameManager* game = nullptr;
    BattleHud hud;
    MeteorManager* shower = nullptr;
    {
        CreationBatch batch;
        game = GameObject::Create("GameManager")->AddComponent<GameManager>();
        GameObject::Create("Battle")->AddComponent<BattleElementsManager>();
        auto* pools = GameObject::Create("Pools")->AddComponent<PoolingManager>();
        pools->poolRecipes = {&MeteorRecipe(), &DamageCounterRecipe()};
        hud = BuildBattleHud();
        shower = BuildMeteorManager(hud.canvas->transform());
    }
    const auto tires = TireMesh::LoadShapes(Content::Path("data/tires.json"));
    ShowCar player = Car("Player", {-1.5f, 0.0f, 0.0f}, 10.0f, "chassis/bruiser", "bumpers/bruiser/plow", true, tires);
    ShowCar foe = Car("Opponent", {3.5f, 0.0f, 9.0f}, 200.0f, "chassis/raider", "bumpers/raider/spikes", false, tires);
    game->StartGame();
    stage.world.Frame(1.0 / 60.0);  // the cars register
    hud.health->Initialize(player.unit);
    hud.speedGauge->Initialize(player.controller);
    hud.foeCounter->RegisterFoe(foe.unit);
    player.controller->rb->SetVelocity({1.8f, 0.0f, 16.0f});

    auto run = [&](double seconds) {
        // The cars stay put for the pictures; the gauge reads the body's velocity.
        stage.Run(seconds, [&] {
            player.root->transform().SetPosition({-1.5f, 0.0f, 0.0f});
            foe.root->transform().SetPosition({3.5f, 0.0f, 9.0f});
        });
    };
    run(0.2);
    stage.Shoot("duel-calm");
    MeteorConfig config;
    config.countRandomization = {2, 3};
    config.spawnDelayRandomization = {0.7f, 0.9f};
    config.playerAimChance = 0.5f;
    config.deviation = 3.0f;
    config.indicatorDuration = 1.6f;
    config.fallDuration = 0.9f;
    config.damageRatio = 12.0f;
    shower->levelMeteorConfig = config;
    shower->BeginMeteorShower();

    run(0.35);
    stage.Shoot("duel-banner");
    CollisionDamage hit;
    hit.showIndicator = true;
    hit.damage = 12.0f;
    player.receiver->TakeDamage(hit);
    run(0.5);
    hit.damage = 4.0f;
    hud.damage->ShowDamage(hit, foe.root->transform().position() + glm::vec3(0, 1, 0), DamageDisplayer::ColorPreset::White);
    hit.damage = 7.5f;
    player.receiver->TakeDamage(hit);
    run(0.6);
    stage.Shoot("duel-warning");
    run(1.1);
    hud.damage->ShowDestroyed(foe.root->transform().position() + glm::vec3(0, 1.5f, 0), DamageDisplayer::ColorPreset::White);
    run(0.45);
    stage.Shoot("duel-impact");
    run(0.5);
    stage.Shoot("duel-blast");
    return stage.ok;
}

// The player's car among four opponents with the target indicators: one straight ahead that the
// player's turret aims at, one off to the right that aims at the player, one behind the camera and one
// off to the left and a little behind.
bool TrackingShots(int width, int height, const std::filesystem::path& out) {
    constexpr int GROUND_LAYER = 9;
    Stage stage(width, height, out);
    GameObject* ground = GameObject::Create("Ground");
    ground->SetLayer(GROUND_LAYER);
    ground->transform().SetPosition({0.0f, -0.5f, 0.0f});
    ground->AddComponent<BoxCollider>()->SetSize({400.0f, 1.0f, 400.0f});
    GameManager* game = nullptr;
    BattleHud hud;
    TargetIndicatorManager* markers = nullptr;
    {
        CreationBatch batch;
        game = GameObject::Create("GameManager")->AddComponent<GameManager>();
        GameObject::Create("Pools")->AddComponent<PoolingManager>()->poolRecipes = {&DamageCounterRecipe(), &TargetArrowRecipe()};
        hud = BuildBattleHud();
        BuildTargetTrackerManager(hud.canvas->transform());
        markers = BuildTargetIndicatorManager(1u << GROUND_LAYER);
    }
    const auto tires = TireMesh::LoadShapes(Content::Path("data/tires.json"));
    struct Placed {
        ShowCar car;
        glm::vec3 at;
        TurretController* turret = nullptr;
    };
    auto place = [&](const char* name, glm::vec3 at, float yaw, const char* chassis, const char* bumper, bool player) {
        Placed p{Car(name, at, yaw, chassis, bumper, player, tires), at};
        p.turret = GameObject::Create("Turret", &p.car.root->transform())->AddComponent<TurretController>();
        if (!player) AddEnemyVehicleTracker(*p.car.root);
        return p;
    };
    Placed player = place("Player", {0.0f, 0.0f, 1.0f}, 5.0f, "chassis/bruiser", "bumpers/bruiser/plow", true);
    std::vector<Placed> foes;
    foes.push_back(place("Ahead", {1.5f, 0.0f, 11.0f}, 200.0f, "chassis/raider", "bumpers/raider/spikes", false));
    foes.push_back(place("Right", {34.0f, 0.0f, 10.0f}, 250.0f, "chassis/bruiser", "bumpers/bruiser/plow", false));
    foes.push_back(place("Behind", {-7.0f, 0.0f, -34.0f}, 20.0f, "chassis/raider", "bumpers/raider/spikes", false));
    foes.push_back(place("Left", {-30.0f, 0.0f, -4.0f}, 90.0f, "chassis/bruiser", "bumpers/bruiser/plow", false));
    std::vector<Ref<VehicleUnit>> foeUnits;
    for (const Placed& f : foes) foeUnits.emplace_back(f.car.unit);
    game->StartGame();
    stage.world.Frame(1.0 / 60.0);  // the cars start: arrows and foe counts
    hud.health->Initialize(player.car.unit);
    hud.speedGauge->Initialize(player.car.controller);
    markers->Initialize(player.car.unit, foeUnits);
    player.turret->activeTarget = foes[0].car.unit;
    foes[1].turret->activeTarget = player.car.unit;

    auto run = [&](double seconds) {
        stage.Run(seconds, [&] {
            player.car.root->transform().SetPosition(player.at);
            for (const Placed& f : foes) f.car.root->transform().SetPosition(f.at);
        });
    };
    run(0.6);  // the arrows fade in
    stage.Shoot("tracking");
    // The foe ahead bursts: the turret's next target is the one on the left, off the screen.
    CollisionDamage wreck;
    wreck.damage = 1000.0f;
    foes[0].car.receiver->TakeDamage(wreck);
    player.turret->activeTarget = foes[3].car.unit;
    foes[3].at = {-5.0f, 0.0f, 6.0f};  // and it drives into view, its arrow fading out
    run(0.6);
    stage.Shoot("tracking-retarget");
    return stage.ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out = ".";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::printf("usage: zemba_battle_shots [--out DIR]\n");
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    bool ok = true;
    for (const auto& [w, h] : {std::pair{720, 1280}, std::pair{1280, 720}}) {
        // A surface of the picture's own size for each.
        PlatformSettings settings;
        settings.mode = PlatformMode::Offscreen;
        settings.width = w;
        settings.height = h;
        std::string error;
        const std::unique_ptr<Platform> platform = Platform::CreateSdl(settings, error);
        if (!platform) {
            std::fprintf(stderr, "zemba_battle_shots: no GL context (%s)\n", error.c_str());
            return 1;
        }
        ok &= DuelShots(w, h, out);
        ok &= TrackingShots(w, h, out);
    }
    return ok ? 0 : 1;
}
