// Whole battles in each arena scene, built as the game builds them (SetUpGame, then the scene by its
// name) with a seed and a fixed step, headless: the countdown holds the level back, the cars stand at
// the arena's spawn points with the configurations of the arena's own battle, the fight ends within a
// bound of game time, the results screen shows, "lastLevelResult.zemba" holds the outcome from one
// frame after the end, and the report's battle section says what happened. The player's car is
// steered at the nearest opponent at full throttle; a respawn offer is answered with "continue".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <optional>
#include <string>


#include "app/GameScenes.h"
#include "engine/core/GameObject.h"
#include "engine/core/RunReport.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/storage/PersistentFolder.h"
#include "engine/storage/PreferenceStore.h"
#include "game/battle/ArenaInitializer.h"
#include "game/battle/ArenaLayout.h"
#include "game/battle/BattleFlowManager.h"
#include "game/battle/BattleReport.h"
#include "game/battle/BattleResultsManager.h"
#include "game/battle/HomeButtonController.h"
#include "game/battle/LevelDatabaseSO.h"
#include "game/battle/MeteorManager.h"
#include "game/battle/MeteorPoolable.h"
#include "game/battle/BattleHud.h"
#include "game/battle/MeteorTemplate.h"
#include "game/battle/TargetIndicators.h"
#include "game/car/CarInitializer.h"
#include "game/car/CarTemplates.h"
#include "game/framework/Pooling.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/framework/GameManager.h"
#include "game/framework/SaveUtility.h"
#include "game/scenes/ArenaScene.h"
#include "game/sim/StateHash.h"
#include "game/vehicle/VehicleUnit.h"
#include "support/ArenaDriving.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

constexpr double FRAME = 1.0 / 60.0;
constexpr float BATTLE_BOUND = 240.0f;  // game seconds a battle of the arena's own level may take

// One run of the game in a world of its own, started in an arena scene.
class ArenaRun {
public:
    ArenaRun(const std::string& scene, std::uint64_t seed, const ArenaConfig* handoff = nullptr) {
        world.AddSystem(&input);
        GameSetup setup;
        setup.seed = seed;
        setup.dataDir = PersistentFolder::DataDir().string();  // the test run's own folder
        std::string error;
        index = SetUpGame(setup, scene, error);
        EXPECT_GE(index, 2) << error;
        // A player who never went through the garage: the arena plays its own battle.
        SaveUtility::DeleteData(ArenaInitializer::arenaSerializationKey);
        SaveUtility::DeleteData(ResultData::saveName);
        if (handoff) {
            EXPECT_TRUE(ArenaInitializer::SerializeArenaConfig(*handoff));
        }
        hash = &StateHash::Install();
        world.LoadFirstScene(index);
    }
    ~ArenaRun() {
        ShutDownGame();
        world.RemoveSystem(&input);
        RunReport::ClearSections();
    }

    void Frame() {
        DrivePlayerAtNearestOpponent();
        world.Frame(FRAME);
    }
    // Frames until `done` holds, at most `seconds` of game time; false when it never did.
    template <class F>
    bool Until(F&& done, float seconds) {
        const double until = world.clock.time + seconds;
        while (world.clock.time < until) {
            if (done()) return true;
            Frame();
            // The respawn offer freezes game time: answer it.
            if (BattleFlowManager* flow = BattleFlowManager::instance(); flow && flow->IsOfferingRespawn()) {
                flow->OnTapContinue();
                ++continues;
            }
        }
        return done();
    }

    World world;
    InputSystem input;
    int index = -1;
    StateHash* hash = nullptr;
    int continues = 0;
};

bool LevelActive() {
    const GameManager* game = GameManager::instance();
    return game && game->isLevelActive;
}

std::optional<LevelResult> SavedResult() {
    std::optional<ResultData> saved = SaveUtility::LoadFromDisk<ResultData>(ResultData::saveName);
    if (!saved) return std::nullopt;
    return saved->data;
}

class ArenaBattle : public testing::TestWithParam<ArenaSceneEntry> {};

