// Once its pools are warm, a duel takes no heap memory per frame: meteor waves, warnings, falls and
// blasts through the cars' explosion receivers, damage numbers popping and fading, the health bar
// following the player's car, the speed gauge and the foe counter. Blocks are counted by
// the counting allocator, so this is a binary of its own.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Application.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/vehicle/BattleElementsManager.h"
#include "game/battle/BattleHud.h"
#include "game/battle/DamageDisplayer.h"
#include "game/battle/EnginePowerDisplayer.h"
#include "game/battle/FoeCounterDisplayer.h"
#include "game/battle/MeteorManager.h"
#include "game/battle/MeteorPoolable.h"
#include "game/battle/MeteorTemplate.h"
#include "game/battle/PlayerDamageDisplayer.h"
#include "game/battle/PlayerHealthDisplayer.h"
#include "game/framework/CameraManager.h"
#include "game/framework/Pooling.h"
#include "game/rendering/AmbianceManager.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/PlayerVehicleDriver.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleUnit.h"
#include "support/CountingAllocator.h"
#include "tests/game/battle/BattleTestScene.h"

namespace zemba {
namespace {

// Circles clear of the test arena's ramp and curb lanes.
constexpr float RADIUS = 20.0f;
constexpr glm::vec3 PLAYER_CENTRE{-75.0f, 0.0f, -50.0f};
constexpr glm::vec3 OPPONENT_CENTRE{-25.0f, 0.0f, -50.0f};

// The player's car circling beside a sitting opponent under a camera high above, the meteor shower on
// them (waves of 1 to 3 every 1 to 1.5 s, aimed at either), and a turret-like hit on each every half
// second.
struct Duel {
    Duel() {
        Screen::SetSize(720, 1280);
        GameObject* camObject = GameObject::Create("Main Camera");
        camObject->transform().SetPosition({-50.0f, 80.0f, -100.0f});
        camObject->transform().LookAt({-50.0f, 0.0f, -50.0f});
        auto* cam = camObject->AddComponent<Camera>();
        Camera::SetMain(cam);
        {
            CreationBatch batch;
            GameObject::Create("CameraManager")->AddComponent<CameraManager>()->mainCam = cam;
            GameObject::Create("Battle")->AddComponent<BattleElementsManager>();
            GameObject::Create("Ambiance")->AddComponent<AmbianceManager>();
            auto* pools = GameObject::Create("Pools")->AddComponent<PoolingManager>();
            pools->poolRecipes = {&meteors, &labels};
            hud = BuildBattleHud(labels);
            shower = BuildMeteorManager(hud.canvas->transform(), meteors);
        }
        player = SpawnCar(PLAYER_CENTRE, true);
        opponent = SpawnCar(OPPONENT_CENTRE, false);
        w.Step();  // the cars register
        hud.health->Initialize(player.unit.Get());
        hud.speedGauge->Initialize(player.controller.Get());
        hud.foeCounter->RegisterFoe(opponent.unit.Get());
        MeteorConfig config;
        config.countRandomization = {1, 3};
        config.spawnDelayRandomization = {1.0f, 1.5f};
        config.playerAimChance = 0.5f;
        config.deviation = 2.0f;
        config.indicatorDuration = 1.0f;
        config.fallDuration = 0.8f;
        config.damageRatio = 2.0f;
        shower->levelMeteorConfig = config;
        shower->BeginMeteorShower();
    }

    // On its circle, facing along it; nobody is destroyed in this run.
    Car SpawnCar(glm::vec3 centre, bool isPlayer) {
        Car car = test::SpawnBlastCar(w, {centre.x - RADIUS, 0.0f, centre.z}, 180.0f, 1e7f);
        if (isPlayer) {
            // The registry knows the player's car by its driver; this run steers both cars itself.
            car.root->AddComponent<PlayerVehicleDriver>()->SetEnabled(false);
            car.root->AddComponent<PlayerDamageDisplayer>();
        }
        return car;
    }

    void Frame() {
        // A moving car outruns meteors aimed half a fall ahead of it; the sitting one is hit.
        opponent.controller->SetTargetThrottle(0.0f);
        player.controller->SetTargetHeading(PhysicsTestWorld::CircleHeading(player.root->transform().position(), PLAYER_CENTRE, RADIUS));
        player.controller->SetTargetThrottle(glm::length(player.rb->velocity()) < 10.0f ? 1.0f : 0.2f);
        if (++frame % 25 == 0) {
            CollisionDamage hit;
            hit.damage = 1.5f;
            hit.showIndicator = true;
            player.receiver->TakeDamage(hit);
            hud.damage->ShowDamage(hit, opponent.root->transform().position(), DamageDisplayer::ColorPreset::White);
        }
        w.Step();
    }

    PhysicsTestWorld w;
    PoolRecipe meteors{"meteor", 30, MeteorPrefab()};
    PoolRecipe labels{"damage label", 16, DamageCounterPrefab()};
    BattleHud hud;
    MeteorManager* shower = nullptr;
    Car player, opponent;
    int frame = 0;
};

TEST(BattleAllocation, AWarmDuelWithMeteorsAndTheHudAllocatesNothingPerFrame) {
    Duel duel;
    for (int i = 0; i < 500; ++i) duel.Frame();  // ten seconds: buffers, contacts and tween slots fill up
    const float playerHealth = duel.player.unit->currentHP;
    const float opponentHealth = duel.opponent.unit->currentHP;
    const std::uint64_t blocks = CountingAllocator::During([&] {
        for (int i = 0; i < 500; ++i) duel.Frame();
    });
    EXPECT_EQ(blocks, 0u);
    // The run did what it says: meteors fell and burst on the cars, numbers showed, the gauge moved.
    EXPECT_TRUE(duel.shower->isDueling);
    EXPECT_LT(duel.opponent.unit->currentHP, opponentHealth) << "blasts reached the opponent";
    EXPECT_LT(duel.player.unit->currentHP, playerHealth);
    EXPECT_NE(duel.hud.speedGauge->speedText->text(), "0");
    EXPECT_EQ(duel.hud.foeCounter->counterLabel->text(), "1/1");
}

}  // namespace
}  // namespace zemba
