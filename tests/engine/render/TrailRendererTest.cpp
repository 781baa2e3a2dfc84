// Trails: points are laid as the object moves, expire after `time`, and a trail that stops moving (or
// stops emitting) runs out of points, which is what pooled trails wait for before they return.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/TrailRenderer.h"

namespace zemba {
namespace {

constexpr double DT = 0.125;

class TrailRendererTest : public ::testing::Test {
protected:
    TrailRendererTest() {
        go = GameObject::Create("Trail");
        trail = go->AddComponent<TrailRenderer>(8);
        trail->time = 0.5f;
        trail->minVertexDistance = 0.5f;
    }
    void MoveFrames(int frames, float step) {
        for (int i = 0; i < frames; ++i) {
            go->transform().Translate({step, 0.0f, 0.0f}, Space::World);
            world.Frame(DT);
        }
    }
    World world;
    GameObject* go = nullptr;
    TrailRenderer* trail = nullptr;
};

TEST_F(TrailRendererTest, MovingObjectLaysPointsOldestFirst) {
    world.Frame(DT);  // the first point, where the object starts
    MoveFrames(3, 1.0f);
    ASSERT_EQ(trail->positionCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(trail->GetPosition(i), glm::vec3(static_cast<float>(i), 0, 0));
    EXPECT_FLOAT_EQ(trail->GetPointAge(0), 0.375f);
    EXPECT_FLOAT_EQ(trail->GetPointAge(3), 0.0f);
}

TEST_F(TrailRendererTest, StepsShorterThanTheMinimumDistanceLayNothing) {
    trail->time = 10.0f;
    world.Frame(DT);
    MoveFrames(4, 0.2f);  // 0.2, 0.4 (too close), 0.6 (lays), 0.8 (too close to 0.6)
    ASSERT_EQ(trail->positionCount(), 2);
    EXPECT_NEAR(trail->GetPosition(1).x, 0.6f, 1e-6);
}

TEST_F(TrailRendererTest, PointsExpireAfterTimeOnceTheObjectStops) {
    world.Frame(DT);
    MoveFrames(3, 1.0f);
    world.Frame(DT);  // standing still: nothing new, the oldest ages out
    EXPECT_EQ(trail->positionCount(), 3);
    world.RunFrames(2, DT);
    EXPECT_EQ(trail->positionCount(), 1);
    world.Frame(DT);
    EXPECT_EQ(trail->positionCount(), 0);
    world.RunFrames(10, DT);
    EXPECT_EQ(trail->positionCount(), 0);  // an idle emitting trail stays empty
}

TEST_F(TrailRendererTest, NotEmittingLaysNothingAndLetsPointsExpire) {
    world.Frame(DT);
    MoveFrames(2, 1.0f);
    trail->emitting = false;
    MoveFrames(2, 1.0f);
    EXPECT_EQ(trail->positionCount(), 2);  // the three laid points, minus the oldest, aged out
    MoveFrames(2, 1.0f);
    EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(TrailRendererTest, ClearForgetsEverythingAndStartsWhereTheObjectIsNow) {
    MoveFrames(3, 1.0f);
    go->transform().SetPosition({50.0f, 0.0f, 0.0f});  // a pooled trail, launched elsewhere
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
    world.Frame(DT);
    ASSERT_EQ(trail->positionCount(), 1);
    EXPECT_EQ(trail->GetPosition(0), glm::vec3(50, 0, 0));  // no streak from the old position
}

TEST_F(TrailRendererTest, FullTrailDropsItsOldestPoint) {
    trail->time = 100.0f;
    world.Frame(DT);
    MoveFrames(10, 1.0f);
    ASSERT_EQ(trail->positionCount(), 8);
    EXPECT_EQ(trail->GetPosition(0), glm::vec3(3, 0, 0));
    EXPECT_EQ(trail->GetPosition(7), glm::vec3(10, 0, 0));
}

TEST_F(TrailRendererTest, WidthAndColourRunFromHeadToTail) {
    trail->startWidth = 2.0f;
    trail->endWidth = 0.0f;
    trail->startColor = {1, 1, 1, 1};
    trail->endColor = {1, 1, 1, 0};
    EXPECT_FLOAT_EQ(trail->WidthAt(0.25f), 1.5f);
    EXPECT_FLOAT_EQ(trail->ColorAt(0.5f).w, 0.5f);
}

}  // namespace
}  // namespace zemba
