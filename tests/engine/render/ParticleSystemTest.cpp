// Particle systems as the effect code uses them: one-shot bursts that end with exactly one stop
// callback, stop-emitting that lets live particles finish, fixed capacity, and particles that move and
// fade as an independent integration predicts.
#include <gtest/gtest.h>

#include <string>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

namespace zemba {
namespace {

// Steps particle systems by fixed frames of 0.125 s and compares counts, play state, stop
// callbacks and particle values with figures worked out by hand. The fixture owns the world that
// is stepped and a counter raised by the stop event; its factory builds a silent one-shot system
// that the life-cycle tests then start themselves. Tests of motion, cone and seed skip the frame
// loop and call Emit or Simulate directly, so no frame timing enters their results. Settings are
// put in place before Play or Emit wherever the particles depend on them.
constexpr double DT = 0.125;  // exact in binary, so rates and lifetimes land on frame edges

class ParticleSystemTest : public ::testing::Test {
protected:
    // A one-shot puff: 10 particles at once, each living 0.5 s, within a 1 s cycle. Built in a batch,
    // as templates are, so that playOnAwake is off before the system first becomes active.
    ParticleSystem* MakeBurst(const char* name = "Puff", Transform* parent = nullptr) {
        // The batch lasts until the return, so the object becomes active only after the fields
        // below are set. Without it, AddComponent would start the system at once with its default
        // playOnAwake.
        CreationBatch batch;
        GameObject* go = GameObject::Create(name, parent);
        auto* ps = go->AddComponent<ParticleSystem>(64);
        ps->playOnAwake = false;
        ps->looping = false;
        ps->duration = 1.0f;
        ps->rateOverTime = 0.0f;
        ps->bursts = {{0.0f, 10}};
        ps->startLifetime = 0.5f;
        ps->stopAction = StopAction::Callback;
        // The listener captures the fixture, so systems made here share one counter. A test that
        // expects an exact count must allow for each system it starts.
        ps->StoppedEvent.Add([this](ParticleSystem*) { ++stopped; });
        return ps;
    }
    World world;
    // Stop events received so far in this test; gtest builds a new fixture for each test, so it
    // starts at 0.
    int stopped = 0;
};

TEST_F(ParticleSystemTest, OneShotBurstPlaysDiesAndCallsBackExactlyOnce) {
    ParticleSystem* ps = MakeBurst();
    world.Frame(DT);
    EXPECT_FALSE(ps->isPlaying());  // not by itself
    EXPECT_EQ(ps->particleCount(), 0);

    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    world.Frame(DT);
    EXPECT_EQ(ps->particleCount(), 10);
    EXPECT_TRUE(ps->isEmitting());

    // Five frames have now run since Play, 0.625 s in all: longer than the 0.5 s lifetime but
    // short of the 1 s cycle. Having no particles is therefore not enough to end a system.
    world.RunFrames(4, DT);  // 0.5 s of age: all dead, but the cycle runs to 1 s
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(stopped, 0);

    // This makes nine frames, 1.125 s, which is past the cycle's end with nothing left alive, so
    // the event fires.
    world.RunFrames(4, DT);  // the cycle is over
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(stopped, 1);
    // A further 2.5 s would show a callback that repeats on each idle frame.
    world.RunFrames(20, DT);
    EXPECT_EQ(stopped, 1);

    ps->Play();  // a new play gets its own callback
    world.RunFrames(12, DT);
    EXPECT_EQ(stopped, 2);
}

TEST_F(ParticleSystemTest, StopEmittingLetsLiveParticlesFinishBeforeTheCallback) {
    ParticleSystem* ps = MakeBurst();
    // Looping keeps the cycle from ending by itself, so the callback seen below can come only from
    // Stop.
    ps->looping = true;
    ps->rateOverTime = 8.0f;  // one a frame
    ps->Play();
    world.RunFrames(2, DT);
    const int alive = ps->particleCount();
    // The burst alone gives 10, so a higher count proves that the rate adds particles on top of
    // it. The test ends here otherwise, as the later comparisons with this number would mean
    // little.
    ASSERT_GT(alive, 10);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());  // at once
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->IsAlive());
    world.Frame(DT);
    EXPECT_GT(ps->particleCount(), 0);
    // One more frame of emission would add a particle; the count may only stay level or fall after
    // Stop.
    EXPECT_LE(ps->particleCount(), alive);
    EXPECT_EQ(stopped, 0);
    // Five frames after Stop are 0.625 s, so even a particle born in the last emitting frame has
    // outlived its 0.5 s.
    world.RunFrames(4, DT);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_EQ(stopped, 1);
}

