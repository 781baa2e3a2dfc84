// Scene loading: single mode at the end of the frame, asynchronous progress, kept-alive objects.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace zemba {
namespace {

// Shared by all tests in this file, so the fixture sets it back to zero.
int g_destroyed = 0;
struct Counted : Component {
    void OnDestroy() override { ++g_destroyed; }
};

// Its tick count shows whether a routine goes on running across a scene load.
class Looper : public Component {
public:
    int ticks = 0;
    Routine Tick() {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    }
};

class SceneTest : public ::testing::Test {
protected:
    SceneTest() {
        g_destroyed = 0;
        // Each scene is a function that builds its objects when the scene is loaded; registering
        // creates nothing. Both scenes contain a Counted, so destroyed objects can be told from
        // newly built ones.
        SceneManager::Register(0, "EntryScene", [] { GameObject::Create("EntryThing")->AddComponent<Counted>(); });
        SceneManager::Register(1, "Garage", [] {
            GameObject::Create("GarageRoot");
            GameObject::Create("GarageOther")->AddComponent<Counted>();
        });
    }
    World world;
};

TEST_F(SceneTest, LoadReplacesEverythingButKeptAliveObjectsAtTheEndOfTheFrame) {
    SceneManager::LoadScene(0);
    world.Frame(0.02);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 0);
    GameObject* kept = GameObject::Create("Loader");
    Looper* looper = kept->AddComponent<Looper>();
    // The child is never marked itself; it outlives the load because its parent is kept.
    GameObject::Create("KeptChild", &kept->transform());
    DontDestroyOnLoad(kept);
    looper->StartRoutine(looper->Tick());
    // Taken before the load, as a later Find could not tell a destroyed object from one that never
    // existed.
    Ref<GameObject> entryThing(GameObject::Find("EntryThing"));
    ASSERT_TRUE(entryThing);

    SceneManager::LoadScene(1);
    EXPECT_TRUE(entryThing);  // not before the end of the frame
    world.Frame(0.02);
    EXPECT_FALSE(entryThing);
    // One from the entry scene; the Counted built by the Garage scene is still alive.
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Garage");
    EXPECT_NE(GameObject::Find("Loader"), nullptr);
    EXPECT_NE(GameObject::Find("KeptChild"), nullptr);
    EXPECT_NE(GameObject::Find("GarageRoot"), nullptr);
    int before = looper->ticks;
    world.Frame(0.02);
    EXPECT_EQ(looper->ticks, before + 1);  // its routine survived the load
    // One record for each completed load, oldest first.
    ASSERT_EQ(world.sceneHistory().size(), 2u);
    EXPECT_EQ(world.sceneHistory()[1].name, "Garage");
}

TEST_F(SceneTest, AsyncLoadReportsProgressThenActivates) {
    SceneManager::LoadScene(0);
    world.Frame(0.02);
    auto op = SceneManager::LoadSceneAsync(1);
    std::vector<float> progress;
    int frames = 0;
    // The limit of 20 frames turns a load that never finishes into a failed check instead of an
    // endless loop.
    while (!op->isDone() && frames < 20) {
        world.Frame(0.02);
        progress.push_back(op->progress());
        ++frames;
    }
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // More than one reading, the first below 1, shows that the load was spread over frames and
    // that progress never went backwards.
    EXPECT_GT(progress.size(), 1u);
    EXPECT_LT(progress.front(), 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
}

TEST_F(SceneTest, UnknownSceneIsRefusedWithAnError) {
    SceneManager::LoadScene(0);
    world.Frame(0.02);
    Debug::SetEchoToStderr(false);
    // A baseline, since the log may already hold errors; each of the two refused loads must add
    // exactly one.
    std::size_t errors = Debug::Count(LogType::Error);
    SceneManager::LoadScene(9);
    auto op = SceneManager::LoadSceneAsync(-1);
    world.Frame(0.02);
    Debug::SetEchoToStderr(true);
    EXPECT_EQ(Debug::Count(LogType::Error), errors + 2);
    // A refused load still returns an operation, already done, so a loop waiting on it ends.
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 0);
}

TEST_F(SceneTest, DirectLoadSupersedesAnAsyncLoadInFlight) {
    SceneManager::LoadScene(0);
    world.Frame(0.02);
    // Asks for scene 0 again while the direct load asks for 1, so the index after five more frames
    // shows whether the dropped load came back.
    auto op = SceneManager::LoadSceneAsync(0);
    SceneManager::LoadScene(1);
    world.Frame(0.02);
    EXPECT_TRUE(op->isDone());  // whoever waits on it is released
    world.RunFrames(5, 0.02);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
}

}  // namespace
}  // namespace zemba