TEST_P(ArenaBattle, RunsFromTheCountdownToTheResultsAndReportsIt) {
    const ArenaSceneEntry entry = GetParam();
    ArenaRun run(entry.name, 3);
    ASSERT_EQ(run.index, entry.buildIndex);
    const LevelData level = ArenaInitializer::DefaultConfigFor(entry.buildIndex, LevelDatabaseSO::Shared()).levelData;
    const ArenaLayout layout = ArenaLayout::Load(entry.file, entry.buildIndex, LevelDatabaseSO::Shared());

    // The cars, two frames in: at their spawn points, in order, each built from its configuration.
    for (int i = 0; i < 3; ++i) run.Frame();
    const ArenaInitializer* arena = ArenaInitializer::instance();
    ASSERT_TRUE(arena);
    ASSERT_EQ(arena->cars.enemies.size(), level.opponents.size());
    const auto expectAt = [&](const VehicleUnit* unit, std::size_t point, const CarConfig& config) {
        SCOPED_TRACE("spawn point " + std::to_string(point));
        ASSERT_TRUE(unit);
        EXPECT_NEAR(unit->transform().position().x, layout.spawnPoints[point].position.x, 0.05f);
        EXPECT_NEAR(unit->transform().position().z, layout.spawnPoints[point].position.z, 0.05f);
        const CarInitializer* car = unit->GetComponent<CarInitializer>();
        ASSERT_TRUE(car);
        EXPECT_EQ(car->config().chassisType, config.chassisType);
        EXPECT_EQ(car->config().turretType, config.turretType);
        EXPECT_FLOAT_EQ(unit->maxHP, config.health);
    };
    expectAt(arena->cars.player.Get(), 0, arena->config.playerCarConfig);
    for (std::size_t i = 0; i < level.opponents.size(); ++i)
        expectAt(arena->cars.enemies[i].Get(), i + 1, level.opponents[i].carConfig);

    // One pool per recipe the scene's pieces take from: the cars', the damage numbers', the arrows',
    // and in the duel pit the meteors'.
    const PoolingManager* pools = PoolingManager::instance();
    ASSERT_TRUE(pools);
    std::vector<const PoolRecipe*> wanted = CarTemplates::PoolRecipes();
    wanted.insert(wanted.end(), {&DamageCounterRecipe(), &TargetArrowRecipe()});
    if (layout.meteors.enabled) wanted.push_back(&MeteorRecipe());
    for (const PoolRecipe* recipe : wanted)
        EXPECT_EQ(std::count(pools->poolRecipes.begin(), pools->poolRecipes.end(), recipe), 1) << recipe->poolablePrefab.name;
    EXPECT_EQ(pools->poolRecipes.size(), std::set<const PoolRecipe*>(wanted.begin(), wanted.end()).size());

    // The countdown holds the level back for its 2.75 s.
    EXPECT_FALSE(LevelActive());
    run.Until([] { return false; }, 2.5f);
    EXPECT_FALSE(LevelActive()) << "still counting down";
    ASSERT_TRUE(run.Until(LevelActive, 1.0f)) << "the countdown ends by 2.75 s";
    EXPECT_EQ(BattleReport::ToJson(BattleReport::Last(), std::nullopt)["outcome"], nullptr) << "no outcome while it runs";

    // The fight, to its decision.
    ASSERT_TRUE(run.Until([] { return !LevelActive(); }, BATTLE_BOUND)) << "no decision within " << BATTLE_BOUND << " s";
    const bool won = GameManager::instance()->isLevelSuccessful;
    EXPECT_FALSE(SavedResult()) << "the result is written a frame after the end, not at it";
    run.Frame();
    const std::optional<LevelResult> result = SavedResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->isSuccessful, won);
    const PayoutConfig& range = won ? level.winPayout : level.losePayout;
    EXPECT_GE(result->currencyGain, range.limits.x);
    EXPECT_LT(result->currencyGain, std::max(range.limits.y, range.limits.x + 1));

    // The results screen with its payout line and home button.
    const BattleResultsManager* results = BattleResultsManager::instance();
    ASSERT_TRUE(results);
    run.Until([] { return false; }, 2.0f);
    ASSERT_TRUE(results->parentCanvas && results->parentCanvas->activeSelf());
    EXPECT_TRUE((won ? results->winText : results->loseText)->activeSelf());
    EXPECT_NE(results->totalGain->text().find(std::to_string(result->currencyGain)), std::string::npos);

    // The report's section.
    const nlohmann::ordered_json report = RunReport::Build(run.world);
    ASSERT_TRUE(report.contains("battle"));
    const nlohmann::ordered_json& battle = report["battle"];
    EXPECT_EQ(battle["level"], level.levelName);
    EXPECT_EQ(battle["arena"], entry.name);
    EXPECT_EQ(battle["outcome"], won ? "won" : "lost");
    EXPECT_EQ(battle["payout"], result->currencyGain);
    EXPECT_GT(battle["duration"].get<double>(), 0.0);
    EXPECT_LT(battle["duration"].get<double>(), BATTLE_BOUND);
    EXPECT_EQ(battle["stateHash"], StateHash::ToHex(run.hash->value()));
    EXPECT_GT(battle["speed"].get<double>(), 0.0);
    ASSERT_EQ(battle["cars"].size(), level.opponents.size() + 1);
    EXPECT_EQ(battle["cars"][0]["template"], "PlayerCar");
    EXPECT_EQ(battle["cars"][0]["alive"], won || run.continues == 0);
    int opponentsAlive = 0;
    for (std::size_t i = 1; i < battle["cars"].size(); ++i) {
        EXPECT_EQ(battle["cars"][i]["template"], "OpponentCar");
        EXPECT_EQ(battle["cars"][i]["chassis"], PartTypeName(level.opponents[i - 1].carConfig.chassisType));
        opponentsAlive += battle["cars"][i]["alive"].get<bool>() ? 1 : 0;
    }
    if (won) {
        EXPECT_EQ(opponentsAlive, 0);
    }
    EXPECT_EQ(battle["playerWrecks"], BattleReport::Last().playerWrecks);

    // Home: the garage, and the report still tells of the battle.
    HomeButtonController* home = results->homeButtonRect->GetComponent<HomeButtonController>();
    ASSERT_TRUE(home);
    home->GoHome();
    run.Until([] { return false; }, 0.5f);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
    EXPECT_EQ(RunReport::Build(run.world)["battle"]["outcome"], won ? "won" : "lost");
}