TEST_F(ParticleSystemTest, StopAndClearEmptiesAtOnceAndCallsBackOnTheNextStep) {
    ParticleSystem* ps = MakeBurst();
    ps->Play();
    world.Frame(DT);
    ps->Stop(true, StopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_EQ(stopped, 0);  // never from inside Stop
    world.Frame(DT);
    EXPECT_EQ(stopped, 1);
}

TEST_F(ParticleSystemTest, PlayAndStopReachChildSystems) {
    ParticleSystem* root = MakeBurst("Root");
    ParticleSystem* child = MakeBurst("Child", &root->transform());
    // The false argument keeps the call to this one system; the default reaches the children too.
    root->Play(false);
    EXPECT_FALSE(child->isPlaying());
    // The root is already playing here, and the call must still pass on to the child.
    root->Play();
    EXPECT_TRUE(child->isPlaying());
    world.Frame(DT);
    EXPECT_EQ(child->particleCount(), 10);
    root->Stop(false);
    EXPECT_TRUE(child->isPlaying());
    root->Stop();
    EXPECT_FALSE(child->isPlaying());
    root->Clear();
    EXPECT_EQ(child->particleCount(), 0);
}

// One row per stop action: what should be left of the game object once the system has finished.
// When aliveAfter is false, activeAfter is not read, as there is no object to ask.
struct ActionCase {
    const char* name;
    StopAction action;
    bool activeAfter;
    bool aliveAfter;
};

class ParticleStopAction : public ParticleSystemTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(ParticleStopAction, RunsOnceTheLastParticleIsGone) {
    const ActionCase& c = GetParam();
    ParticleSystem* ps = MakeBurst();
    ps->stopAction = c.action;
    // The Destroy case frees the object during the run, which would leave the raw pointer
    // dangling. The Ref is asked afterwards instead and gives null once the object is gone, so ps
    // must not be used after the frames below.
    Ref<GameObject> go(&ps->gameObject());
    ps->Play();
    // 20 frames are 2.5 s, well past the 1 s cycle and the 0.5 s lifetimes.
    world.RunFrames(20, DT);
    GameObject* after = go.Get();
    ASSERT_EQ(after != nullptr, c.aliveAfter) << c.name;
    if (after) {
        EXPECT_EQ(after->activeSelf(), c.activeAfter) << c.name;
    }
    EXPECT_EQ(stopped, 0) << c.name;  // the event belongs to the Callback action
}

INSTANTIATE_TEST_SUITE_P(Actions, ParticleStopAction,
                         ::testing::Values(ActionCase{"none", StopAction::None, true, true},
                                           ActionCase{"disable", StopAction::Disable, false, true},
                                           ActionCase{"destroy", StopAction::Destroy, false, false}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(ParticleSystemTest, CapacityIsFixedAtCreation) {
    ParticleSystem* ps;
    {
        CreationBatch batch;
        ps = GameObject::Create("Small")->AddComponent<ParticleSystem>(5);
        ps->playOnAwake = false;
        // Four times more than the capacity of 5, so the surplus of 15 has to be dropped rather
        // than stored.
        ps->bursts = {{0.0f, 20}};
        ps->rateOverTime = 0.0f;
    }
    // Taken before the first particle exists, so that growth during emission would show as a
    // changed address.
    const Particle* storage = ps->particles().data();
    ps->Play();
    world.Frame(DT);
    EXPECT_EQ(ps->particleCount(), 5);
    EXPECT_EQ(ps->maxParticles(), 5);
    EXPECT_EQ(ps->particles().data(), storage);  // the same buffer, never reallocated
}

TEST_F(ParticleSystemTest, RateEmitsPerSecondOfGameTime) {
    auto* ps = GameObject::Create("Rate")->AddComponent<ParticleSystem>();
    ps->rateOverTime = 8.0f;
    // Far longer than the 3 s this test runs, so no particle dies and the count equals the number
    // emitted.
    ps->startLifetime = 100.0f;
    world.RunFrames(8, DT);  // playOnAwake: emitting from the start
    EXPECT_EQ(ps->particleCount(), 8);
    Time::SetTimeScale(0.0f);
    world.RunFrames(8, DT);
    EXPECT_EQ(ps->particleCount(), 8);  // frozen
    ps->useUnscaledTime = true;
    world.RunFrames(8, DT);
    EXPECT_EQ(ps->particleCount(), 16);
    // The time scale is global and outlives the fixture; left at 0 it would freeze the tests that
    // run after this one.
    Time::SetTimeScale(1.0f);
}

TEST_F(ParticleSystemTest, MotionColourAndSizeFollowTheirAge) {
    auto* ps = GameObject::Create("Fall")->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->rateOverTime = 0.0f;
    ps->startSpeed = 0.0f;
    ps->startLifetime = 1.0f;
    ps->startSize = 2.0f;
    ps->startColor = {1.0f, 0.5f, 0.5f, 1.0f};
    ps->gravityModifier = 1.0f;
    ps->colorOverLifetime = {true, {1, 1, 1, 1}, {1, 1, 1, 0}};
    ps->sizeOverLifetime = {true, 1.0f, 0.0f};
    ps->Emit(1);
    // Four steps of 0.125 s bring the particle to 0.5 s, exactly half of its 1 s life, so each
    // curve is read at its midpoint.
    for (int i = 0; i < 4; ++i) ps->Simulate(0.125f);
    ASSERT_EQ(ps->particleCount(), 1);
    const Particle& p = ps->particles()[0];
    EXPECT_FLOAT_EQ(p.age, 0.5f);
    // Velocity is integrated exactly; position by the same explicit steps: 9.81 * 0.125^2 * (1+2+3+4).
    EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-4);
    // The factors 1 to 4 mean that velocity is updated before position in each step. Moving first
    // would give 0+1+2+3 = 6 instead of 10, or about -0.92 instead of -1.53.
    EXPECT_NEAR(p.position.y, -9.81f * 0.125f * 0.125f * 10.0f, 1e-4);
    // Start colour times curve: alpha is 1 * 0.5, while green stays 0.5 * 1 because the curve
    // changes only alpha.
    EXPECT_NEAR(p.color.w, 0.5f, 1e-6);
    EXPECT_NEAR(p.color.x, 1.0f, 1e-6);
    EXPECT_NEAR(p.color.y, 0.5f, 1e-6);
    // Start size 2 times the curve's midpoint 0.5.
    EXPECT_NEAR(p.size, 1.0f, 1e-6);
}

TEST_F(ParticleSystemTest, ConeDirectionsStayInsideTheConeAroundTheTransformForward) {
    GameObject* go = GameObject::Create("Cone");
    go->transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));  // forward = +x
    auto* ps = go->AddComponent<ParticleSystem>(200);
    ps->playOnAwake = false;
    ps->shape = ParticleShape::Cone;
    ps->coneAngle = 10.0f;
    ps->startSpeed = 3.0f;
    ps->Emit(200);
    float widest = 0.0f;
    for (const Particle& p : ps->particles()) {
        EXPECT_NEAR(glm::length(p.velocity), 3.0f, 1e-4);
        // With forward along +x, velocity.x over speed is the cosine of the angle to the axis.
        // Rounding can push it just above 1, where acos gives NaN, hence the clamp.
        widest = std::max(widest, glm::degrees(std::acos(std::clamp(p.velocity.x / 3.0f, -1.0f, 1.0f))));
    }
    EXPECT_LE(widest, 10.0f + 1e-3f);
    EXPECT_GT(widest, 5.0f);  // spread, not a single ray
}

