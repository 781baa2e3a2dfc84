// A warm sandbox frame takes no heap memory, headless as the game runs without a window: the cars
// driving under the scripted finger, the camera, the joystick, the particles and the trail, the state
// hash folded (and kept) every step, the frame's fingers recorded; and the
// frame's own bookkeeping when it has work: a component waiting to start, a delayed call by name,
// trees destroyed at the end of the frame, look-ups among children. Counted by
// support/CountingAllocator, so this is a binary of its own.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "app/BuildVersion.h"
#include "app/GameScenes.h"
#include "app/Replay.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/storage/PersistentFolder.h"
#include "game/sim/StateHash.h"
#include "support/CountingAllocator.h"

namespace zemba {
namespace {

constexpr double DT = 1.0 / 60.0;
constexpr int FRAMES = 120;

class Idle : public Component {
public:
    bool begun = false;
    void Start() override { begun = true; }
};

// Calls itself by a name too long to fit in a string's own storage, every frame, and looks for a
// component among its children.
class Busy : public Component {
public:
    static constexpr const char* METHOD = "CountTheTicksOfTheFrame";
    int ticks = 0;
    void Awake() override { RegisterInvokable(METHOD, [this] { ++ticks; }); }
    void Update() override {
        Invoke(METHOD, 0.0f);
        if (!GetComponentInChildren<Idle>(true)) ticks = -1000;
    }
};

class SandboxAllocation : public ::testing::Test {
protected:
    SandboxAllocation() {
        world.AddSystem(&input);
        GameSetup setup;
        setup.seed = 1;
        setup.dataDir = PersistentFolder::DataDir().string();  // the run's own folder, never the player's
        std::string error;
        const int index = SetUpGame(setup, "sandbox-demo", error);
        EXPECT_GE(index, 0) << error;
        StateHash::Install().KeepEvery(1, 4 * FRAMES);
        EXPECT_TRUE(recording.Open((PersistentFolder::DataDir() / "sandbox.zrp").string(), {BuildVersion()}, error)) << error;
        world.LoadFirstScene(index);
    }
    ~SandboxAllocation() override { ShutDownGame(); }

    void Frame() {
        world.Frame(DT);
        recording.WriteFrame(DT, input.AppliedEvents());
    }
    // Each of `frames` frames by itself; -1 when none took a block, else the first that did.
    int FirstAllocatingFrame(int frames, std::uint64_t& blocks) {
        for (int i = 0; i < frames; ++i) {
            blocks = CountingAllocator::During([&] { Frame(); });
            if (blocks) return i;
        }
        return -1;
    }

    World world;
    InputSystem input;
    ReplayWriter recording;
};

TEST_F(SandboxAllocation, AWarmFrameAllocatesNothing) {
    for (int i = 0; i < FRAMES; ++i) Frame();  // the drag is on; pools, buffers and meshes have filled
    std::uint64_t blocks = 0;
    const int frame = FirstAllocatingFrame(FRAMES, blocks);
    EXPECT_EQ(frame, -1) << "frame " << frame << " took " << blocks << " blocks";
}

TEST_F(SandboxAllocation, NorDoesTheFramesOwnBookkeepingWhenItHasWork) {
    constexpr int CRATES = 6;
    std::vector<GameObject*> crates;
    auto makeCrates = [&] {
        for (int i = 0; i < CRATES; ++i) {
            GameObject* crate = GameObject::Create("Test Crate");
            GameObject::Create("Lid", &crate->transform())->AddComponent<Idle>();
            crates.push_back(crate);
        }
    };
    GameObject* off = GameObject::Create("Switched off");
    off->SetActive(false);
    Idle* waiting = off->AddComponent<Idle>();
    GameObject* busy = GameObject::Create("Busy");
    GameObject::Create("Child", &busy->transform())->AddComponent<Idle>();
    Busy* calls = busy->AddComponent<Busy>();
    // Warm: the drag is on, and one round of destruction has sized what it needs.
    makeCrates();
    world.RunFrames(FRAMES, DT);
    for (GameObject* crate : crates) Object::Destroy(crate);
    crates.clear();
    world.Frame(DT);
    makeCrates();
    world.Frame(DT);

    std::uint64_t blocks = 0;
    int frame = -1;
    const int ticksBefore = calls->ticks;
    const std::uint64_t total = CountingAllocator::During([&] {
        for (int i = 0; i < CRATES && frame < 0; ++i) {
            Object::Destroy(crates[static_cast<std::size_t>(i)]);
            frame = FirstAllocatingFrame(3, blocks);
        }
    });
    EXPECT_EQ(frame, -1) << "frame " << frame << " took " << blocks << " blocks";
    EXPECT_EQ(total, 0u);
    // The work was really done.
    EXPECT_EQ(calls->ticks, ticksBefore + 3 * CRATES);
    EXPECT_FALSE(waiting->begun);
    std::size_t crateCount = 0;
    world.ForEachObject([&](GameObject* o) { crateCount += o->name() == "Test Crate" ? 1 : 0; });
    EXPECT_EQ(crateCount, 0u);
}

}  // namespace
}  // namespace zemba
