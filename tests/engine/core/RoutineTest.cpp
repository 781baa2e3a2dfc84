// Routines, delayed calls and events: the timing rules that battle flow, loading and voxel jobs use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace zemba {
namespace {

// The frame phases and the routines write to one log, so the tests read the order of events from
// positions in it.
class Runner : public Component {
public:
    std::vector<std::string> log;
    void Update() override { log.push_back("update"); }
    void LateUpdate() override { log.push_back("late"); }

    Routine Steps() {
        log.push_back("step1");
        co_await NextFrame{};
        log.push_back("step2");
        co_await WaitForSeconds{0.1f};
        log.push_back("step3");
    }
    // Inner suspends for a frame, so "outer-end" can come no earlier than the frame in which Inner
    // finishes.
    Routine Nested() {
        log.push_back("outer-begin");
        co_await Inner();
        log.push_back("outer-end");
    }
    Routine Inner() {
        log.push_back("inner-begin");
        co_await NextFrame{};
        log.push_back("inner-end");
    }
    // The flag is written through the pointer after the wait, so it must live as long as the
    // routine may still resume.
    Routine GameWait(float s, bool* done) {
        co_await WaitForSeconds{s};
        *done = true;
    }
    Routine RealWait(float s, bool* done) {
        co_await WaitForSecondsRealtime{s};
        *done = true;
    }
    Routine EndOfFrame() {
        co_await WaitForEndOfFrame{};
        log.push_back("eof");
        co_await WaitForEndOfFrame{};
        log.push_back("eof2");
    }
    Routine Until(const bool* flag) {
        co_await WaitUntil{[flag] { return *flag; }};
        log.push_back("until");
    }
    // Counts before it suspends, so StartRoutine alone already makes the count 1 and each later
    // resumption adds one.
    Routine Forever(int* ticks) {
        for (;;) {
            ++*ticks;
            co_await NextFrame{};
        }
    }
};

class RoutineTest : public ::testing::Test {
protected:
    World world;
    // Initialised after world because it is declared after it; the object needs a world to be
    // created in.
    Runner* runner = GameObject::Create("Runner")->AddComponent<Runner>();
    // Gives the first position of the entry, or the log's size when it is missing. Comparing with
    // size() therefore asks whether something has happened yet.
    std::size_t IndexOf(const std::string& s) const {
        return static_cast<std::size_t>(std::find(runner->log.begin(), runner->log.end(), s) - runner->log.begin());
    }
};

TEST_F(RoutineTest, RunsSynchronouslyToTheFirstSuspensionThenAfterUpdate) {
    runner->StartRoutine(runner->Steps());
    EXPECT_EQ(runner->log, std::vector<std::string>{"step1"});
    world.Frame(0.05);  // the routine suspended in frame 0; it resumes after Update of frame 1
    // This check alone would pass if "step2" were missing, since its index would then be the log's
    // size. The next one fails in that case, so the two belong together.
    EXPECT_LT(IndexOf("update"), IndexOf("step2"));
    EXPECT_LT(IndexOf("step2"), IndexOf("late"));
    world.Frame(0.05);
    // The 0.1 s wait began in frame 1, when "step2" was logged. Frame 2 brings it to 0.05 s and
    // frame 3 to 0.1 s, where it ends.
    EXPECT_EQ(IndexOf("step3"), runner->log.size());  // 0.05 of 0.1 s waited
    world.Frame(0.05);
    EXPECT_LT(IndexOf("step3"), runner->log.size());
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToItsEndFirst) {
    runner->StartRoutine(runner->Nested());
    EXPECT_EQ(runner->log, (std::vector<std::string>{"outer-begin", "inner-begin"}));
    world.Frame(0.02);
    // Takes out the entries of the frame phases, leaving the order of the two routines by itself.
    runner->log.erase(std::remove(runner->log.begin(), runner->log.end(), "update"), runner->log.end());
    runner->log.erase(std::remove(runner->log.begin(), runner->log.end(), "late"), runner->log.end());
    EXPECT_EQ(runner->log, (std::vector<std::string>{"outer-begin", "inner-begin", "inner-end", "outer-end"}));
}

TEST_F(RoutineTest, TimeScaleZeroStallsGameWaitsButNotRealWaits) {
    bool game = false, real = false;
    runner->StartRoutine(runner->GameWait(0.5f, &game));
    runner->StartRoutine(runner->RealWait(0.5f, &real));
    Time::SetTimeScale(0.0f);
    // 40 frames of 0.02 s are 0.8 s of real time, well past the 0.5 s wait, but add nothing to
    // scaled time.
    world.RunFrames(40, 0.02);
    EXPECT_FALSE(game);
    EXPECT_TRUE(real);
    Time::SetTimeScale(1.0f);
    // The game wait still has its whole 0.5 s to go, which is 25 frames; 26 take it past the end.
    world.RunFrames(26, 0.02);
    EXPECT_TRUE(game);
}

TEST_F(RoutineTest, EndOfFrameResumesAfterLateUpdateOfTheSameFrameAndNotTwiceInOnePass) {
    world.Frame(0.02);
    // Drops the entries of the first frame, so that the "late" found below belongs to the frame in
    // which the routine resumes.
    runner->log.clear();
    runner->StartRoutine(runner->EndOfFrame());
    world.Frame(0.02);
    EXPECT_LT(IndexOf("late"), IndexOf("eof"));
    // The second wait starts during the end-of-frame pass that resumed the first. If that pass
    // also took newly added waits, "eof2" would appear here already.
    EXPECT_EQ(IndexOf("eof2"), runner->log.size());
    world.Frame(0.02);
    EXPECT_LT(IndexOf("eof2"), runner->log.size());
}

TEST_F(RoutineTest, WaitUntilChecksOncePerFrame) {
    // The routine holds a pointer to this flag and sees the change at its next check, with nothing
    // to notify it.
    bool flag = false;
    runner->StartRoutine(runner->Until(&flag));
    world.RunFrames(3, 0.02);
    EXPECT_EQ(IndexOf("until"), runner->log.size());
    flag = true;
    world.Frame(0.02);
    EXPECT_LT(IndexOf("until"), runner->log.size());
}

// All three counters stand at 2 after one frame: one from the start and one from the resumption.
// Destruction is deferred, so the first runs once more and reaches 3, while deactivation and
// StopRoutine take effect at once and leave the others at 2.
TEST_F(RoutineTest, StopsWithItsOwnerAndOnDeactivationAndOnRequest) {
    int a = 0, b = 0, c = 0;
    runner->StartRoutine(runner->Forever(&a));
    Runner* other = GameObject::Create("Other")->AddComponent<Runner>();
    other->StartRoutine(other->Forever(&b));
    Runner* third = GameObject::Create("Third")->AddComponent<Runner>();
    RoutineHandle h = third->StartRoutine(third->Forever(&c));
    EXPECT_TRUE(h);
    world.Frame(0.02);
    EXPECT_EQ(a, 2);
    Object::Destroy(&runner->gameObject());
    other->gameObject().SetActive(false);
    third->StopRoutine(h);
    EXPECT_FALSE(h);
    world.RunFrames(3, 0.02);
    EXPECT_EQ(a, 3);  // it still ran in the frame of the destroy request
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 2);
}

