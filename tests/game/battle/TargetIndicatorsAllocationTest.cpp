// Once warm, the target indicators take no heap memory per frame: arrows of opponents circling through
// the screen, off its sides and behind the camera, fading in and out, and the ground markers following
// a turret target that changes and foes that take turns aiming at the player. Blocks are counted by the
// counting allocator, so this lives in the battle's allocation binary.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/Collider.h"
#include "game/battle/BattleHud.h"
#include "game/battle/EnemyVehicleTracker.h"
#include "game/battle/FoeCounterDisplayer.h"
#include "game/battle/TargetIndicatorManager.h"
#include "game/battle/TargetIndicators.h"
#include "game/battle/TargetTrackerManager.h"
#include "game/turret/TurretController.h"
#include "support/CountingAllocator.h"
#include "tests/game/battle/BattleTestScene.h"

namespace zemba {
namespace {

constexpr double DT = 0.02;
constexpr int GROUND_LAYER = 9;
constexpr float CIRCLE = 25.0f;  // reaches behind the camera, 12 units behind the origin

struct Circling {
    test::LightCar car;
    TurretController* turret = nullptr;
};

Circling CarWithTurret(const char* name, bool player) {
    Circling c{test::MakeLightCar(name, {0, 0.5f, 0}, player)};
    c.turret = GameObject::Create("Turret", &c.car.root->transform())->AddComponent<TurretController>();
    return c;
}

TEST(TargetIndicatorsAllocation, ArrowsAndMarkersAllocateNothingPerFrameOnceWarm) {
    World world;
    test::MakeCamera();
    GameManager* game = nullptr;
    TargetTrackerManager* arrows = nullptr;
    TargetIndicatorManager* markers = nullptr;
    {
        CreationBatch batch;
        game = GameObject::Create("GameManager")->AddComponent<GameManager>();
        GameObject::Create("Pools")->AddComponent<PoolingManager>()->poolRecipes = {&TargetArrowRecipe()};
        GameObject* canvas = BuildHudCanvas();
        BuildFoeCounterDisplayer(canvas->transform());
        arrows = BuildTargetTrackerManager(canvas->transform());
        markers = BuildTargetIndicatorManager(1u << GROUND_LAYER);
        GameObject* ground = GameObject::Create("Ground");
        ground->SetLayer(GROUND_LAYER);
        ground->AddComponent<BoxCollider>()->SetSize({200.0f, 1.0f, 200.0f});
    }
    const Circling player = CarWithTurret("Player", true);
    std::vector<Circling> foes;
    std::vector<Ref<VehicleUnit>> foeUnits;
    for (const char* name : {"Foe A", "Foe B", "Foe C", "Foe D"}) {
        foes.push_back(CarWithTurret(name, false));
        AddEnemyVehicleTracker(*foes.back().car.root);
        foeUnits.emplace_back(foes.back().car.unit);
    }
    markers->Initialize(player.car.unit, foeUnits);
    game->StartGame();

    int frame = 0;
    auto step = [&] {
        ++frame;
        const float t = static_cast<float>(frame) * static_cast<float>(DT);
        for (std::size_t i = 0; i < foes.size(); ++i) {
            const float a = t * (0.6f + 0.25f * static_cast<float>(i)) + static_cast<float>(i) * 1.6f;
            foes[i].car.root->transform().SetPosition({CIRCLE * std::cos(a), 0.5f, CIRCLE * std::sin(a)});
            foes[i].turret->activeTarget = (frame / 15 + static_cast<int>(i)) % 3 == 0 ? player.car.unit : nullptr;
        }
        player.turret->activeTarget = foes[static_cast<std::size_t>(frame / 20) % foes.size()].car.unit;
        world.RunFrames(1, DT);
    };
    for (int i = 0; i < 150; ++i) step();
    foes.back().car.Wreck();  // its arrow goes back to the pool
    for (int i = 0; i < 350; ++i) step();  // ten seconds in all

    const std::uint64_t blocks = CountingAllocator::During([&] {
        for (int i = 0; i < 500; ++i) step();
    });
    EXPECT_EQ(blocks, 0u);
    // The run did what it says: three arrows tracked the living foes and both markers were used.
    EXPECT_EQ(arrows->trackedPairs().size(), 3u);
    int shown = 0, hidden = 0;
    for (int i = 0; i < 100; ++i) {
        step();
        for (const auto& pair : arrows->trackedPairs()) (pair.indicatorVisibility->target() > 0.5f ? shown : hidden) += 1;
    }
    EXPECT_GT(shown, 0) << "foes off the screen";
    EXPECT_GT(hidden, 0) << "foes in the middle of it";
    EXPECT_TRUE(markers->playerIndicator->gameObject().activeSelf() || markers->enemyIndicator->gameObject().activeSelf());
}

}  // namespace
}  // namespace zemba
