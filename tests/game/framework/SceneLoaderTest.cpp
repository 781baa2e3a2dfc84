// The entry scene, the loading screen and the starter: how the game moves between scenes and starts.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEventSystem.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/framework/GameManager.h"
#include "game/framework/GameStarter.h"
#include "game/framework/SceneLoader.h"
#include "game/scenes/EntryScene.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

std::size_t WarningsSaying(const std::string& text) {
    std::size_t n = 0;
    for (const auto& e : Debug::Entries())
        if (e.type == LogType::Warning && e.text == text) ++n;
    return n;
}

class SceneLoaderTest : public ::testing::Test {
protected:
    SceneLoaderTest() {
        // Drops entries from earlier tests, so warning counts start at zero.
        Debug::Clear();
        // Has to come before a scene runs, because the entry scene stores a preference.
        PreferenceStore::UseFolder(folder.path);
        SceneManager::Register(0, "EntryScene", BuildEntryScene);
        SceneManager::Register(1, "Garage", [] { GameObject::Create("GarageThing"); });
        SceneManager::Register(2, "Arena", [] { GameObject::Create("ArenaThing"); });
    }
    // Back to the run's own folder: this test's folder is about to be removed.
    ~SceneLoaderTest() override { PreferenceStore::UseFolder({}); }
    int RunUntilScene(int index, int maxFrames) {
        // Runs a frame before checking, so the result is the 1-based count of frames used, and 1
        // if the scene was already active. A result of -1 means it never came up, which the
        // callers' "greater than" checks reject.
        for (int f = 1; f <= maxFrames; ++f) {
            world.Frame(1.0 / 60);
            if (SceneManager::GetActiveScene().buildIndex == index) return f;
        }
        return -1;
    }
    // Both members exist before the constructor body uses them. On teardown the destructor body
    // runs first, then the world goes, then the folder.
    test::TempFolder folder;
    World world;
};

TEST_F(SceneLoaderTest, EntrySceneStoresTheNextIndexAndLoadsTheGarageThroughTheLoadingScreen) {
    world.LoadFirstScene(0);
    SceneLoader* loader = SceneLoader::instance();
    ASSERT_NE(loader, nullptr);
    CanvasGroup* panel = loader->visibility()->group();
    EXPECT_EQ(panel->alpha(), 0.0f);  // hidden until a load starts
    // The two waits add up to 0.5 s, about 30 frames at 60 per second. The bound of 10 only proves
    // that the load was not immediate, and 120 frames leave ample room.
    EXPECT_GT(RunUntilScene(1, 120), 10);  // 0.25 s wait, then the loading screen's own 0.25 s
    EXPECT_EQ(Prefs::GetInt("n_initialLevel", -1), 1);
    EXPECT_GT(panel->alpha(), 0.5f);  // the panel is up over the new scene...
    // One second of frames, enough for the fade to finish.
    world.RunFrames(60, 1.0 / 60);
    EXPECT_EQ(panel->alpha(), 0.0f);  // ...and fades out
    EXPECT_FLOAT_EQ(loader->progressFill->fillAmount(), 1.0f);
    EXPECT_NE(GameObject::Find("GarageThing"), nullptr);
    EXPECT_EQ(SceneLoader::instance(), loader);  // kept alive
    EXPECT_FALSE(Component::IsRoutineRunning(loader->activeLoadOperation));
}

TEST_F(SceneLoaderTest, ASecondLoadingScreenLoadIsDroppedWithAWarning) {
    Debug::SetEchoToStderr(false);
    world.LoadFirstScene(0);
    RunUntilScene(1, 120);
    // Lets the entry scene's own load finish completely; otherwise it would be the active
    // operation and the first request below would be dropped.
    world.RunFrames(60, 1.0 / 60);
    SceneLoader::LoadScene(2, false);
    // Issued before a frame has run, so the load to scene 2 is still pending.
    SceneLoader::LoadScene(1, false);
    Debug::SetEchoToStderr(true);
    EXPECT_EQ(WarningsSaying("There is an active load operation. Ignoring."), 1u);
    EXPECT_GT(RunUntilScene(2, 120), 0);
    // Another second of frames shows that the dropped request was not merely queued for later.
    world.RunFrames(60, 1.0 / 60);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 2);
}

