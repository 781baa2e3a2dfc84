// The arena set-up: the hand-off read one frame after play starts, the cars created in spawn order at
// their points and made their configurations before their first frame, the opponents tracked, the
// countdown and the ground markers a frame later, the level index reported, and every kind of bad
// hand-off answered by the arena's own battle.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/PrefabRegistry.h"
#include "engine/math/Math.h"
#include "engine/storage/PreferenceStore.h"
#include "game/battle/ArenaInitializer.h"
#include "game/vehicle/BattleElementsManager.h"
#include "game/battle/BattleHud.h"
#include "game/battle/BattleStarterManager.h"
#include "game/battle/EnemyVehicleTracker.h"
#include "game/battle/FoeCounterDisplayer.h"
#include "game/battle/PlayerStatCounter.h"
#include "game/battle/TargetIndicatorManager.h"
#include "game/battle/TargetIndicators.h"
#include "game/battle/TargetTrackerManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/Pooling.h"
#include "game/vehicle/AIVehicleDriver.h"
#include "game/vehicle/CollisionDamageReceiver.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleUnit.h"
#include "support/PhysicsTestWorld.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

constexpr float SPAWN_HEIGHT = 2.5f;  // spawn points float above the floor; cars do not

CarConfig CarWith(float health, float armor, float speed, float handling) {
    CarConfig c;
    c.health = health;
    c.armor = armor;
    c.speed = speed;
    c.handling = handling;
    return c;
}

// An arena scene in a world of its own, with both car templates registered under the names the
// set-up looks up (the test car with a player's and with a computer driver).
class ArenaWorld {
public:
    // Leaves the arena ready to play but with no frame stepped, so a test can still write a
    // hand-off, replace the configuration or add HUD pieces. The templates are registered first,
    // since the set-up finds them by name.
    explicit ArenaWorld(int spawnPoints) {
        PreferenceStore::UseFolder(folder.path);
        // The reporting hooks are static and tests overwrite them, so the destructor puts this
        // copy back.
        savedReporting = GameManager::reporting;
        for (auto [name, driver] : {std::pair{ArenaInitializer::PLAYER_TEMPLATE, CarDriver::Player},
                                    std::pair{ArenaInitializer::OPPONENT_TEMPLATE, CarDriver::Computer}}) {
            CarBlueprint blueprint = TestCarBlueprint(physics.tuning, driver);
            blueprint.name = std::string(name);
            PrefabRegistry::Register(CarAssembly::Template(blueprint));
        }
        registry = GameObject::Create("Battle")->AddComponent<BattleElementsManager>();
        starter = GameObject::Create("Countdown")->AddComponent<BattleStarterManager>();

        // The spawn points and the arena are created inside one batch that lasts until the
        // constructor ends, by which time the arena's fields are filled in.
        CreationBatch batch;
        GameObject* points = GameObject::Create("Spawn Points");
        for (int i = 0; i < spawnPoints; ++i) {
            GameObject* point = GameObject::Create("Spawn " + std::to_string(i), &points->transform());
            // Points stand 8 apart and turn 30 degrees more at each index: point 0 is at x -12
            // facing 0 degrees, point 2 at x 4 facing 60. No two share a place or a heading, so a
            // car put at the wrong point fails ExpectCarAt.
            point->transform().SetPosition({-12.0f + 8.0f * static_cast<float>(i), SPAWN_HEIGHT, 6.0f});
            point->transform().SetRotation(Math::AngleAxis(30.0f * static_cast<float>(i), Math::WORLD_UP));
        }
        arena = GameObject::Create("Arena")->AddComponent<ArenaInitializer>();
        arena->spawnPointsParent = &points->transform();
        arena->aiConfigDatabase = AIConfigDatabaseSO::Load();
        // The catalogue knows maps 2 and 3 only: Authored plays on 2 and Handoff on 3, while the
        // bad hand-off that names map 9 falls outside it.
        for (int map : {2, 3}) {
            LevelData level;
            level.mapBuildIndex = map;
            level.levelName = "Map " + std::to_string(map);
            arena->levelDatabase.levelData.push_back(level);
        }
        // This is a copy. A test that changes `authored` afterwards has to assign it to the arena
        // again before the first frame.
        arena->config = authored;
        // One entry is added per firing, so a size of 1 also proves that the event did not fire
        // twice.
        arena->ArenaReadyEvent.Add([this](const ArenaCars& cars) { ready.push_back(cars); });
    }
    // Undoes the static state a test leaves behind. The hooks that tests install capture their
    // local vectors by reference, so one left in place would write to a dead vector in a later
    // test. The body runs before the members are destroyed, so the preference store lets go of the
    // folder while `folder` still exists.
    ~ArenaWorld() {
        GameManager::reporting = savedReporting;
        PrefabRegistry::Unregister(ArenaInitializer::PLAYER_TEMPLATE);
        PrefabRegistry::Unregister(ArenaInitializer::OPPONENT_TEMPLATE);
        PreferenceStore::UseFolder({});
    }