TEST(ArenaBattle, AHandedOverLevelPlaysInItsArenaWithItsOpponentsInOrder) {
    ArenaConfig handoff;
    handoff.cumulativeLevelIndex = 6;
    handoff.levelData = LevelDatabaseSO::Shared().GetLevelData(6);
    ASSERT_EQ(handoff.levelData.mapBuildIndex, 3);
    ASSERT_EQ(handoff.levelData.opponents.size(), 3u);
    handoff.playerCarConfig.chassisType = ChassisType::ChassisC;
    handoff.playerCarConfig.health = 140.0f;
    ArenaRun run("ArenaCover", 3, &handoff);
    for (int i = 0; i < 3; ++i) run.Frame();
    const ArenaInitializer* arena = ArenaInitializer::instance();
    ASSERT_TRUE(arena);
    EXPECT_EQ(arena->config.levelData.levelName, handoff.levelData.levelName);
    const ArenaLayout layout = ArenaLayout::Load(ARENA_SCENES[1].file, 3, LevelDatabaseSO::Shared());
    ASSERT_EQ(arena->cars.enemies.size(), 3u);
    const VehicleUnit* player = arena->cars.player.Get();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->GetComponent<CarInitializer>()->config().chassisType, ChassisType::ChassisC);
    EXPECT_FLOAT_EQ(player->maxHP, 140.0f);
    for (std::size_t i = 0; i < 3; ++i) {
        const VehicleUnit* foe = arena->cars.enemies[i].Get();
        ASSERT_TRUE(foe);
        EXPECT_NEAR(foe->transform().position().x, layout.spawnPoints[i + 1].position.x, 0.05f) << i;
        EXPECT_NEAR(foe->transform().position().z, layout.spawnPoints[i + 1].position.z, 0.05f) << i;
        EXPECT_EQ(foe->GetComponent<CarInitializer>()->config().chassisType, handoff.levelData.opponents[i].carConfig.chassisType) << i;
    }
}

TEST(ArenaBattle, TwoRunsWithOneSeedEndOnOneStateHash) {
    const auto play = [] {
        ArenaRun run("ArenaPit", 11);
        for (int i = 0; i < 900; ++i) run.Frame();
        return run.hash->value();
    };
    const std::uint64_t first = play();
    EXPECT_EQ(play(), first);
}