TEST_F(SceneLoaderTest, ADirectLoadDuringALoadingScreenLoadWinsAndTakesTheLoadingScreenDown) {
    world.LoadFirstScene(0);
    RunUntilScene(1, 120);
    world.RunFrames(60, 1.0 / 60);
    SceneLoader* loader = SceneLoader::instance();
    loader->loadingPriority = ThreadPriority::High;
    const ThreadPriority normal = SceneManager::backgroundLoadingPriority();
    // Without a difference between the two priorities, the check at the end that the old one is
    // restored would prove nothing.
    ASSERT_NE(normal, ThreadPriority::High);
    SceneLoader::LoadScene(2, false);  // the battle button
    ASSERT_GT(RunUntilScene(2, 120), 0);
    world.RunFrames(60, 1.0 / 60);

    // Retry, then home within the loading screen's first 0.25 s wait: home is the later request.
    SceneLoader::LoadScene(2, false);
    world.Frame(1.0 / 60);
    // The raised priority shows that the loading-screen load is under way when the direct load
    // interrupts it.
    EXPECT_EQ(SceneManager::backgroundLoadingPriority(), ThreadPriority::High);
    // Passing true asks for a direct load, which replaces the scene within the next frame.
    SceneLoader::LoadScene(1, true);
    world.Frame(1.0 / 60);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
    // Two seconds is well past both waits, so an Arena load that had survived would have taken
    // over by now.
    world.RunFrames(120, 1.0 / 60);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
    EXPECT_NE(GameObject::Find("GarageThing"), nullptr);
    EXPECT_FALSE(Component::IsRoutineRunning(loader->activeLoadOperation));
    EXPECT_EQ(loader->visibility()->group()->alpha(), 0.0f) << "the loading screen is down";
    // Interrupting a load must also undo its priority change, not just hide the panel.
    EXPECT_EQ(SceneManager::backgroundLoadingPriority(), normal);

    // The loader is idle again: the next loading-screen load goes ahead.
    SceneLoader::LoadScene(2, false);
    EXPECT_GT(RunUntilScene(2, 120), 0);
}

TEST_F(SceneLoaderTest, WithoutALoaderScenesLoadDirectly) {
    // Starts past the entry scene, so no loader exists, and the request below for a loading screen
    // has to fall back to a direct load.
    world.LoadFirstScene(2);
    SceneLoader::LoadScene(1, false);
    world.Frame(1.0 / 60);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
}

TEST(GameStarterTest, AutoStartStartsTwoFramesAfterPlayStartsAndIgnoresTaps) {
    World world;
    GameManager* gm = GameObject::Create("GM")->AddComponent<GameManager>();
    GameStarter* starter = GameObject::Create("Starter")->AddComponent<GameStarter>();
    starter->autoStart = true;
    world.Frame(0.02);  // play starts: Start runs here
    // With autoStart set a tap must not start the level early; the start comes only in the second
    // frame after this one.
    starter->OnPointerDown({});
    EXPECT_FALSE(gm->isLevelActive);
    world.Frame(0.02);
    EXPECT_FALSE(gm->isLevelActive);
    world.Frame(0.02);
    EXPECT_TRUE(gm->isLevelActive);
}

TEST(GameStarterTest, ATapOnItsElementStartsTheLevelOnce) {
    World world;
    GameManager* gm = GameObject::Create("GM")->AddComponent<GameManager>();
    int starts = 0;
    gm->LevelStartedEvent.Add([&] { ++starts; });
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    RectTransform::Require(*canvas);
    GameObject* surface = GameObject::Create("TapSurface", &canvas->transform());
    RectTransform& r = RectTransform::Require(*surface);
    // Anchors at opposite corners with no size delta stretch the surface over the whole canvas, so
    // both tap positions below land on it.
    r.SetAnchors({0, 0}, {1, 1});
    r.SetSizeDelta({0, 0});
    surface->AddComponent<Image>();
    surface->AddComponent<GameStarter>();
    UiEventSystem* events = GameObject::Create("EventSystem")->AddComponent<UiEventSystem>();
    // One frame lets the new components start before a tap arrives.
    world.Frame(0.02);
    events->PointerDown({100, 100});
    EXPECT_EQ(starts, 1);
    // With the level over, a starter still ready for a tap would start it again.
    gm->EndGame(true);
    // Lands on the same surface as the first tap, so a missing start can only mean that the
    // starter is used up.
    events->PointerDown({200, 100});
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(gm->isLevelActive);
}

}  // namespace
}  // namespace zemba