    // The arena's own battle: one opponent on map 2.
    static ArenaConfig Authored() {
        // cumulativeLevelIndex keeps its default here; the test that needs a level index sets it
        // itself.
        ArenaConfig c;
        c.levelData.mapBuildIndex = 2;
        c.levelData.levelName = "Authored";
        c.levelData.opponents = {OpponentConfig{0, CarWith(90, 0, 600, 30)}};
        c.playerCarConfig = CarWith(110, 0.1f, 650, 33);
        return c;
    }
    // A battle the garage handed over: map 3, `opponents` opponents, each a little different.
    static ArenaConfig Handoff(int opponents) {
        ArenaConfig c;
        c.cumulativeLevelIndex = 7;
        c.playerCarConfig = CarWith(150, 0.3f, 800, 40);
        c.levelData.mapBuildIndex = 3;
        c.levelData.levelName = "Handed over";
        c.levelData.winPayout.limits = {100, 140};
        // The figures grow with the index so that swapped opponents are noticed: opponent 1 gets
        // brain 1, health 70, armor 0.05, speed 550 and handling 26. The remainder keeps the brain
        // index within the three brains of the database however many opponents are asked for.
        for (int i = 0; i < opponents; ++i)
            c.levelData.opponents.push_back(
                {i % 3, CarWith(60.0f + 10.0f * static_cast<float>(i), 0.05f * static_cast<float>(i),
                                500.0f + 50.0f * static_cast<float>(i), 25.0f + static_cast<float>(i))});
        return c;
    }

    void Frames(int count) { physics.Step(count); }
    // With no suffix this is the file that SerializeArenaConfig writes; with ".corrupt" it is the
    // name under which an unreadable one is set aside.
    std::filesystem::path SaveFile(const char* suffix = "") const {
        return folder / (std::string(ArenaInitializer::arenaSerializationKey) + ".zemba" + suffix);
    }

    // The order of these members matters. `dataDir` is built from the path of `folder`, and
    // destruction runs in reverse, so the physics world goes first, while the log capture and the
    // folder are still there.
    test::TempFolder folder;
    test::ScopedDataDir dataDir{folder.path};
    test::LogCapture log;
    LevelProgressReporting savedReporting;
    PhysicsTestWorld physics{false};  // the level starts with the countdown
    BattleElementsManager* registry = nullptr;
    BattleStarterManager* starter = nullptr;
    ArenaInitializer* arena = nullptr;
    ArenaConfig authored = Authored();
    std::vector<ArenaCars> ready;
};

