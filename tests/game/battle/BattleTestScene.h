// The battle tests' small world: light cars (a body without gravity or colliders that keeps the
// velocity it is given, hit points, a damage receiver, the player's driver on the player's car), a
// camera, and the duel's managers: the game manager (each test starts the level), the registry, the
// meteor pool, the ambiance, and the meteor shower with its banner on a HUD canvas. And the test car
// with a voxel body that blasts reach, for the tests that run the physics.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/vehicle/BattleElementsManager.h"
#include "game/battle/BattleHud.h"
#include "game/battle/MeteorManager.h"
#include "game/battle/MeteorPoolable.h"
#include "game/battle/MeteorTemplate.h"
#include "game/car/CarAssembly.h"
#include "game/framework/CameraManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/Pooling.h"
#include "game/rendering/AmbianceManager.h"
#include "game/vehicle/BattleElementsManager.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/PlayerVehicleDriver.h"
#include "game/vehicle/VehicleUnit.h"
#include "game/voxel/VoxelCloudLoader.h"
#include "support/PhysicsTestWorld.h"
#include "support/TestCar.h"

namespace zemba::test {

struct LightCar {
    GameObject* root = nullptr;
    Rigidbody* rb = nullptr;
    VehicleUnit* unit = nullptr;
    CollisionDamageReceiver* receiver = nullptr;

    void Hit(float damage, bool showIndicator = false) const {
        CollisionDamage d;
        d.damage = damage;
        d.showIndicator = showIndicator;
        d.point = root->transform().position();
        receiver->TakeDamage(d);
    }
    void Wreck() const { Hit(unit->currentHP + 1.0f); }
};

inline LightCar MakeLightCar(const std::string& name, glm::vec3 position, bool player, float hp = 100.0f) {
    LightCar car;
    {
        CreationBatch batch;
        car.root = GameObject::Create(name);
        car.root->transform().SetPosition(position);
        car.rb = car.root->AddComponent<Rigidbody>();
        car.rb->useGravity = false;
        car.receiver = car.root->AddComponent<CollisionDamageReceiver>();
        car.unit = car.root->AddComponent<VehicleUnit>();
        if (player) car.root->AddComponent<PlayerVehicleDriver>();
    }
    car.unit->Initialize(hp);
    return car;
}

// A camera 12 units behind and 9 above the origin, looking at it, on a 720 x 1280 screen (a phone held
// upright).
inline Camera* MakeCamera(int width = 720, int height = 1280) {
    Screen::SetSize(width, height);
    CreationBatch batch;
    GameObject* go = GameObject::Create("Main Camera");
    go->transform().SetPosition({0.0f, 9.0f, -12.0f});
    go->transform().LookAt({0.0f, 0.0f, 0.0f});
    auto* cam = go->AddComponent<Camera>();
    Camera::SetMain(cam);
    GameObject::Create("CameraManager")->AddComponent<CameraManager>()->mainCam = cam;
    return cam;
}

// The test car on its wheels at `ground` with a voxel body of 60 collision boxes and the blast entry,
// put together by car assembly.
inline Car SpawnBlastCar(const PhysicsTestWorld& w, glm::vec3 ground, float yawDegrees = 0.0f, float health = 100.0f) {
    CarBlueprint blueprint = TestCarBlueprint(w.tuning);
    blueprint.body = CarBodyBlueprint{.collisionBoxes = true,
                                      .horizontalDivisions = 5,
                                      .verticalDivisions = 9,
                                      .boundsCoverage = {2.6f, 4.8f},
                                      .blastReceiver = true};
    blueprint.voxelDatabase =
        DefaultPartsDatabase(VoxelCloudLoader::LoadContent("chassis_brawler"), VoxelCloudLoader::LoadContent("bumper_plow"));
    CarConfig config = TestCarConfig(w.tuning);
    config.health = health;
    return CarAssembly::Spawn(CarAssembly::Template(blueprint), config, ground, Math::AngleAxis(yawDegrees, Math::WORLD_UP));
}

struct Duel {
    static constexpr double DT = 0.02;

    World world;
    GameManager* game = nullptr;
    BattleElementsManager* registry = nullptr;
    AmbianceManager* ambiance = nullptr;
    PoolingManager* pools = nullptr;
    MeteorManager* meteors = nullptr;
    GameObject* canvas = nullptr;

    Duel() {
        MakeCamera();
        CreationBatch batch;
        game = GameObject::Create("GameManager")->AddComponent<GameManager>();
        registry = GameObject::Create("Battle")->AddComponent<BattleElementsManager>();
        ambiance = GameObject::Create("Ambiance")->AddComponent<AmbianceManager>();
        pools = GameObject::Create("Pools")->AddComponent<PoolingManager>();
        pools->poolRecipes = {&MeteorRecipe()};
        canvas = BuildHudCanvas();
        meteors = BuildMeteorManager(canvas->transform());
    }

    void Step(int frames = 1) { world.RunFrames(frames, DT); }
    // Frames until `done` holds, at most `limit`; false when it never did.
    template <class F>
    bool StepUntil(F&& done, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    // The meteors out of the pool, in the order the world made them.
    std::vector<MeteorPoolable*> MeteorsOut() const {
        std::vector<MeteorPoolable*> out;
        for (MeteorPoolable* m : GameObject::FindObjectsOfType<MeteorPoolable>())
            if (!m->insidePool) out.push_back(m);
        return out;
    }
};

}  // namespace zemba::test
