// Pools hand out and take back objects first in, first out, grow by one when dry and never destroy.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/framework/Pooling.h"

namespace zemba {
namespace {

// Counts what the pool does to it. The handlers are added in Awake, which runs once per object, so
// reuse does not add them again and each hand-out counts once.
class Shot : public StandardPoolable {
public:
    int leaves = 0, returns = 0, awakes = 0;
    void Awake() override {
        ++awakes;
        PoolLeaveEvent.Add([this](StandardPoolable*) { ++leaves; });
        PoolReturnEvent.Add([this](StandardPoolable*) { ++returns; });
    }
};
// A sibling of Shot, not a base or subclass, so asking a pool of Shots for an Other finds no
// match.
class Other : public StandardPoolable {};

// Pairs a name with the function that builds one object. The pool also uses the name for its
// parking node, here "Shot_Parent".
Prefab ShotPrefab() {
    return {"Shot", [] {
                GameObject* g = GameObject::Create("Shot");
                g->AddComponent<Shot>();
                return g;
            }};
}

class PoolingTest : public ::testing::Test {
protected:
    // The recipes are declared before the world, so they are destroyed after it; the manager keeps
    // pointers to them and would otherwise be left with dangling ones.
    PoolRecipe empty{"empty", 0, ShotPrefab()};
    PoolRecipe two{"two", 2, ShotPrefab()};
    World world;
    PoolingManager* manager = nullptr;
    void SetUp() override {
        CreationBatch batch;
        manager = GameObject::Create("Pools")->AddComponent<PoolingManager>();
        // The list is filled before the batch closes because the manager builds its pools on
        // waking. That is why the tests can ask for a pool without running a frame.
        manager->poolRecipes = {&empty, &two};
    }
};

TEST_F(PoolingTest, BuildsTheStartingObjectsParkedUnderTheirNode) {
    Pool* pool = manager->GetPool(two);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->QueuedCount(), 2u);
    EXPECT_EQ(pool->poolableParent()->gameObject().name(), "Shot_Parent");
    EXPECT_EQ(pool->poolableParent()->parent(), &manager->transform());
    Transform* parked = pool->poolableParent()->GetChild(0);
    EXPECT_FALSE(parked->gameObject().activeSelf());
    EXPECT_TRUE(parked->gameObject().GetComponent<Shot>()->insidePool);
}

// A starting size of 0 forces the first request to create an object. The second must return that
// same one, and an awake count of 1 shows it was switched back on rather than rebuilt.
TEST_F(PoolingTest, AnEmptyPoolCreatesOnDemandAndReusesWhatComesBack) {
    Shot* first = manager->Request<Shot>(empty);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->gameObject().activeSelf());
    EXPECT_FALSE(first->insidePool);
    EXPECT_EQ(first->leaves, 1);
    first->Dispose();
    EXPECT_EQ(first->returns, 1);
    EXPECT_EQ(manager->Request<Shot>(empty), first);
    EXPECT_EQ(first->awakes, 1);  // created once in its life
}

TEST_F(PoolingTest, GrowsByOneWhenDryAndHandsOutInReturnOrder) {
    Pool* pool = manager->GetPool(two);
    Shot* a = manager->Request<Shot>(two);
    Shot* b = manager->Request<Shot>(two);
    Shot* c = manager->Request<Shot>(two);
    // Two objects were built at the start and both are out, so the third request creates exactly
    // one more.
    EXPECT_EQ(pool->CreatedCount(), 3u);
    // Returned as c, a, b and handed out in that same order. A last-in, first-out pool would give
    // b first.
    c->Dispose();
    a->Dispose();
    b->Dispose();
    EXPECT_EQ(pool->QueuedCount(), 3u);
    EXPECT_EQ(manager->Request<Shot>(two), c);
    EXPECT_EQ(manager->Request<Shot>(two), a);
    EXPECT_EQ(manager->Request<Shot>(two), b);
}

TEST_F(PoolingTest, ASecondReturnIsIgnoredAndAReparentedObjectGoesBackUnderItsNode) {
    Pool* pool = manager->GetPool(two);
    Shot* s = manager->Request<Shot>(two);
    GameObject* elsewhere = GameObject::Create("Turret");
    s->transform().SetParent(&elsewhere->transform());
    s->Dispose();
    // The object is already inside the pool, so this call must do nothing. Queued twice, it would
    // bring the count to 3, and two later callers could be given the same object.
    s->Dispose();
    EXPECT_EQ(s->returns, 1);
    EXPECT_EQ(pool->QueuedCount(), 2u);
    EXPECT_EQ(s->transform().parent(), pool->poolableParent());
}