// The car built from `expected`, standing on the floor under spawn point `point`, facing its way.
void ExpectCarAt(const Ref<VehicleUnit>& unit, int point, const CarConfig& expected, const ArenaWorld& w) {
    // A missing car ends the helper here, before it is dereferenced. ASSERT returns from this
    // function only, so the calling test carries on with its next check.
    ASSERT_TRUE(unit);
    SCOPED_TRACE("spawn point " + std::to_string(point));
    // Child 0 is the player's point and opponent i stands at child i + 1, so callers pass the
    // point and not the opponent's index.
    const Transform& spawn = *w.arena->spawnPointsParent->GetChild(point);
    const glm::vec3 at = unit->transform().position();
    EXPECT_FLOAT_EQ(at.x, spawn.position().x);
    EXPECT_FLOAT_EQ(at.z, spawn.position().z);
    EXPECT_LT(at.y, 1.0f) << "on the floor, not at the spawn point's height";
    // A dot product of 0.999 allows about 2.5 degrees of error, far less than the 30 degrees
    // between neighbouring points.
    EXPECT_GT(glm::dot(unit->transform().forward(), spawn.forward()), 0.999f);
    EXPECT_EQ(unit->maxHP, expected.health);
    // A car starts at full health, so the configured value has to reach both the maximum and the
    // current figure.
    EXPECT_EQ(unit->currentHP, expected.health);
    EXPECT_FLOAT_EQ(unit->GetComponent<CollisionDamageReceiver>()->armor(), expected.armor);
    const auto* controller = unit->GetComponent<VehicleController>();
    EXPECT_EQ(controller->maxMotorTorque, expected.speed);
    EXPECT_EQ(controller->maxSteeringAngle, expected.handling);
}

// Steps one frame at a time to pin down what exists after each. Four cars are asked for and three
// points exist: the player takes point 0, opponents 0 and 1 take points 1 and 2, and opponent 2 is
// left out without spoiling the rest.
TEST(ArenaInitializer, CarsAreMadeInSpawnOrderWithTheirConfigurationsBeforeTheirFirstFrame) {
    ArenaWorld w(3);  // the player and two opponents have a point; the third opponent has none
    const ArenaConfig handoff = ArenaWorld::Handoff(3);
    ASSERT_TRUE(ArenaInitializer::SerializeArenaConfig(handoff));

    w.Frames(1);  // play starts: the set-up waits a frame
    EXPECT_FALSE(w.arena->cars.player);
    w.Frames(1);  // the hand-off is read and the cars are created
    EXPECT_EQ(w.arena->config, handoff);
    ExpectCarAt(w.arena->cars.player, 0, handoff.playerCarConfig, w);
    ASSERT_EQ(w.arena->cars.enemies.size(), 2u);
    const AIConfigDatabaseSO& brains = w.arena->aiConfigDatabase;
    for (int i = 0; i < 2; ++i) {
        const auto& opponent = handoff.levelData.opponents[static_cast<std::size_t>(i)];
        ExpectCarAt(w.arena->cars.enemies[static_cast<std::size_t>(i)], i + 1, opponent.carConfig, w);
        // The brain is looked up through the index in the hand-off, so the driver must hold the
        // database entry that index names and not just some brain.
        EXPECT_EQ(w.arena->cars.enemies[static_cast<std::size_t>(i)]->GetComponent<AIVehicleDriver>()->aiConfig,
                  brains.aiConfigs[static_cast<std::size_t>(opponent.aiBrainIndex)]);
    }
    EXPECT_TRUE(w.arena->cars.player->GetComponent<PlayerStatCounter>()) << "the player's hits are counted";
    EXPECT_EQ(w.registry->GetActiveVehicleCount(), 0) << "no car has had its first frame yet";
    EXPECT_TRUE(w.ready.empty());
    EXPECT_FALSE(w.starter->IsCountingDown());

    w.Frames(1);  // the cars have started and registered: the countdown and the HUD
    // The player and the two opponents that found a point.
    EXPECT_EQ(w.registry->GetActiveVehicleCount(), 3);
    ASSERT_EQ(w.ready.size(), 1u);
    EXPECT_EQ(w.ready[0].player, w.arena->cars.player);
    EXPECT_EQ(w.ready[0].enemies, w.arena->cars.enemies);
    EXPECT_TRUE(w.starter->IsCountingDown());
    EXPECT_FALSE(w.physics.game->isLevelActive) << "the level starts when the countdown ends";
}

