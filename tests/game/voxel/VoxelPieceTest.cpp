// The flying pieces: a debris cube's launch and its shrink-and-return schedule, and a repair cube's
// grow-in, pulse and path onto its voxel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/framework/Pooling.h"
#include "game/voxel/DynamicVoxelPiecePoolable.h"
#include "game/voxel/StaticVoxelPiecePoolable.h"
#include "game/voxel/VoxelPieceTemplates.h"

namespace zemba {
namespace {

// The recipes are declared before the World because members are destroyed in reverse order: the
// PoolingManager in that World holds pointers to them, so they must outlive it.
class Pieces : public ::testing::Test {
protected:
    // The count of 2 matters: the reuse test relies on exactly one other debris cube waiting in
    // the pool.
    PoolRecipe debris{"debris", 2, DebrisCubePrefab()};
    PoolRecipe repair{"repair", 8, RepairCubePrefab()};
    World world;
    PoolingManager* pools = nullptr;

    void SetUp() override {
        // The recipes are assigned while this batch is still open; it closes at the end of SetUp.
        CreationBatch batch;
        pools = GameObject::Create("Pools")->AddComponent<PoolingManager>();
        pools->poolRecipes = {&debris, &repair};
    }
    // Frames of dt until the game time reaches `time`.
    void RunTo(float time, double dt = 0.01) {
        while (Time::time() + 1e-4f < time) world.Frame(dt);
    }
};

// ---- debris ----

TEST_F(Pieces, DebrisStaysFullSizeThreeSecondsShrinksInHalfASecondAndReturnsThreeAndAHalfSecondsLater) {
    RunTo(10.0f);
    auto* piece = pools->Request<DynamicVoxelPiecePoolable>(debris);
    ASSERT_NE(piece, nullptr);
    const glm::vec3 full = piece->originalScale;
    EXPECT_EQ(full, glm::vec3(0.139f));
    piece->Eject(glm::vec3(0, 3, 0), glm::quat(1, 0, 0, 0), glm::vec3(0, 3, 0), "VoxelGlass");
    // Eject draws a random delay of up to one second and stores it as an absolute time, so pieces
    // of one blast do not all vanish together.
    const float delay = piece->ejectTimestamp - Time::time();
    EXPECT_GE(delay, 0.0f);
    EXPECT_LE(delay, 1.0f);
    // The schedule follows this field, so overwriting it before the next frame fixes the timeline.
    // From 10.4 the cube stays full for 3 seconds until 13.4, is half size at 13.65, gone at 13.9,
    // and returns at 13.4 + 3.5 = 16.9.
    piece->ejectTimestamp = Time::time() + 0.4f;  // the example's draw

    struct Sample {
        float time;
        float size;  // fraction of the full cube
    };
    for (const Sample s : {Sample{13.4f, 1.0f}, Sample{13.65f, 0.5f}, Sample{13.9f, 0.0f}, Sample{16.8f, 0.0f}}) {
        RunTo(s.time);
        EXPECT_NEAR(piece->transform().localScale().x, s.size * full.x, 2e-3f) << "at " << s.time;
        EXPECT_FALSE(piece->insidePool) << "at " << s.time;
    }
    float returned = 0.0f;
    // The limit of 18 seconds ends the loop if the piece never returns; the upper bound check
    // below then fails.
    while (!piece->insidePool && Time::time() < 18.0f) {
        world.Frame(0.01);
        returned = Time::time();
    }
    EXPECT_GT(returned, 16.9f - 1e-4f);
    EXPECT_LT(returned, 16.9f + 0.011f);  // the first frame after 16.9
    EXPECT_TRUE(piece->insidePool);
    EXPECT_FALSE(piece->gameObject().activeSelf());
    // The cube had shrunk to zero, so its return to the pool must restore the scale.
    EXPECT_EQ(piece->transform().localScale(), full);
}

// The name becomes the suffix of the test name, so it may hold only letters, digits and
// underscores.
struct LaunchCase {
    const char* name;
    glm::vec3 offset;  // voxel minus blast point
};

// Adds only the parameter interface, since Pieces already derives from testing::Test;
// TestWithParam would bring in a second Test base.
class DebrisLaunch : public Pieces, public ::testing::WithParamInterface<LaunchCase> {};

// One physics step: the launch is an acceleration of offset x ejectForce (and a spin of offset x
// ejectTorque) for that step, whatever the piece weighs.
TEST_P(DebrisLaunch, GrowsWithTheDistanceFromTheBlast) {
    const LaunchCase& c = GetParam();
    auto* piece = pools->Request<DynamicVoxelPiecePoolable>(debris);
    auto* body = piece->GetComponent<Rigidbody>();
    // Gravity and both drags are off so that the velocity after the step comes from the launch
    // alone.
    body->useGravity = false;
    body->drag = 0.0f;
    body->angularDrag = 0.0f;
    // Lies away from the origin, so a launch computed from the voxel's position instead of its
    // offset would not match.
    const glm::vec3 blast(2.0f, 1.0f, -3.0f);
    piece->Eject(blast + c.offset, glm::quat(1, 0, 0, 0), blast, "VoxelPaint");
    world.Frame(Time::FIXED_DELTA_TIME);
    const float dt = Time::FIXED_DELTA_TIME;
    const glm::vec3 expected = c.offset * piece->ejectForce * dt;
    const glm::vec3 spin = c.offset * piece->ejectTorque * dt;
    // The fixed part of the tolerance covers the zero offset, where a purely relative one would
    // shrink to nothing; the relative part allows for rounding at higher speeds.
    EXPECT_LT(glm::length(body->velocity() - expected), 1e-3f + 1e-3f * glm::length(expected));
    EXPECT_LT(glm::length(body->angularVelocity() - spin), 1e-3f + 1e-3f * glm::length(spin));
    EXPECT_EQ(piece->GetComponent<MeshRenderer>()->sharedMaterial, "VoxelPaint");
}

// The last offset has length 2.5, so its speed and spin must be 2.5 times those of the one-unit
// case.
INSTANTIATE_TEST_SUITE_P(Table, DebrisLaunch,
                         ::testing::Values(LaunchCase{"AtTheBlastPointNoForceAndNoSpin", {0, 0, 0}},
                                           LaunchCase{"OneUnitOut", {1, 0, 0}},
                                           LaunchCase{"FartherFliesHarder", {0, 1.5f, -2}}),
                         [](const auto& p) { return std::string(p.param.name); });

// The piece goes back while still moving and with a tiny scale, so whatever the pool fails to
// reset shows when it comes out again.
TEST_F(Pieces, ReturnedDebrisComesOutAgainStillAndFullSize) {
    auto* piece = pools->Request<DynamicVoxelPiecePoolable>(debris);
    piece->Eject(glm::vec3(0, 5, 0), glm::quat(1, 0, 0, 0), glm::vec3(0, 4, 0), "VoxelPaint");
    world.RunFrames(5, 0.02);
    piece->transform().SetLocalScale(glm::vec3(0.01f));
    piece->Dispose();
    pools->Request<DynamicVoxelPiecePoolable>(debris);  // the other one made up front comes out first
    auto* again = pools->Request<DynamicVoxelPiecePoolable>(debris);
    // Asserted, because the checks below mean nothing on a cube that was never used.
    ASSERT_EQ(again, piece);
    auto* body = again->GetComponent<Rigidbody>();
    EXPECT_EQ(body->velocity(), glm::vec3(0.0f));
    EXPECT_EQ(body->angularVelocity(), glm::vec3(0.0f));
    EXPECT_EQ(again->transform().localScale(), glm::vec3(0.139f));
}

// ---- repair ----

TEST_F(Pieces, RepairPiecesDrawTheirPathOnceAndRepeatIt) {
    std::vector<StaticVoxelPiecePoolable*> out;
    // Takes all eight without returning one, so the ranges are checked on eight separate draws.
    for (int i = 0; i < 8; ++i) out.push_back(pools->Request<StaticVoxelPiecePoolable>(repair));
    for (StaticVoxelPiecePoolable* p : out) {
        EXPECT_GE(p->actualScaleDuration, 0.2f);
        EXPECT_LE(p->actualScaleDuration, 0.5f);
        EXPECT_GE(p->actualMovementDuration, 0.75f);
        EXPECT_LE(p->actualMovementDuration, 1.0f);
        // R x (0, s, 0) + (0, 2, 0) with tilts of at most 90 degrees: s from 3 to 4 away from a point
        // 2 above the car, never below it.
        const float s = glm::length(p->randomAppearPos - glm::vec3(0, 2, 0));
        EXPECT_GE(s, 3.0f - 1e-4f);
        EXPECT_LE(s, 4.0f + 1e-4f);
        EXPECT_GE(p->randomAppearPos.y, 2.0f - 1e-4f);
        EXPECT_NEAR(glm::length(p->randomAppearRot), 1.0f, 1e-5f);
    }
    EXPECT_NE(out[0]->randomAppearPos, out[1]->randomAppearPos);

    GameObject* car = GameObject::Create("Car");
    StaticVoxelPiecePoolable* first = out[0];
    const glm::vec3 start = first->randomAppearPos;
    first->Appear(glm::vec3(0.5f, 0.3f, 0.2f), car->transform(), "VoxelPaint");
    world.RunFrames(10, 0.02);
    first->Dispose();
    auto* reused = pools->Request<StaticVoxelPiecePoolable>(repair);
    while (reused != first) reused = pools->Request<StaticVoxelPiecePoolable>(repair);
    // The random start belongs to the piece and survives Dispose, so a reused piece flies in from
    // the same place, whatever its new target.
    EXPECT_EQ(reused->randomAppearPos, start);
    reused->Appear(glm::vec3(-0.5f, 0.3f, 0.2f), car->transform(), "VoxelGlass");
    EXPECT_EQ(reused->transform().localPosition(), start);
}

// Follows one repair cube with fixed durations. Growing takes 0.5 seconds, the movement starts
// after that and takes 1 second, so the piece lands 1.5 seconds after Appear. The tests state
// their times relative to `appeared`.
class RepairFlight : public Pieces {
protected:
    GameObject* car = nullptr;
    StaticVoxelPiecePoolable* piece = nullptr;
    const glm::vec3 target{0.6f, 0.8f, -0.4f};
    float appeared = 0.0f;

