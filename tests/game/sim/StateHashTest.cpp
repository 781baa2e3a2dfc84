// The run's state hash: one run twice gives one hash; a change to any folded quantity (a body's pose
// by one ulp, a car's hit points, one voxel flag) changes it from the step it happens in; objects made
// later are folded too; a carve still in flight is folded as it will land.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/jobs/Jobs.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/sim/StateHash.h"
#include "game/vehicle/VehicleUnit.h"
#include "tests/game/voxel/VoxelTestBodies.h"

namespace zemba {
namespace {

constexpr double STEP = 0.02;  // one fixed step a frame

// A falling box, a car's hit points and a row of voxels with their manipulator.
struct Scene {
    World world;
    StateHash& hash = StateHash::Install();
    Rigidbody* body = nullptr;
    VehicleUnit* unit = nullptr;
    test::Body voxels;

    Scene() {
        GameObject* box = GameObject::Create("Box");
        box->transform().SetPosition({0.0f, 5.0f, 0.0f});
        box->AddComponent<BoxCollider>();
        body = box->AddComponent<Rigidbody>();
        unit = GameObject::Create("Car")->AddComponent<VehicleUnit>();
        unit->Initialize(100.0f);
        test::BodySettings settings;
        settings.withBuilder = false;
        settings.withColliders = false;
        voxels = test::MakeBody({test::MakeCloud(test::Row(24))}, settings);
    }
    void Run(int frames) { world.RunFrames(frames, STEP); }
};

struct Change {
    const char* name;
    std::function<void(Scene&)> apply;
    bool changesHash;
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class StateHashChange : public testing::TestWithParam<Change> {};

// One frame after the change: a pose changed between frames reaches the hash in the very next step,
// so the fold comes after the physics step.
TEST_P(StateHashChange, ShowsInTheNextStep) {
    std::uint64_t untouched = 0;
    {
        Scene scene;
        scene.Run(6);
        untouched = scene.hash.value();
    }
    Scene scene;
    scene.Run(5);
    GetParam().apply(scene);
    scene.Run(1);
    EXPECT_EQ(scene.hash.steps(), 6u);
    if (GetParam().changesHash) EXPECT_NE(scene.hash.value(), untouched);
    else EXPECT_EQ(scene.hash.value(), untouched);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StateHashChange,
    testing::Values(
        Change{"Nothing", [](Scene&) {}, false},
        Change{"BodyPositionByOneUlp",
               [](Scene& s) {
                   Transform& pose = s.body->transform();
                   glm::vec3 p = pose.position();
                   p.x = std::nextafter(p.x, std::numeric_limits<float>::infinity());
                   pose.SetPosition(p);
               },
               true},
        Change{"BodyRotation",
               [](Scene& s) { s.body->transform().SetRotation(Math::AngleAxis(0.001f, Math::WORLD_UP)); }, true},
        Change{"HitPoints", [](Scene& s) { s.unit->currentHP -= 1.0f; }, true},
        Change{"OneVoxelFlag",
               [](Scene& s) {
                   s.voxels.structure->BeginMainThreadWrite();
                   s.voxels.structure->n_States[7] = false;
               },
               true}),
    [](const testing::TestParamInfo<Change>& param) { return std::string(param.param.name); });

TEST(StateHash, FoldsCarsMadeAfterItsFirstStep) {
    const auto run = [](float lateHitPoints) {
        Scene scene;
        scene.Run(3);
        GameObject::Create("Late Car")->AddComponent<VehicleUnit>()->Initialize(lateHitPoints);
        scene.Run(2);
        return scene.hash.value();
    };
    EXPECT_NE(run(50.0f), run(40.0f));
}

TEST(StateHash, KeepsItsValueEveryNSteps) {
    Scene scene;
    scene.hash.KeepEvery(3, 4);
    scene.Run(9);
    const std::uint64_t atNine = scene.hash.value();
    scene.Run(1);
    const std::span<const StateHash::Sample> kept = scene.hash.samples();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].step, 3u);
    EXPECT_EQ(kept[2].step, 9u);
    EXPECT_EQ(kept[2].hash, atNine);
    EXPECT_EQ(StateHash::ToHex(0xabcull), "0000000000000abc");
}

// A carve scheduled between frames may still be waiting for a worker when the next step folds the
// flags; the fold must see them as the carve leaves them. The only worker is kept busy, so the carve
// cannot have run unless the fold completed it.
struct HoldWorker {
    std::atomic<bool>* started;
    std::atomic<bool>* release;
    void Execute() {
        started->store(true);
        while (!release->load()) std::this_thread::yield();
    }
};

TEST(StateHash, FoldsACarveStillInFlightAsItWillLand) {
    const int workers = Jobs::WorkerCount();
    Jobs::SetWorkerCount(1);
    const auto run = [](bool carve, bool completeFirst) {
        std::atomic<bool> started{false}, release{false};
        JobHandle hold = Jobs::Schedule(HoldWorker{&started, &release});
        while (!started.load()) std::this_thread::yield();
        Scene scene;
        scene.Run(2);
        if (carve) scene.voxels.manipulator->CarveVoxels(scene.voxels.object->transform().TransformPoint({0.0f, 0.5f, 0.0f}), 0.25f);
        if (completeFirst) scene.voxels.structure->CompleteAllJobs();
        scene.world.Frame(STEP);
        release.store(true);
        hold.Complete();
        return scene.hash.value();
    };
    const std::uint64_t inFlight = run(true, false);
    EXPECT_EQ(inFlight, run(true, true));
    EXPECT_NE(inFlight, run(false, false));
    Jobs::SetWorkerCount(workers);
}

}  // namespace
}  // namespace zemba