TEST(ArenaBattle, TheVictoryPaysFromTheWinRangeAndCountsThePlayersWrecks) {
    ArenaRun run("arena-victory", 3);
    const LevelData level = ArenaInitializer::DefaultConfigFor(2, LevelDatabaseSO::Shared()).levelData;
    ASSERT_TRUE(run.Until(LevelActive, 5.0f));
    ASSERT_TRUE(run.Until([] { return !LevelActive(); }, 5.0f));
    EXPECT_TRUE(GameManager::instance()->isLevelSuccessful);
    run.Until([] { return false; }, 2.0f);
    const std::optional<LevelResult> result = SavedResult();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isSuccessful);
    EXPECT_GE(result->currencyGain, level.winPayout.limits.x);
    EXPECT_LT(result->currencyGain, level.winPayout.limits.y);
    const nlohmann::ordered_json battle = RunReport::Build(run.world)["battle"];
    EXPECT_EQ(battle["outcome"], "won");
    EXPECT_EQ(battle["payout"], result->currencyGain);
    EXPECT_EQ(battle["playerWrecks"], level.opponents.size());
    EXPECT_GT(battle["playerDamage"].get<double>(), 0.0);
    EXPECT_EQ(battle["cars"][0]["turretType"], "MachineGun");
    EXPECT_GT(battle["cars"][0]["damageDealt"].get<double>(), 0.0) << "the wrecking hits were the player's";
    EXPECT_EQ(battle["respawns"], 0);
    for (std::size_t i = 1; i < battle["cars"].size(); ++i) {
        EXPECT_EQ(battle["cars"][i]["alive"], false);
        EXPECT_EQ(battle["cars"][i]["wrecks"], 1);
    }
    EXPECT_NEAR(battle["duration"].get<double>(), 1.0, 0.05) << "the wreck came a second after the start";
}

TEST(ArenaBattle, TheRespawnOfferBringsThePlayersCarBack) {
    ArenaRun run("arena-respawn", 3);
    ASSERT_TRUE(run.Until(LevelActive, 5.0f));
    BattleFlowManager* flow = nullptr;
    // Waits on real frames: the offer freezes game time.
    for (int i = 0; i < 600 && !(flow && flow->IsOfferingRespawn()); ++i) {
        run.world.Frame(FRAME);
        flow = BattleFlowManager::instance();
    }
    ASSERT_TRUE(flow && flow->IsOfferingRespawn());
    EXPECT_TRUE(LevelActive());
    flow->OnTapRespawn();  // no ad service here: the rewarded ad answers success
    for (int i = 0; i < 120; ++i) run.world.Frame(FRAME);
    const VehicleUnit* player = ArenaInitializer::instance()->cars.player.Get();
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->IsValid());
    EXPECT_TRUE(LevelActive());
    const nlohmann::ordered_json battle = RunReport::Build(run.world)["battle"];
    EXPECT_EQ(battle["outcome"], nullptr);
    EXPECT_EQ(battle["cars"][0]["wrecks"], 1);
    EXPECT_EQ(battle["cars"][0]["alive"], true);
    EXPECT_EQ(battle["respawns"], 1);
}

TEST(ArenaBattle, TheDuelPitsTriggerBeginsTheShowerAndAWaveFalls) {
    ArenaRun run("arena-meteors", 3);
    const ArenaLayout pit = ArenaLayout::Load(ARENA_SCENES[2].file, 4, LevelDatabaseSO::Shared());
    ASSERT_TRUE(run.Until(LevelActive, 5.0f));
    const double start = run.world.clock.time;
    const auto dueling = [] { return MeteorManager::instance() && MeteorManager::instance()->isDueling; };
    ASSERT_TRUE(run.Until(dueling, pit.meteors.delay + 0.5f));
    EXPECT_NEAR(run.world.clock.time - start, pit.meteors.delay, 0.05);
    const auto meteorOut = [] {
        for (const MeteorPoolable* m : GameObject::FindObjectsOfType<MeteorPoolable>())
            if (!m->insidePool) return true;
        return false;
    };
    EXPECT_TRUE(run.Until(meteorOut, 0.5f));
}