// The HUD pieces are built after the arena but before the first frame, so they are in place when
// the cars are announced in the third.
TEST(ArenaInitializer, OpponentsGetTheirArrowsAndFoeCountsAndTheGroundMarkersTheCars) {
    ArenaWorld w(3);
    ASSERT_TRUE(ArenaInitializer::SerializeArenaConfig(ArenaWorld::Handoff(2)));
    FoeCounterDisplayer* foes = nullptr;
    TargetTrackerManager* arrows = nullptr;
    TargetIndicatorManager* markers = nullptr;
    {
        CreationBatch batch;
        // The arrows come from a pool, so their recipe has to be listed for the tracker manager to
        // have something to draw from.
        GameObject::Create("Pools")->AddComponent<PoolingManager>()->poolRecipes = {&TargetArrowRecipe()};
        GameObject* hud = BuildHudCanvas();
        foes = BuildFoeCounterDisplayer(hud->transform());
        arrows = BuildTargetTrackerManager(hud->transform());
        markers = BuildTargetIndicatorManager();
    }
    w.Frames(2);  // the cars are created
    ASSERT_EQ(w.arena->cars.enemies.size(), 2u);
    for (const Ref<VehicleUnit>& enemy : w.arena->cars.enemies) EXPECT_TRUE(enemy->GetComponent<EnemyVehicleTracker>());
    EXPECT_FALSE(w.arena->cars.player->GetComponent<EnemyVehicleTracker>());
    // After two frames the cars exist but the markers must still be waiting; they are initialized
    // in the third frame, together with the countdown.
    EXPECT_FALSE(markers->initialized);
    w.Frames(1);  // their start of play, then the countdown
    EXPECT_EQ(arrows->trackedPairs().size(), 2u);
    EXPECT_EQ(foes->aliveFoeCount, 2);
    EXPECT_TRUE(markers->initialized);
    EXPECT_EQ(markers->playerUnit, w.arena->cars.player);
}

// An empty opponent list is a valid hand-off and must not be mistaken for a bad one. The arena's
// own battle has one opponent, so an empty enemy list also shows that the hand-off was the battle
// played. The three spare spawn points stay unused.
TEST(ArenaInitializer, ALevelWithoutOpponentsMakesOnlyThePlayersCar) {
    ArenaWorld w(4);
    ASSERT_TRUE(ArenaInitializer::SerializeArenaConfig(ArenaWorld::Handoff(0)));
    w.Frames(3);
    EXPECT_TRUE(w.arena->cars.player);
    ASSERT_EQ(w.ready.size(), 1u);
    EXPECT_TRUE(w.ready[0].enemies.empty());
    EXPECT_EQ(w.registry->GetActiveVehicleCount(), 1);
}

// No hand-off is written, so the configuration already on the arena has to survive the set-up
// unchanged.
TEST(ArenaInitializer, AnArenaOpenedOnItsOwnPlaysItsOwnBattleAndReportsItsLevel) {
    ArenaWorld w(3);
    std::vector<int> started;
    GameManager::reporting.levelStarted = [&](int index) { started.push_back(index); };
    w.authored.cumulativeLevelIndex = 4;
    // The constructor copied `authored` before the index was set to 4, so it is assigned again,
    // ahead of the first frame.
    w.arena->config = w.authored;
    w.Frames(3);
    EXPECT_EQ(w.arena->config, w.authored);
    ExpectCarAt(w.arena->cars.player, 0, w.authored.playerCarConfig, w);
    ASSERT_EQ(w.arena->cars.enemies.size(), 1u);
    // Started directly instead of waiting for the countdown to run out; this is the call that
    // reports the level index.
    w.physics.game->StartGame();
    EXPECT_EQ(started, std::vector<int>{4});
}

// DefaultConfigFor is static and takes the catalogue as an argument, so no arena is built. Map 3
// has two levels and yields the earlier one, "Maze 1"; map 4 has none and falls back to the first
// level of the whole catalogue, "Yard 1". An empty catalogue gives a default configuration.
TEST(ArenaInitializer, AnArenasOwnBattleIsTheCataloguesFirstLevelOnItsMap) {
    LevelDatabaseSO levels;
    for (auto [map, name] : {std::pair{2, "Yard 1"}, std::pair{3, "Maze 1"}, std::pair{3, "Maze 2"}}) {
        LevelData level;
        level.mapBuildIndex = map;
        level.levelName = name;
        levels.levelData.push_back(level);
    }
    const struct {
        int map;
        const char* level;
    } cases[] = {{3, "Maze 1"}, {2, "Yard 1"}, {4, "Yard 1"}};
    for (const auto& c : cases) EXPECT_EQ(ArenaInitializer::DefaultConfigFor(c.map, levels).levelData.levelName, c.level) << c.map;
    EXPECT_EQ(ArenaInitializer::DefaultConfigFor(2, LevelDatabaseSO{}), ArenaConfig{}) << "an empty catalogue";
}

