// The shared smoothing rule and the small list helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "engine/core/World.h"
#include "engine/random/Random.h"
#include "engine/core/GameObject.h"
#include "engine/render/Animator.h"
#include "game/framework/Blendable.h"
#include "game/framework/BlendedMovementAnimator.h"
#include "game/framework/Pooling.h"
#include "game/framework/ZembaListExtensions.h"
#include "game/framework/ZembaUtilities.h"

namespace zemba {
namespace {

// One row of the table. A tolerance of 0 makes EXPECT_NEAR demand exact equality, which the rows
// that must land on the target or not move at all rely on.
struct DecayCase {
    float from, to, lambda, dt, expected, tolerance;
};

class DecayTest : public ::testing::TestWithParam<DecayCase> {};

TEST_P(DecayTest, MatchesTheClosedForm) {
    const DecayCase& c = GetParam();
    EXPECT_NEAR(ZembaUtilities::Decay(c.from, c.to, c.lambda, c.dt), c.expected, c.tolerance);
}

// The first row gives 1 - exp(-15 / 60) = 1 - exp(-0.25) = 0.2212. In the snap row the share is
// about 0.003 of a 0.0005 gap, a step of 1.5e-6, while neighbouring floats near 1000 lie about
// 6e-5 apart. Without the snap the value would stay at 1000 forever.
INSTANTIATE_TEST_SUITE_P(Cases, DecayTest,
                         ::testing::Values(DecayCase{0, 1, 15, 1.0f / 60, 0.2212f, 1e-4f},
                                           DecayCase{0, 1, 0, 0.5f, 0.0f, 0.0f},      // no smoothing, no motion
                                           DecayCase{0, 1, 15, 10, 1.0f, 0.0f},       // long frame lands on target
                                           DecayCase{1000, 1000.0005f, 3, 0.001f, 1000.0005f, 0.0f},  // snap
                                           DecayCase{5, -5, 1e9f, 1, -5.0f, 0.0f}));  // k clamped to 1

// Both loops cover one second, in 60 coarse or 240 fine steps. Each step multiplies the remaining
// gap, by exp(-0.25) or exp(-0.0625), and both products come to exp(-15). A plain lambda * dt
// factor would not compose this way.
TEST(Decay, IsFrameRateIndependent) {
    float a = 0, b = 0;
    for (int i = 0; i < 60; ++i) a = ZembaUtilities::Decay(a, 1, 15, 1.0f / 60);
    for (int i = 0; i < 240; ++i) b = ZembaUtilities::Decay(b, 1, 15, 1.0f / 240);
    EXPECT_NEAR(a, b, 1e-4f);
    EXPECT_NEAR(a, 1.0f - std::exp(-15.0f), 1e-4f);
}

// The x gap is small enough to snap while y still has a whole unit to go. A snap decided on the
// length of the whole vector would see a distance of about 1 and leave x short of its target.
TEST(Decay, VectorSnapsEachComponentOnItsOwn) {
    glm::vec3 v = ZembaUtilities::Decay(glm::vec3(1000, 0, 0), glm::vec3(1000.0005f, 1, 0), 15, 1.0f / 60);
    EXPECT_EQ(v.x, 1000.0005f);
    EXPECT_NEAR(v.y, 0.2212f, 1e-4f);
    EXPECT_EQ(v.z, 0.0f);
}

// The arc adds 2 * height * t * (1 - t) to the straight line. At t = 0.5 that is 2 * 4 * 0.25 = 2,
// half the height passed in, on top of the line's own y of 1. At t = 1.5 the line stops at its
// end, but the arc term runs on to -6.
TEST(ParabolicLerp, PeaksAtHalfTheHeightHalfway) {
    glm::vec3 mid = ZembaUtilities::ParabolicLerp({0, 0, 0}, {10, 2, 0}, 4, 0.5f);
    EXPECT_NEAR(mid.x, 5, 1e-5f);
    EXPECT_NEAR(mid.y, 1 + 2, 1e-5f);
    glm::vec3 past = ZembaUtilities::ParabolicLerp({0, 0, 0}, {10, 0, 0}, 4, 1.5f);
    EXPECT_NEAR(past.x, 10, 1e-5f);  // position clamped, arc not
    EXPECT_NEAR(past.y, 2 * 4 * 1.5f * -0.5f, 1e-5f);
}

TEST(Blendable, NegativeSmoothingIsStoredAsZeroAndStopsMotion) {
    World world;
    // A frame has to pass first: with a delta time of zero the value would stay at 2 whatever the
    // smoothing was, and the check below would prove nothing.
    world.Frame(0.1);
    BlendableFloat f;
    f.currentValue = 2;
    f.targetValue = 5;
    f.smoothing = -3;
    f.Blend(1);
    EXPECT_EQ(f.smoothing, 0.0f);
    EXPECT_EQ(f.currentValue, 2.0f);
}

// Smoothing 10 over a 0.1 s frame gives a fraction of 10 * 0.1 = 1, a full turn to the target. An
// exponential share would be 1 - exp(-1), about 0.63, and would stop some 44 of the 120 degrees
// short.
TEST(Blendable, QuaternionReachesItsTargetInOneCallWhenTheFractionIsOne) {
    World world;
    world.Frame(0.1);
    BlendableQuaternion q;
    q.smoothing = 10;
    q.targetValue = glm::angleAxis(glm::radians(120.0f), glm::vec3(0, 1, 0));
    q.Blend(1);
    EXPECT_LT(Math::Angle(q.currentValue, q.targetValue), 1e-3f);
}

TEST(Blendable, UnscaledTimeKeepsBlendingWhileFrozen) {
    World world;
    // The scale is set before the frame, so that this frame's scaled delta is 0 while its unscaled
    // delta is still 0.1 s.
    Time::SetTimeScale(0);
    world.Frame(0.1);
    BlendableFloat scaled, unscaled;
    scaled.targetValue = unscaled.targetValue = 1;
    scaled.smoothing = unscaled.smoothing = 15;
    unscaled.useUnscaledTime = true;
    scaled.Blend();
    unscaled.Blend();
    EXPECT_EQ(scaled.currentValue, 0.0f);
    // One step of 0.1 s at smoothing 15 covers 1 - exp(-1.5), about 0.78 of the way, so 0.7 leaves
    // some margin.
    EXPECT_GT(unscaled.currentValue, 0.7f);
}

TEST(BlendedMovementAnimator, MotionRisesTowardOneAndNeverAboveWhenMovingFasterThanMaxSpeed) {
    World world;
    GameObject* walker;
    BlendedMovementAnimator* bma;
    {
        // The fields and the child rig are set up inside the batch, so they are in place by the
        // time the component wakes and looks for its Animator.
        CreationBatch batch;
        walker = GameObject::Create("Walker");
        bma = walker->AddComponent<BlendedMovementAnimator>();
        bma->maxSpeed = 2.0f;
        bma->discardVerticalMovement = true;
        GameObject::Create("Rig", &walker->transform())->AddComponent<Animator>()->AddFloatParameter("Motion");
    }
    Animator* animator = walker->GetComponentInChildren<Animator>();
    float previous = 0.0f;
    for (int i = 0; i < 120; ++i) {
        // 4 units per second sideways (twice maxSpeed) and a vertical bob that must not count.
        walker->transform().SetPosition({4.0f * (i + 1) / 60.0f, (i % 2) * 5.0f, 0.0f});
        // The position is written before the frame runs, so each frame sees one whole step of 4 /
        // 60 units.
        world.Frame(1.0 / 60);
        float m = animator->GetFloat(BlendedMovementAnimator::motionKey);
        // The speed ratio is 4 / 2 = 2. Without a cap on it, the smoothed parameter would climb
        // past 1, so the limit is checked on every frame and not only at the end.
        EXPECT_LE(m, 1.0f);
        EXPECT_GE(m, previous);
        previous = m;
    }
    EXPECT_GT(previous, 0.99f);
    for (int i = 0; i < 120; ++i) world.Frame(1.0 / 60);  // standing still
    EXPECT_LT(animator->GetFloat(BlendedMovementAnimator::motionKey), 0.01f);
}

TEST(BlendedMovementAnimator, APooledObjectLentToAParentThatIsGoneReadsNoMotionWhenHandedOutAgain) {
    // The pool's path: handed out and re-parented under a turret, returned (parked, inactive), the
    // turret destroyed, then handed out again. Nothing moves in the world meanwhile.
    World world;
    PoolRecipe recipe{"walkers", 1, {"Walker", [] {
                                          GameObject* g = GameObject::Create("Walker");
                                          g->AddComponent<StandardPoolable>();
                                          // Measuring in local space is what makes this case
                                          // delicate: a change of parent alters the local position
                                          // even when the object stays put in the world.
                                          g->AddComponent<BlendedMovementAnimator>()->useLocalPosition = true;
                                          GameObject::Create("Rig", &g->transform())->AddComponent<Animator>()->AddFloatParameter("Motion");
                                          return g;
                                      }}};
    PoolingManager* pools;
    {
        CreationBatch batch;
        pools = GameObject::Create("Pools")->AddComponent<PoolingManager>();
        pools->poolRecipes = {&recipe};
    }
    auto motion = [](StandardPoolable* p) {
        return p->GetComponentInChildren<Animator>(true)->GetFloat(BlendedMovementAnimator::motionKey);
    };
    StandardPoolable* walker = pools->Request(recipe);
    ASSERT_NE(walker, nullptr);
    world.Frame(1.0 / 60);
    GameObject* turret = GameObject::Create("Turret");
    turret->transform().SetPosition({5.0f, 0.0f, 3.0f});
    // Keeping the world position under a turret at (5, 0, 3) shifts a walker at the origin to
    // local (-5, 0, -3). Taken as movement, that is a jump of about 5.8 units in a single frame.
    walker->transform().SetParent(&turret->transform(), true);
    world.RunFrames(5, 1.0 / 60);
    EXPECT_LT(motion(walker), 1e-3f) << "a re-parent keeping the world position is no motion";
    // The return must come before the turret is destroyed. Going back to the pool takes the walker
    // out from under the turret; as its child it would be destroyed along with it.
    walker->Dispose();
    Object::Destroy(turret);
    world.Frame(1.0 / 60);
    // The pool holds a single object, so the same walker comes back with whatever its animator
    // component remembered from its time under the turret. A fresh one would not exercise this.
    ASSERT_EQ(pools->Request(recipe), walker);
    world.RunFrames(5, 1.0 / 60);
    EXPECT_LT(motion(walker), 1e-3f);
}

TEST(ZembaListExtensions, PicksFromListsAndRefusesEmptyOnes) {
    Random::InitState(3);
    std::vector<int> empty;
    int e = 99;
    EXPECT_FALSE(ZembaListExtensions::TryGetRandom(empty, e));
    // A refused pick still writes to the output: the 99 is replaced by the default value, so
    // callers cannot keep an old item by accident.
    EXPECT_EQ(e, 0);
    EXPECT_FALSE(ZembaListExtensions::TryPopRandom(empty, e));
    std::vector<int> one{42};
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(ZembaListExtensions::TryGetRandom(one, e));
        EXPECT_EQ(e, 42);
    }
    std::vector<int> many{1, 2, 3, 4, 5};
    std::vector<int> popped;
    while (ZembaListExtensions::TryPopRandom(many, e)) popped.push_back(e);
    std::sort(popped.begin(), popped.end());
    // Popping until refusal must yield each item exactly once, in whatever order, so the result is
    // sorted before comparing.
    EXPECT_EQ(popped, (std::vector<int>{1, 2, 3, 4, 5}));
}

// Over many seeded draws every index (every order) comes up about equally often. The bounds are
// several standard deviations wide; a picker stuck on one index, a shuffle that does nothing or the
// classic swap-with-any-index shuffle (orders of three at 4/27 and 5/27) fall far outside them.
TEST(ZembaListExtensions, RandomPicksAndPopsSpreadEvenlyOverEveryIndex) {
    Random::InitState(11);
    constexpr int DRAWS = 6000;
    // Each item equals its own index, so a drawn value can be counted directly as the index it
    // came from.
    const std::vector<int> items{0, 1, 2, 3, 4, 5};
    std::array<int, 6> picked{}, popped{};
    for (int i = 0; i < DRAWS; ++i) {
        int e = -1;
        ASSERT_TRUE(ZembaListExtensions::TryGetRandom(items, e));
        ++picked[static_cast<std::size_t>(e)];
        // Popping shrinks the list, so each round works on a fresh copy to keep six equally likely
        // choices.
        std::vector<int> list = items;
        ASSERT_TRUE(ZembaListExtensions::TryPopRandom(list, e));
        ++popped[static_cast<std::size_t>(e)];
        ASSERT_EQ(list.size(), 5u);
        ASSERT_EQ(std::count(list.begin(), list.end(), e), 0) << "the popped item leaves the list";
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The expected count is 6000 / 6 = 1000 with a standard deviation of about 29, so 150 is
        // roughly five deviations.
        EXPECT_NEAR(picked[i], DRAWS / 6, 150) << "index " << i;
        EXPECT_NEAR(popped[i], DRAWS / 6, 150) << "index " << i;
    }
}

TEST(ZembaListExtensions, ShuffleGivesEveryOrderAboutEquallyOften) {
    Random::InitState(5);
    constexpr int SHUFFLES = 12000;
    std::map<std::vector<int>, int> orders;
    for (int i = 0; i < SHUFFLES; ++i) {
        std::vector<int> deck{0, 1, 2};
        ZembaListExtensions::Shuffle(deck);
        ++orders[deck];
    }
    // Checked before the loop, because an order that never came up has no entry in the map and the
    // loop would pass over it.
    ASSERT_EQ(orders.size(), 6u);
    // Each order is expected 2000 times with a deviation of about 41. The swap-with-any-index
    // shuffle would give about 1778 or 2222, both 222 away and so outside the 150 allowed.
    for (const auto& [order, count] : orders)
        EXPECT_NEAR(count, SHUFFLES / 6, 150) << order[0] << order[1] << order[2];
}

}  // namespace
}  // namespace zemba
