// Level lifecycle and singleton slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/framework/GameManager.h"

namespace zemba {
namespace {

// Events and reporting hooks write to the same log, so one comparison checks both which calls were
// made and their order across the two channels.
class GameManagerTest : public ::testing::Test {
protected:
    GameManagerTest() {
        gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
        gm->LevelStartedEvent.Add([this] { log.push_back("started"); });
        gm->LevelEndedEvent.Add([this] { log.push_back("ended"); });
        gm->LevelSuccessEvent.Add([this] { log.push_back("success"); });
        gm->LevelFailedEvent.Add([this] { log.push_back("failed"); });
        GameManager::reporting = {};
        // The hook reads levelIndex when it is called, so a test can clear it after construction
        // and the next StartGame sees no index.
        GameManager::reporting.cumulativeLevelIndex = [this]() -> std::optional<int> { return levelIndex; };
        GameManager::reporting.levelStarted = [this](int i) { log.push_back("report-start " + std::to_string(i)); };
        GameManager::reporting.levelPassed = [this](int i) { log.push_back("report-pass " + std::to_string(i)); };
        GameManager::reporting.levelFailed = [this](int i) { log.push_back("report-fail " + std::to_string(i)); };
    }
    // The hooks are static and capture this fixture, so they are cleared here; left in place, they
    // would point at a destroyed object when a later test starts a level.
    ~GameManagerTest() override { GameManager::reporting = {}; }
    // Members are initialised before the constructor body runs, so the world already exists when
    // the body creates its first object.
    World world;
    GameManager* gm = nullptr;
    std::optional<int> levelIndex = 4;
    std::vector<std::string> log;
};

using Calls = std::vector<std::string>;

TEST_F(GameManagerTest, EndRaisesEndedThenOutcomeThenReports) {
    gm->StartGame();
    gm->EndGame(true);
    EXPECT_EQ(log, (Calls{"started", "report-start 4", "ended", "success", "report-pass 4"}));
    EXPECT_FALSE(gm->isLevelActive);
    EXPECT_TRUE(gm->isLevelSuccessful);
}

// The active flag guards both calls. An early end changes nothing, a second start raises no event,
// and the late EndGame(false) cannot turn the recorded success into a failure.
TEST_F(GameManagerTest, RepeatedOrOutOfOrderCallsDoNothing) {
    gm->EndGame(true);  // before start
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(gm->isLevelSuccessful);
    gm->StartGame();
    gm->StartGame();
    gm->EndGame(true);
    gm->EndGame(false);
    EXPECT_EQ(log, (Calls{"started", "report-start 4", "ended", "success", "report-pass 4"}));
    EXPECT_TRUE(gm->isLevelSuccessful);
}

// An empty level index silences the start and fail reports, while the level events are still
// raised.
TEST_F(GameManagerTest, WithoutAnArenaTheLevelRunsButNothingIsReported) {
    levelIndex.reset();
    gm->StartGame();
    gm->EndGame(false);
    EXPECT_EQ(log, (Calls{"started", "ended", "failed"}));
}

TEST(MonoSingletonTest, SecondCopyDestroysItsObjectAndTheFirstKeepsTheSlot) {
    World world;
    GameManager* first = GameObject::Create("First")->AddComponent<GameManager>();
    // The Ref reads as empty once its object is destroyed, which lets the test ask about the
    // object after the frame without touching a dead pointer.
    Ref<GameObject> second(GameObject::Create("Second"));
    GameManager* copy = second->AddComponent<GameManager>();
    EXPECT_EQ(GameManager::instance(), first);
    EXPECT_TRUE(copy->IsStray());
    EXPECT_FALSE(first->IsStray());
    // The copy is marked stray at once, but its object is removed only when a frame runs. After
    // this line, copy must not be used.
    world.Frame(0.02);
    EXPECT_FALSE(second);
    EXPECT_EQ(GameManager::instance(), first);
}

// The old scene's manager has to release the slot before the new one claims it. Otherwise GM B
// would count as a duplicate, log a warning and destroy itself, leaving no instance.
TEST(MonoSingletonTest, ASlotWhoseManagerWentWithItsSceneIsTakenByTheNextOne) {
    World world;
    Debug::SetEchoToStderr(false);
    // Warnings are compared with this starting count, so any logged earlier do not matter.
    std::size_t warnings = Debug::Count(LogType::Warning);
    SceneManager::Register(0, "A", [] { GameObject::Create("GM A")->AddComponent<GameManager>(); });
    SceneManager::Register(1, "B", [] { GameObject::Create("GM B")->AddComponent<GameManager>(); });
    world.LoadFirstScene(0);
    EXPECT_EQ(GameManager::instance()->gameObject().name(), "GM A");
    SceneManager::LoadScene(1);
    world.Frame(0.02);
    ASSERT_TRUE(GameManager::HasInstance());
    EXPECT_EQ(GameManager::instance()->gameObject().name(), "GM B");
    EXPECT_EQ(Debug::Count(LogType::Warning), warnings);  // no duplicate warning anywhere
    Debug::SetEchoToStderr(true);
}

// The slot is static and outlives the world whose manager filled it. It must read as empty once
// that world ends, or the first manager of the next world would be taken for a duplicate.
TEST(MonoSingletonTest, SlotFromAnEndedWorldReadsEmpty) {
    {
        World first;
        GameObject::Create("GM")->AddComponent<GameManager>();
        EXPECT_TRUE(GameManager::HasInstance());
    }
    World second;
    for (int i = 0; i < 8; ++i) GameObject::Create("Filler")->AddComponent<GameManager>();
    // The first filler took the slot; the old world's manager never comes back.
    EXPECT_EQ(GameManager::instance()->gameObject().name(), "Filler");
}

}  // namespace
}  // namespace zemba