// Handoff carries index 7, which has to travel through the file and the set-up to the report made
// when the battle is won.
TEST(ArenaInitializer, TheHandedOverLevelIndexReachesTheLevelProgressReports) {
    ArenaWorld w(2);
    std::vector<int> passed;
    GameManager::reporting.levelPassed = [&](int index) { passed.push_back(index); };
    ASSERT_TRUE(ArenaInitializer::SerializeArenaConfig(ArenaWorld::Handoff(1)));
    w.Frames(3);
    w.physics.game->StartGame();
    w.physics.game->EndGame(true);
    EXPECT_EQ(passed, std::vector<int>{7});
}

// A negative index does not count as a bad hand-off: the level name shows that the handed-over
// battle was kept, and only the reported number is raised from -4 to 0.
TEST(ArenaInitializer, AHandedOverLevelIndexBelowZeroIsReportedAsZeroAndTheBattlePlays) {
    ArenaWorld w(2);
    std::vector<int> passed;
    GameManager::reporting.levelPassed = [&](int index) { passed.push_back(index); };
    ArenaConfig handoff = ArenaWorld::Handoff(1);
    handoff.cumulativeLevelIndex = -4;
    ASSERT_TRUE(ArenaInitializer::SerializeArenaConfig(handoff));
    w.Frames(3);
    EXPECT_EQ(w.arena->config.levelData.levelName, "Handed over");
    w.physics.game->StartGame();
    w.physics.game->EndGame(true);
    EXPECT_EQ(passed, std::vector<int>{0});
}

// Compares raw bytes, so a renamed or reordered field, or a number written differently (0.3 or
// 150.0), fails here. Only the start and the end of the text are compared; the part between
// mapBuildIndex and opponents is left open.
TEST(ArenaInitializer, TheHandOffIsSavedInItsExactShape) {
    ArenaWorld w(1);
    ASSERT_TRUE(ArenaInitializer::SerializeArenaConfig(ArenaWorld::Handoff(1)));
    const std::string bytes = test::ReadBytes(w.SaveFile());
    EXPECT_TRUE(bytes.starts_with(R"({"config":{"cumulativeLevelIndex":7,"playerCarConfig":{"chassisType":0,)"
                                  R"("bumperType":0,"tireType":0,"turretType":0,"turretDamage":0.0,"health":150.0,)"
                                  R"("armor":0.3,"speed":800.0,"handling":40.0},"levelData":{"mapBuildIndex":3,)"))
        << bytes;
    // Opponent 0 of Handoff has the base figures: 60 + 10 * 0 = 60 health, no armor, speed 500 and
    // handling 25.
    EXPECT_TRUE(bytes.ends_with(R"("opponents":[{"aiBrainIndex":0,"carConfig":{"chassisType":0,"bumperType":0,)"
                                R"("tireType":0,"turretType":0,"turretDamage":0.0,"health":60.0,"armor":0.0,)"
                                R"("speed":500.0,"handling":25.0}}]}}})"))
        << bytes;
}