// Tells a delayed call from a direct one: insideCaller is true just while Invoke is on the stack,
// so a handler run from within Invoke would set ranInsideCaller.
class Caller : public Component {
public:
    int calls = 0;
    bool insideCaller = false;
    bool ranInsideCaller = false;
    void Awake() override {
        RegisterInvokable("DelayedBuild", [this] {
            ++calls;
            if (insideCaller) ranInsideCaller = true;
        });
    }
    void CallNow() {
        insideCaller = true;
        Invoke("DelayedBuild", 0.0f);
        insideCaller = false;
    }
};

TEST(Invoke, ZeroDelayRunsInTheNextPassAndEveryPendingCallRuns) {
    World world;
    Caller* c = GameObject::Create("C")->AddComponent<Caller>();
    // Two calls under one name stay two pending calls; the second neither replaces the first nor
    // merges with it, so one frame brings the count to 2.
    c->CallNow();
    c->CallNow();
    EXPECT_EQ(c->calls, 0);
    EXPECT_TRUE(c->IsInvoking("DelayedBuild"));
    world.Frame(0.02);
    EXPECT_EQ(c->calls, 2);
    EXPECT_FALSE(c->ranInsideCaller);
    // At 0.02 s a frame, 0.1 s is five frames: after four the count is still 2, and the fifth
    // makes it 3.
    c->Invoke("DelayedBuild", 0.1f);
    world.RunFrames(4, 0.02);
    EXPECT_EQ(c->calls, 2);
    world.Frame(0.02);
    EXPECT_EQ(c->calls, 3);
}

TEST(Invoke, CancelledWhenTheOwnerIsDestroyed) {
    World world;
    Caller* c = GameObject::Create("C")->AddComponent<Caller>();
    // Would fall due in the third of the ten frames below, after the owner is gone.
    c->Invoke("DelayedBuild", 0.05f);
    Object::Destroy(&c->gameObject());
    world.RunFrames(10, 0.02);  // nothing to call into; must not crash
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST(EventTest, HandlersRunInAddOrderAndMayRemoveThemselvesOrOthersDuringARaise) {
    Event<int> e;
    std::vector<std::string> calls;
    // Declared ahead of the first handler because that handler captures it by reference; it gets
    // its real value before the first raise.
    ListenerId second = 0;
    // The handler names the variable its own Add call is initialising. That works because it reads
    // the id during a raise, by which time Add has returned.
    ListenerId first = e.Add([&](int v) {
        calls.push_back("first" + std::to_string(v));
        e.Remove(first);   // itself
        e.Remove(second);  // a later one: not called in this raise any more
    });
    second = e.Add([&](int) { calls.push_back("second"); });
    e.Add([&](int) {
        calls.push_back("third");
        e.Add([&](int) { calls.push_back("added"); });  // waits for the next raise
    });
    e.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first1", "third"}));
    calls.clear();
    // The third handler adds another "added" in this raise too, yet the word appears once, because
    // the new one waits its turn like the one before.
    e.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"third", "added"}));
}

struct Listener {
    int hits = 0;
    void OnHit() { ++hits; }
};

// Each Add makes an entry of its own and each Remove takes away one. Two entries give 2 hits, the
// one left gives a third, and Remove returns false when none remains.
TEST(EventTest, MethodAddedTwiceIsCalledTwiceAndRemovedOneAtATime) {
    Event<> e;
    Listener l;
    EXPECT_FALSE(e.HasListeners());
    e.Add(&l, &Listener::OnHit);
    e.Add(&l, &Listener::OnHit);
    e.Invoke();
    EXPECT_EQ(l.hits, 2);
    EXPECT_TRUE(e.Remove(&l, &Listener::OnHit));
    e.Invoke();
    EXPECT_EQ(l.hits, 3);
    EXPECT_TRUE(e.Remove(&l, &Listener::OnHit));
    EXPECT_FALSE(e.Remove(&l, &Listener::OnHit));
    EXPECT_FALSE(e.HasListeners());
}

}  // namespace
}  // namespace zemba