    void SetUp() override {
        // Must come first: the base creates the pools that the request below needs.
        Pieces::SetUp();
        RunTo(2.0f);
        car = GameObject::Create("Car");
        // The car is moved and turned, so mixing up local and world space would show in the
        // position and rotation checks.
        car->transform().SetPositionAndRotation(glm::vec3(3, 0, 1), Math::AngleAxis(40.0f, Math::WORLD_UP));
        piece = pools->Request<StaticVoxelPiecePoolable>(repair);
        // The drawn durations are replaced before Appear, so the whole flight runs on known times.
        piece->actualScaleDuration = 0.5f;
        piece->actualMovementDuration = 1.0f;
        piece->Appear(target, car->transform(), "VoxelTrim");
        appeared = Time::time();
    }
    // Returns -1 for a property that was never set, a value no test expects, so a missing one
    // fails.
    float Pulse(std::string_view property) const {
        return piece->GetComponent<MeshRenderer>()->propertyBlock().GetFloat(property).value_or(-1.0f);
    }
};

TEST_F(RepairFlight, AppearsUnderTheCarAtItsStartWithNoScaleAndNoPulse) {
    EXPECT_EQ(piece->transform().parent(), &car->transform());
    EXPECT_EQ(piece->transform().localPosition(), piece->randomAppearPos);
    // The transform keeps its rotation normalised, which may move the last bits.
    EXPECT_GT(std::fabs(glm::dot(piece->transform().localRotation(), piece->randomAppearRot)), 1.0f - 1e-6f);
    EXPECT_EQ(piece->transform().localScale(), glm::vec3(0.0f));
    EXPECT_EQ(piece->GetComponent<MeshRenderer>()->sharedMaterial, "VoxelTrim");
    // The pulse is stamped 100 seconds ahead, far beyond the end of the flight.
    EXPECT_FLOAT_EQ(Pulse("_PulseTimestamp"), appeared + 100.0f);
    EXPECT_FLOAT_EQ(Pulse("_PulseDuration"), 100.0f);
}

// Halfway through the growth 1 - 0.5^4 = 0.9375 of the edge is reached, and 0.9375 x 0.139 =
// 0.1303125.
TEST_F(RepairFlight, GrowsWithAQuarticEaseOutAQuarterSecondIn) {
    RunTo(appeared + 0.25f);
    // (1 - 0.5^4) x 0.139
    EXPECT_NEAR(piece->transform().localScale().x, 0.1303125f, 1e-4f);
    EXPECT_EQ(piece->transform().localPosition(), piece->randomAppearPos);  // not moving yet
}

TEST_F(RepairFlight, StartsToPulseAtFullSizeAsItStartsToMove) {
    // One 0.01 frame short of the nominal 0.5. The size is compared exactly, so the last growing
    // frame has to set the full edge instead of leaving the ease a hair below it.
    RunTo(appeared + 0.49f);
    EXPECT_EQ(piece->transform().localScale(), glm::vec3(0.139f));
    EXPECT_NEAR(Pulse("_PulseTimestamp"), Time::time(), 0.02f);
    EXPECT_FLOAT_EQ(Pulse("_PulseDuration"), 0.9f);  // 0.9 x the movement
}

TEST_F(RepairFlight, IsAnEighthOfTheWayAtOneSecond) {
    RunTo(appeared + 1.0f);
    // The elapsed time is read back from the clock, because RunTo stops on a frame and may miss
    // the asked time slightly.
    const float t = Time::time() - appeared;
    const float u = StaticVoxelPiecePoolable::MovementFraction(t, 0.5f, 1.0f);
    EXPECT_NEAR(u, 0.125f, 1e-3f);  // ((1.0 - 0.5) / 1.0)^3
    const glm::vec3 expected = piece->randomAppearPos + (target - piece->randomAppearPos) * 0.125f;
    EXPECT_LT(glm::length(piece->transform().localPosition() - expected), 2e-3f);
    // Rotation uses the same fraction as position, turning from the random start towards the car's
    // own orientation.
    EXPECT_LT(Math::Angle(piece->transform().localRotation(), Math::Slerp(piece->randomAppearRot, glm::quat(1, 0, 0, 0), 0.125f)), 0.5f);
}

TEST_F(RepairFlight, LandsExactlyOnItsTargetAndStaysThere) {
    // Just past the landing at 1.5. Position and rotation are compared exactly, so the end pose
    // must be set outright and not just approached.
    RunTo(appeared + 1.6f);
    EXPECT_EQ(piece->transform().localPosition(), target);
    EXPECT_EQ(piece->transform().localRotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(piece->transform().localScale(), glm::vec3(0.139f));
    car->transform().SetPosition(glm::vec3(-5, 0, 0));  // it rides with the car
    world.RunFrames(30, 0.02);
    EXPECT_EQ(piece->transform().localPosition(), target);
    EXPECT_FALSE(piece->insidePool);  // the repairer hands it back
}

// Frames of 0.2 seconds can step over the moment when a phase ends. Each phase must still write
// its final state, or the cube would stay too small, never pulse, or stop short of its target.
TEST_F(RepairFlight, ALongFrameStillGrowsItAndLandsIt) {
    RunTo(appeared + 0.2f);
    world.Frame(0.2);  // past the last scale-in frame
    world.Frame(0.02);
    EXPECT_EQ(piece->transform().localScale(), glm::vec3(0.139f));
    EXPECT_NEAR(Pulse("_PulseDuration"), 0.9f, 1e-6f);
    // The next frame goes from 1.4 to about 1.6 and so jumps across the landing at 1.5.
    RunTo(appeared + 1.4f, 0.02);
    world.Frame(0.2);  // past the last movement frame
    EXPECT_EQ(piece->transform().localPosition(), target);
    EXPECT_EQ(piece->transform().localRotation(), glm::quat(1, 0, 0, 0));
}

// The mesh has edge 1 and the prefab's scale of 0.139 brings it to voxel size, so changing either
// one alone changes the size of the pieces.
TEST(VoxelPieceTemplates, TheCubeIsTheVoxelsOwnAtUnitEdge) {
    const Mesh& cube = *VoxelPieceCubeMesh();
    ASSERT_EQ(cube.vertexCount(), 24);
    ASSERT_EQ(cube.indexCount(), 36);
    EXPECT_EQ(cube.bounds().min(), glm::vec3(-0.5f));
    EXPECT_EQ(cube.bounds().max(), glm::vec3(0.5f));
    World world;
    GameObject* debris = Instantiate(DebrisCubePrefab());
    EXPECT_EQ(debris->name(), "DebrisCube");
    EXPECT_EQ(debris->transform().localScale(), glm::vec3(0.139f));
    EXPECT_NE(debris->GetComponent<Rigidbody>(), nullptr);
    // Compares pointers: the prefab must use the shared cube and not a copy of its own.
    EXPECT_EQ(debris->GetComponent<MeshRenderer>()->sharedMesh(), VoxelPieceCubeMesh());
    GameObject* repair = Instantiate(RepairCubePrefab());
    EXPECT_EQ(repair->name(), "RepairCube");
    // A repair cube is moved through its transform under the car, so it carries no body for
    // physics to move.
    EXPECT_EQ(repair->GetComponent<Rigidbody>(), nullptr);
    EXPECT_NE(repair->GetComponent<StaticVoxelPiecePoolable>(), nullptr);
}

}  // namespace
}  // namespace zemba