TEST(ArenaInitializer, ABadHandOffPlaysTheArenasOwnBattleWithOneWarningAndKeepsTheFile) {
    // Starts from a valid hand-off with two opponents and changes one place in its "config"
    // object, so the warning can only come from that change.
    const auto edited = [](const std::function<void(OrderedJson&)>& edit) {
        ArenaConfigData data;
        data.config = ArenaWorld::Handoff(2);
        OrderedJson json = JsonRecord::ToJson(data);
        edit(json["config"]);
        return JsonRecord::Dump(json);
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* warning;  // part of the one line
        bool setAside;        // the saver moves a file it cannot read out of the way
    };
    // The first two texts fail while being read, so the file is moved aside. The others can be
    // read and fail a later check of their values, so the file stays where it is. A null health
    // belongs to the second kind: it is read as a number that is not finite. In a payout x is the
    // lower limit and y the upper, which makes (80, 60) invalid.
    const Case cases[] = {
        {"not JSON", R"({"config":{"cumulativeLevelIndex":)", "is damaged", true},
         {"a member of the wrong type", R"({"config":{"cumulativeLevelIndex":"seven"}})", "is damaged", true},
        {"a chassis outside the enumeration", edited([](OrderedJson& c) { c["playerCarConfig"]["chassisType"] = 99; }),
         "field 'playerCarConfig.chassisType' is not a chassis", false},
        {"a turret outside the enumeration",
         edited([](OrderedJson& c) { c["levelData"]["opponents"][0]["carConfig"]["turretType"] = -1; }),
         "field 'levelData.opponents[0].carConfig.turretType' is not a turret", false},
        {"a brain outside the database", edited([](OrderedJson& c) { c["levelData"]["opponents"][1]["aiBrainIndex"] = 7; }),
         "field 'levelData.opponents[1].aiBrainIndex' is 7, outside the 3 brains", false},
        {"a map outside the catalogue", edited([](OrderedJson& c) { c["levelData"]["mapBuildIndex"] = 9; }),
         "field 'levelData.mapBuildIndex' is 9", false},
        {"a health that is not a number", edited([](OrderedJson& c) { c["playerCarConfig"]["health"] = nullptr; }),
         "field 'playerCarConfig' has a number that is not finite", false},
        {"a payout turned upside down",
         edited([](OrderedJson& c) { c["levelData"]["winPayout"]["limits"] = {{"x", 80}, {"y", 60}}; }),
         "field 'levelData.winPayout.limits' is (80, 60)", false},
        {"a meteor wave delay below 0",
         edited([](OrderedJson& c) { c["levelData"]["meteorConfig"]["spawnDelayRandomization"] = {{"x", -1.0}, {"y", 2.0}}; }),
         "field 'levelData.meteorConfig.spawnDelayRandomization' is below 0", false},
        {"a meteor count below 0",
         edited([](OrderedJson& c) { c["levelData"]["meteorConfig"]["countRandomization"] = {{"x", -3}, {"y", 1}}; }),
         "field 'levelData.meteorConfig.countRandomization' is below 0", false},
        {"a meteor aim chance above 1", edited([](OrderedJson& c) { c["levelData"]["meteorConfig"]["playerAimChance"] = 1.5; }),
         "field 'levelData.meteorConfig.playerAimChance' is outside [0, 1]", false},
        {"a negative payout", edited([](OrderedJson& c) { c["levelData"]["losePayout"]["limits"] = {{"x", -50}, {"y", 0}}; }),
         "field 'levelData.losePayout.limits' is (-50, 0)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world per case gives it an empty folder and an arena that has not played yet.
        ArenaWorld w(3);
        test::WriteBytes(w.SaveFile(), c.bytes);
        // Warnings logged while the world was being built are subtracted, so only those from the
        // three frames count.
        const std::size_t warningsBefore = w.log.Count(LogType::Warning);
        w.Frames(3);
        const std::vector<std::string> warnings = w.log.Lines(LogType::Warning);
        // Also guards the calls to back() below, which need at least one line. A failure here ends
        // the whole test, including the cases still to come.
        ASSERT_EQ(warnings.size() - warningsBefore, 1u);
        EXPECT_NE(warnings.back().find("arenaConfig.zemba"), std::string::npos) << warnings.back();
        EXPECT_NE(warnings.back().find(c.warning), std::string::npos) << warnings.back();
        EXPECT_EQ(w.arena->config, w.authored);
        // The edited hand-offs have two opponents and the arena's own battle has one, so this
        // count tells them apart.
        EXPECT_EQ(w.arena->cars.enemies.size(), 1u) << "the arena's battle is played";
        EXPECT_EQ(test::ReadBytes(w.SaveFile(c.setAside ? ".corrupt" : "")), c.bytes) << "the player's file is kept";
    }
}

}  // namespace
}  // namespace zemba