// An arena file that cannot hold its battles: the arena is built, no car is, and both are said (the
// scene builder is swapped for one reading the broken file; the next SetUpGame puts the real one back).
TEST(ArenaBattle, ARefusedArenaIsBuiltWithoutCarsAndSaysSo) {
    test::TempFolder folder;
    static std::string file;
    file = (folder / "broken.json").string();
    test::WriteBytes(file, R"({"floor": {"halfSize": 12}, "fleePoints": [[1, 0, 1]]})");
    test::LogCapture log;
    {
        ArenaRun run("ArenaYard", 3);
        SceneManager::Register(run.index, "ArenaYard", [] { BuildArenaScene({2, "ArenaYard", file.c_str()}); });
        run.world.LoadFirstScene(run.index);
        for (int i = 0; i < 300; ++i) run.Frame();
        EXPECT_TRUE(ArenaInitializer::instance()->cars.enemies.empty());
        EXPECT_FALSE(ArenaInitializer::instance()->cars.player);
    }
    const std::vector<std::string> errors = log.Lines(LogType::Error);
    ASSERT_GE(errors.size(), 2u);
    EXPECT_NE(errors[0].find(file), std::string::npos);
    EXPECT_NE(errors[0].find("has no spawn point"), std::string::npos);
    EXPECT_NE(errors[1].find("no car is created"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(EveryArena, ArenaBattle, testing::ValuesIn(ARENA_SCENES),
                         [](const testing::TestParamInfo<ArenaSceneEntry>& p) { return std::string(p.param.name); });

// The window loses the focus (or a phone sends the game away) twice mid-fight, for frames of any
// length: the battle ends on the state hash of the one that never paused, after as many game frames,
// and a preference written just before each pause is on disk as the pause begins.
struct FocusLoss {
    int atFrame;
    PauseSource source;
    int frames;
    double frameSeconds;
};

struct FocusLossOutcome {
    std::uint64_t hash = 0;
    double gameTime = 0.0;
    std::uint64_t frames = 0;
    nlohmann::ordered_json battle;
};

FocusLossOutcome FightWith(const std::vector<FocusLoss>& losses) {
    ArenaConfig handoff;
    handoff.levelData = LevelDatabaseSO::Shared().GetLevelData(0);
    handoff.playerCarConfig.turretDamage = 6.0f;
    ArenaRun run("ArenaYard", 5, &handoff);
    constexpr int FRAMES = 900;  // 15 s: the countdown and most of the fight
    std::size_t next = 0;
    for (int frame = 0; frame < FRAMES; ++frame) {
        if (next < losses.size() && losses[next].atFrame == frame) {
            const FocusLoss& loss = losses[next++];
            EXPECT_TRUE(LevelActive()) << "mid-fight at frame " << frame;
            Prefs::SetInt("kx_focusLossMark", frame);  // pending: nobody saved it
            run.world.SetPaused(loss.source, true);
            EXPECT_EQ(PreferenceStore(PersistentFolder::Path() / PreferenceStore::FILE_NAME).GetInt("kx_focusLossMark", -1), frame)
                << "on disk as the pause begins";
            run.world.RunFrames(loss.frames, loss.frameSeconds);
            run.world.SetPaused(loss.source, false);
        }
        run.Frame();
        if (BattleFlowManager* flow = BattleFlowManager::instance(); flow && flow->IsOfferingRespawn()) flow->OnTapContinue();
    }
    FocusLossOutcome out{run.hash->value(), run.world.clock.time, run.world.clock.frameCount,
                         RunReport::Build(run.world)[BattleReport::SECTION]};
    out.battle.erase("speed");  // wall time
    Prefs::DeleteKey("kx_focusLossMark");
    Prefs::Save();
    return out;
}

TEST(ArenaBattle, AFightPausedForTheFocusEndsOnTheHashOfOneThatNeverPaused) {
    const FocusLossOutcome never = FightWith({});
    const FocusLossOutcome paused =
        FightWith({{300, PauseSource::WindowFocus, 40, 0.05}, {420, PauseSource::Background, 12, 1.0}});
    EXPECT_EQ(StateHash::ToHex(paused.hash), StateHash::ToHex(never.hash));
    EXPECT_EQ(paused.gameTime, never.gameTime);
    EXPECT_EQ(paused.frames, never.frames) << "paused frames are not the game's";
    EXPECT_EQ(paused.battle, never.battle);
    // Not a standstill: the player has hit the foe by the end.
    EXPECT_GT(never.battle["playerDamage"].get<double>(), 0.0) << never.battle.dump();
}

}  // namespace
}  // namespace zemba
