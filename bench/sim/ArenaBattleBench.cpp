// One 60 Hz frame of a battle in the yard arena, built as the game builds it (SetUpGame, then the
// scene by its name) with a seed, headless: the arena's own level, the player's car driven at the
// nearest opponent flat out, the computer drivers, turrets, shots, voxel damage and the debris it
// throws, the contacts, the HUD's logic and the state hash. Timed from the end of the countdown over
// the fight's first fifteen seconds, which takes the battle through its first wrecks and their debris.
// The limit it is compared with: a whole fixed step at 100 times real time, 1/60 s / 100 =
// `step_budget_us`.
#include <benchmark/benchmark.h>

#include <string>


#include "app/GameScenes.h"
#include "engine/core/RunReport.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "game/battle/ArenaInitializer.h"
#include "game/battle/BattleFlowManager.h"
#include "game/car/CarInitializer.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/framework/GameManager.h"
#include "game/framework/SaveUtility.h"
#include "game/sim/StateHash.h"
#include "game/vehicle/VehicleUnit.h"
#include "support/ArenaDriving.h"

namespace zemba {
namespace {

constexpr double FRAME = 1.0 / 60.0;
constexpr int FIGHT_FRAMES = 900;

void BM_ArenaBattleStep(benchmark::State& state) {
    World world;
    InputSystem input;
    world.AddSystem(&input);
    GameSetup setup;
    setup.seed = 5;
    std::string error;
    const int index = SetUpGame(setup, "ArenaYard", error);
    if (index < 2) {
        state.SkipWithError(error.c_str());
        world.RemoveSystem(&input);
        return;
    }
    SaveUtility::DeleteData(ArenaInitializer::arenaSerializationKey);  // the arena's own battle
    StateHash::Install();
    world.LoadFirstScene(index);
    auto frame = [&] {
        DrivePlayerAtNearestOpponent();
        world.Frame(FRAME);
        if (BattleFlowManager* flow = BattleFlowManager::instance(); flow && flow->IsOfferingRespawn()) flow->OnTapContinue();
    };
    for (int i = 0; i < 60 * 30; ++i) {
        const GameManager* game = GameManager::instance();
        if (game && game->isLevelActive) break;
        frame();
    }
    for (auto _ : state) frame();
    state.counters["step_budget_us"] = 1e6 / 60.0 / 100.0;
    ShutDownGame();
    world.RemoveSystem(&input);
    RunReport::ClearSections();
}

BENCHMARK(BM_ArenaBattleStep)->Iterations(FIGHT_FRAMES)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zemba