TEST_F(PoolingTest, AnObjectOutWhenItsParkingNodeGoesIsParkedAtTheSceneRootOnReturn) {
    Pool* pool = manager->GetPool(two);
    Shot* s = manager->Request<Shot>(two);
    GameObject* elsewhere = GameObject::Create("Turret");
    // Moving the object under the turret keeps it clear of the parking node, which is about to be
    // destroyed together with what hangs below it.
    s->transform().SetParent(&elsewhere->transform());
    Object::Destroy(&pool->poolableParent()->gameObject());  // with the object still parked there
    // Destruction takes effect when the frame runs; only then does the pool see that its node is
    // gone.
    world.Frame(0.02);
    ASSERT_EQ(pool->poolableParent(), nullptr);
    s->Dispose();
    EXPECT_TRUE(s->insidePool);
    EXPECT_EQ(s->transform().parent(), nullptr);
    EXPECT_FALSE(s->gameObject().activeSelf());
    // The queue now holds the destroyed object first and s behind it. The request has to drop the
    // dead entry and go on to s.
    EXPECT_EQ(manager->Request<Shot>(two), s) << "the destroyed one is skipped";
    // With the queue empty the pool builds a new object, and with no node left to put it under,
    // that one also sits at the scene root.
    Shot* fresh = manager->Request<Shot>(two);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->transform().parent(), nullptr);
}

TEST_F(PoolingTest, WrongTypeUnknownRecipeAndStrayObjects) {
    // The typed request takes an object off the queue before it finds that the type does not
    // match. It returns null without putting the object back, so the count falls from 2 to 1.
    EXPECT_EQ(manager->Request<Other>(two), nullptr);
    EXPECT_EQ(manager->GetPool(two)->QueuedCount(), 1u);  // the object stays out of the pool
    Debug::SetEchoToStderr(false);
    PoolRecipe unknown{"unknown", 1, ShotPrefab()};
    // This recipe was never in the manager's list, so there is no pool for it and the request
    // gives null instead of building one.
    EXPECT_EQ(manager->Request(unknown), nullptr);
    Debug::SetEchoToStderr(true);
    Ref<GameObject> loose(GameObject::Create("Loose"));
    loose->AddComponent<Shot>()->Dispose();  // made by no pool: destroyed
    world.Frame(0.02);
    EXPECT_FALSE(loose);
}

}  // namespace
}  // namespace zemba

#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"

