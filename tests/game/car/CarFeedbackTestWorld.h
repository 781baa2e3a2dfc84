// Test cars with their look and sound: the physics test world's car with AddWheelVisual on every
// wheel, AddEngineSound and AddHealthBar on the root, a pool of skid marks and a camera looking at it.
#pragma once

#include <array>

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "game/car/CarEffectTemplates.h"
#include "game/car/CarFeedbackTuning.h"
#include "game/car/EngineSoundController.h"
#include "game/car/HealthBarController.h"
#include "game/car/TireMesh.h"
#include "game/car/WheelVisual.h"
#include "game/framework/Pooling.h"
#include "support/PhysicsTestWorld.h"

namespace zemba {

struct FeedbackCar {
    Car car;
    std::array<WheelVisual*, 4> wheels{};
    EngineSoundController* sound = nullptr;
    HealthBarController* bar = nullptr;

    // Wheel i drifts whenever it touches the ground, or never.
    void SetSlipping(std::size_t i, bool slipping) const {
        wheels[i]->maxSidewaysSlip = slipping ? -1.0f : 1e9f;
        wheels[i]->maxForwardSlip = slipping ? -1.0f : 1e9f;
    }
    void SetSlipping(bool slipping) const {
        for (std::size_t i = 0; i < wheels.size(); ++i) SetSlipping(i, slipping);
    }
};

class CarFeedbackWorld {
public:
    explicit CarFeedbackWorld(bool startLevel = true) : w(startLevel) {
        {
            CreationBatch batch;
            pools = GameObject::Create("Pools")->AddComponent<PoolingManager>();
            pools->poolRecipes = CarFeedbackPoolRecipes();
        }
        GameObject* eye = GameObject::Create("Camera");
        eye->transform().SetPositionAndRotation({0, 12, -20}, Math::LookRotation(glm::vec3(0, -12, 20)));
        camera = eye->AddComponent<Camera>();
        Camera::SetMain(camera);
    }

    // A car on the ground at (x, z) with wheels that never drift until told to.
    FeedbackCar Spawn(float x, float z, CarDriver driver = CarDriver::None) { return Dress(w.SpawnCar(x, z, 0.0f, driver)); }
    // A test car given its look and sound.
    static FeedbackCar Dress(const Car& car) {
        FeedbackCar f;
        f.car = car;
        WheelVisualSetup setup;
        setup.tire.meshes = TireMesh::Build(TireShape{});
        for (std::size_t i = 0; i < f.wheels.size(); ++i) f.wheels[i] = AddWheelVisual(f.car.wheels[i]->gameObject(), setup);
        for (WheelVisual* wheel : f.wheels) wheel->Initialize(TireType::TireA);
        f.sound = AddEngineSound(*f.car.root);
        f.bar = AddHealthBar(*f.car.root);
        f.SetSlipping(false);
        return f;
    }

    Pool& SkidPool() const { return *pools->GetPool(SkidTrailRecipe()); }
    void Step(int frames = 1) { w.Step(frames); }
    static int Frames(float seconds) { return static_cast<int>(seconds / PhysicsTestWorld::FIXED_DT + 0.5f); }

    PhysicsTestWorld w;
    PoolingManager* pools = nullptr;
    Camera* camera = nullptr;
};

}  // namespace zemba
