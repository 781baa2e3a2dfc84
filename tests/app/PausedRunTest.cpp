// A run that loses the focus mid-way, as the game starts it: the scripted sandbox carving parked cars
// and steering the player's car, paused three times (during the taps, during the drag and after it)
// for frames of any length, ends bit for bit where the same run that never paused ends, after the
// same number of simulated steps; and what was written just before each pause is on disk before it
// ends. The battle version of this (one state hash) drives the same API: World::SetPaused with
// PauseSource::Scripted between frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <glm/geometric.hpp>

#include "app/GameScenes.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/storage/PersistentFolder.h"
#include "engine/storage/PreferenceStore.h"
#include "game/devscenes/SandboxScene.h"
#include "game/voxel/VoxelStructure.h"

namespace zemba {
namespace {

constexpr double FRAME = 1.0 / 60.0;  // leaves remainders in the fixed-step accumulator
constexpr int FRAMES = 150;

struct Pause {
    int atFrame;
    int frames;
    double frameSeconds;
};

struct Outcome {
    std::vector<float> bodies;  // position, rotation, velocity, angular velocity of every rigid body
    float fastest = 0.0f;       // m/s
    std::vector<int> alive;     // voxels left in each body
    int carves = 0;
    std::uint64_t frames = 0;
    double simulated = 0.0;
};

int Alive(const VoxelStructure& s) {
    int n = 0;
    for (int i = 0; i < s.VoxelCount(); ++i) n += s.n_States[i] ? 1 : 0;
    return n;
}

std::int32_t OnDisk(const char* key) {
    return PreferenceStore(PersistentFolder::Path() / PreferenceStore::FILE_NAME).GetInt(key, -1);
}

Outcome Play(const std::vector<Pause>& pauses) {
    World world;
    InputSystem input;
    world.AddSystem(&input);
    GameSetup setup;
    setup.seed = 3;
    setup.dataDir = PersistentFolder::DataDir().string();  // the run's own folder, never the player's
    std::string error;
    const int index = SetUpGame(setup, "sandbox-carved", error);
    EXPECT_GE(index, 0) << error;
    const int carvesBefore = SandboxHitter::totalHits;
    world.LoadFirstScene(index);
    std::size_t next = 0;
    for (int frame = 0; frame < FRAMES; ++frame) {
        if (next < pauses.size() && pauses[next].atFrame == frame) {
            Prefs::SetInt("kx_pausedRunMark", frame);  // pending: nobody saved it
            world.SetPaused(PauseSource::Scripted, true);
            EXPECT_EQ(OnDisk("kx_pausedRunMark"), frame) << "on disk as the pause begins";
            world.RunFrames(pauses[next].frames, pauses[next].frameSeconds);
            world.SetPaused(PauseSource::Scripted, false);
            ++next;
        }
        world.Frame(FRAME);
    }
    Outcome out;
    for (const Rigidbody* rb : GameObject::FindObjectsOfType<Rigidbody>()) {
        const glm::vec3 p = rb->position(), v = rb->velocity(), w = rb->angularVelocity();
        const glm::quat q = rb->transform().rotation();
        out.bodies.insert(out.bodies.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z, w.x, w.y, w.z});
        out.fastest = std::max(out.fastest, glm::length(v));
    }
    for (const VoxelStructure* s : GameObject::FindObjectsOfType<VoxelStructure>()) out.alive.push_back(Alive(*s));
    out.carves = SandboxHitter::totalHits - carvesBefore;
    out.frames = world.clock.frameCount;
    out.simulated = world.clock.time;
    Prefs::DeleteKey("kx_pausedRunMark");
    ShutDownGame();
    world.RemoveSystem(&input);
    return out;
}

TEST(PausedRun, AScriptedSandboxPausedThreeTimesEndsBitForBitWhereItWouldHave) {
    const Outcome never = Play({});
    const Outcome paused = Play({{9, 25, 0.05}, {33, 7, 0.5}, {90, 40, 1.0 / 60.0}});
    ASSERT_EQ(paused.bodies.size(), never.bodies.size());
    EXPECT_EQ(std::memcmp(paused.bodies.data(), never.bodies.data(), never.bodies.size() * sizeof(float)), 0);
    EXPECT_EQ(paused.alive, never.alive);
    EXPECT_EQ(paused.carves, never.carves);
    EXPECT_EQ(paused.frames, never.frames) << "paused frames are not the game's";
    EXPECT_EQ(paused.simulated, never.simulated);
    // Not a trivial run: the parked cars were carved, the player's car is on its way.
    EXPECT_EQ(never.carves, 10);
    EXPECT_GT(never.fastest, 3.0f);
}

}  // namespace
}  // namespace zemba