namespace zemba {
namespace {

// The system emits one burst of 10 at time 0 and nothing more, so with a lifetime of 0.5 s the
// last particle is gone after about 25 frames of 0.02 s. Looping must be off, or the effect would
// never end and never return.
TEST(PooledEffects, AParticleEffectPlaysAtOnceAndReturnsAfterItsLastParticleDies) {
    World world;
    PoolRecipe recipe{"hit", 1, {"HitEffect", [] {
                                    GameObject* root = GameObject::Create("HitEffect");
                                    root->AddComponent<ParticlePoolable>();
                                    auto* ps = GameObject::Create("Sparks", &root->transform())->AddComponent<ParticleSystem>(64);
                                    ps->looping = false;
                                    ps->duration = 0.1f;
                                    ps->rateOverTime = 0;
                                    ps->bursts = {ParticleBurst{0.0f, 10}};
                                    ps->startLifetime = 0.5f;
                                    return root;
                                }}};
    PoolingManager* manager;
    {
        CreationBatch batch;
        manager = GameObject::Create("Pools")->AddComponent<PoolingManager>();
        manager->poolRecipes = {&recipe};
    }
    auto* effect = manager->Request<ParticlePoolable>(recipe);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->particle()->isPlaying());
    // After 0.1 s the emission is over but the particles are still alive. The effect must stay
    // out, as the end of the duration alone is not the end of the effect.
    world.RunFrames(5, 0.02);
    EXPECT_GT(effect->particle()->particleCount(), 0);
    EXPECT_FALSE(effect->insidePool);
    // This brings the total to 0.9 s, well past the last particle at 0.5 s.
    world.RunFrames(40, 0.02);
    EXPECT_TRUE(effect->insidePool);
    EXPECT_FALSE(effect->gameObject().activeSelf());
    EXPECT_EQ(manager->Request<ParticlePoolable>(recipe), effect);  // and it can go again
    EXPECT_TRUE(effect->particle()->isPlaying());
}

// With no points to wait for, only the one-second minimum keeps the trail out: it is still out
// after 45 frames (0.9 s) and back after 55 (1.1 s).
TEST(PooledEffects, ATrailThatNeverEmitsReturnsItselfOneSecondLater) {
    World world;
    PoolRecipe recipe{"skid", 1, {"Skid", [] {
                                     GameObject* g = GameObject::Create("Skid");
                                     g->AddComponent<TrailRenderer>();
                                     g->AddComponent<TrailRendererPoolable>();
                                     return g;
                                 }}};
    PoolingManager* manager;
    {
        CreationBatch batch;
        manager = GameObject::Create("Pools")->AddComponent<PoolingManager>();
        manager->poolRecipes = {&recipe};
    }
    world.Frame(0.02);
    auto* trail = manager->Request<TrailRendererPoolable>(recipe);
    ASSERT_NE(trail, nullptr);
    world.RunFrames(45, 0.02);
    EXPECT_FALSE(trail->insidePool);
    world.RunFrames(10, 0.02);
    EXPECT_TRUE(trail->insidePool);
}

// A trail in use: emitting and moving, then standing still. It goes back once its last point has
// expired (points live 0.5 s here), and never before 1 s after it was handed out.
struct TrailRunCase {
    // Also used as the name of the generated test, so it may hold only letters, digits and
    // underscores.
    const char* name;
    int movingFrames;      // of 0.02 s, one 0.2-unit step each
    float returnsAfter;    // seconds after the request
};

class PooledTrail : public ::testing::TestWithParam<TrailRunCase> {};

TEST_P(PooledTrail, ReturnsOnlyOnceItsPointsHaveExpiredAndNeverBeforeOneSecond) {
    World world;
    PoolRecipe recipe{"skid", 1, {"Skid", [] {
                                     GameObject* g = GameObject::Create("Skid");
                                     g->AddComponent<TrailRenderer>()->time = 0.5f;
                                     g->AddComponent<TrailRendererPoolable>();
                                     return g;
                                 }}};
    PoolingManager* manager;
    {
        CreationBatch batch;
        manager = GameObject::Create("Pools")->AddComponent<PoolingManager>();
        manager->poolRecipes = {&recipe};
    }
    world.Frame(0.02);
    auto* skid = manager->Request<TrailRendererPoolable>(recipe);
    ASSERT_NE(skid, nullptr);
    // Emission is switched on by the user of the trail after the request; the case above shows
    // that a trail left alone does not emit.
    skid->trail()->emitting = true;
    const float handedOut = Time::time();
    // A negative value means not yet returned. If 200 frames (4 s) pass without a return it stays
    // at -1, and the time check below fails.
    float returned = -1.0f;
    for (int frame = 0; frame < 200 && returned < 0.0f; ++frame) {
        if (frame < GetParam().movingFrames) skid->transform().Translate({0.2f, 0.0f, 0.0f}, Space::World);
        world.Frame(0.02);
        if (skid->insidePool) {
            returned = Time::time() - handedOut;
        } else if (frame < GetParam().movingFrames) {
            // While it moves and emits, the trail must have points; otherwise the return time
            // would say nothing about waiting for them.
            EXPECT_GT(skid->trail()->positionCount(), 0);
        }
    }
    // The return can only be noticed once per frame, so the tolerance is a little more than one
    // 0.02 s step.
    EXPECT_NEAR(returned, GetParam().returnsAfter, 0.03f);
    // Returning only parks the object, so it can still be read here. It must hold no points, or
    // the next user would start with a piece of the old trail.
    EXPECT_EQ(skid->trail()->positionCount(), 0);
    EXPECT_FALSE(skid->trail()->emitting) << "parked with its emission off";
}

// 75 frames of movement take 1.5 s and the last point lives 0.5 s more, giving 2.0 s. 10 frames
// end at 0.2 s with the last point gone by 0.7 s, so there the minimum of one second decides.
INSTANTIATE_TEST_SUITE_P(Table, PooledTrail,
                         ::testing::Values(TrailRunCase{"LongRunWaitsForItsLastPoint", 75, 1.5f + 0.5f},
                                           TrailRunCase{"ShortDashWaitsForTheSecond", 10, 1.0f}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zemba