TEST_F(ParticleSystemTest, SameSeedSameParticles) {
    auto make = [](std::uint32_t seed) {
        auto* ps = GameObject::Create("S")->AddComponent<ParticleSystem>(16);
        ps->playOnAwake = false;
        ps->shape = ParticleShape::Sphere;
        ps->randomSeed = seed;
        ps->Emit(16);
        return ps;
    };
    ParticleSystem* a = make(7);
    ParticleSystem* b = make(7);
    ParticleSystem* c = make(8);
    bool differs = false;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(a->particles()[static_cast<std::size_t>(i)].velocity, b->particles()[static_cast<std::size_t>(i)].velocity);
        // One differing particle is enough; two seeds may agree on some of them.
        differs |= a->particles()[static_cast<std::size_t>(i)].velocity != c->particles()[static_cast<std::size_t>(i)].velocity;
    }
    EXPECT_TRUE(differs);
}

TEST_F(ParticleSystemTest, PlayOnAwakePlaysOnEveryActivation) {
    GameObject* go = GameObject::Create("Auto");
    auto* ps = go->AddComponent<ParticleSystem>();
    // No batch here: the system is already playing when these fields change, and the running cycle
    // must take up the new values for it to end below.
    ps->looping = false;
    ps->duration = 0.25f;
    ps->startLifetime = 0.1f;
    EXPECT_TRUE(ps->isPlaying());
    world.RunFrames(8, DT);
    EXPECT_FALSE(ps->isPlaying());
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, ClonedSystemHasNoParticlesAndNoListenersOfItsSource) {
    ParticleSystem* ps = MakeBurst();
    ps->Play();
    // The source now holds 10 live particles and one listener, so a copy that took over running
    // state would be caught.
    world.Frame(DT);
    GameObject* copy = Instantiate(ps->gameObject());
    auto* clone = copy->GetComponent<ParticleSystem>();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->particleCount(), 0);
    EXPECT_FALSE(clone->isPlaying());
    // Settings do carry over: the capacity and the burst list are those of the source.
    EXPECT_EQ(clone->maxParticles(), 64);
    EXPECT_EQ(clone->bursts.size(), 1u);
    EXPECT_FALSE(clone->StoppedEvent.HasListeners());
}

}  // namespace
}  // namespace zemba
