// The world paused: no game phase runs and the clock stands still, so a run paused for any number of
// frames goes on exactly as one that never paused; the application's pause is announced once however
// many sources hold it; only the player's own pause lets input through to a pause overlay.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/tween/TweenEngine.h"

namespace zemba {
namespace {

// At this length 60 frames make one second of game time, so the 20 frames before a pause cover
// about 0.333 s.
constexpr double FRAME = 1.0 / 60.0;  // leaves a remainder in the fixed-step accumulator

// Something of every kind of game work that a paused frame must not do.
class Busy : public Component {
public:
    // Starts one wait of each sort, with lengths that straddle the pause in Play, which comes
    // after 20 frames. The 0.3 s call takes about 18 frames and falls before it, while the 0.5 s
    // wait takes about 30 and is still running when the world stops. The tween runs longer than
    // the 20 frames, so it is caught halfway.
    void Start() override {
        ++starts;
        StartRoutine(EveryFrame());
        StartRoutine(AfterRealSeconds());
        Invoke("Late", 0.3f);
        World::Current().tweens().To<float>(this, [this] { return tweened; }, [this](float v) { tweened = v; }, 1.0f, 1.0f)
            .SetUpdate(true);
    }
    // The name has to be known before Start invokes it. Storing the frame number rather than a
    // flag lets a call that came one frame early or late show up as a difference.
    void Awake() override { RegisterInvokable("Late", [this] { invokedAtFrame = Time::frameCount(); }); }
    void FixedUpdate() override { ++fixedSteps; }
    void Update() override { ++updates; }
    void LateUpdate() override { ++lateUpdates; }

    // Has no end of its own. The count goes up after each resumption, so the first run up to
    // co_await adds nothing.
    Routine EveryFrame() {
        for (;;) {
            co_await NextFrame{};
            ++routineFrames;
        }
    }
    // Real time is what a pause could most easily let slip by: 40 paused frames of 0.05 s would
    // satisfy this wait four times if they counted.
    Routine AfterRealSeconds() {
        co_await WaitForSecondsRealtime{0.5f};
        realWaitAtFrame = Time::frameCount();
    }

    int starts = 0, fixedSteps = 0, updates = 0, lateUpdates = 0, routineFrames = 0;
    // Zero stands for "has not happened yet", which the test relies on when it expects
    // invokedAtFrame to be above 0.
    std::uint64_t invokedAtFrame = 0, realWaitAtFrame = 0;
    float tweened = 0.0f;
};

// Holds plain copies, because the world and its Busy object are gone once Play returns.
struct Outcome {
    // Snapshot fills these by position, and the four counters share one type. Changing the order
    // here without changing it there still compiles and mixes the counts up.
    int fixedSteps, updates, lateUpdates, routineFrames;
    std::uint64_t invokedAtFrame, realWaitAtFrame;
    float tweened;
    World::Clock clock;
};

// Compares the floating-point times bit by bit, with no tolerance, so even an error in the last
// place from one extra addition counts as a difference. The accumulator is included because a
// changed remainder would shift later fixed steps although the visible time still agreed.
bool SameClock(const World::Clock& a, const World::Clock& b) {
    return std::memcmp(&a.time, &b.time, sizeof a.time) == 0 && std::memcmp(&a.unscaledTime, &b.unscaledTime, sizeof a.time) == 0 &&
           std::memcmp(&a.fixedTime, &b.fixedTime, sizeof a.time) == 0 &&
           std::memcmp(&a.accumulator, &b.accumulator, sizeof a.accumulator) == 0 && a.frameCount == b.frameCount;
}

Outcome Snapshot(const Busy& b, const World& w) {
    return {b.fixedSteps, b.updates, b.lateUpdates, b.routineFrames, b.invokedAtFrame, b.realWaitAtFrame, b.tweened, w.clock};
}

// Uses EXPECT throughout, so one run reports each field that differs instead of stopping at the
// first. The tweened value is also compared exactly.
void ExpectSame(const Outcome& a, const Outcome& b, const std::string& what) {
    EXPECT_EQ(a.fixedSteps, b.fixedSteps) << what;
    EXPECT_EQ(a.updates, b.updates) << what;
    EXPECT_EQ(a.lateUpdates, b.lateUpdates) << what;
    EXPECT_EQ(a.routineFrames, b.routineFrames) << what;
    EXPECT_EQ(a.invokedAtFrame, b.invokedAtFrame) << what;
    EXPECT_EQ(a.realWaitAtFrame, b.realWaitAtFrame) << what;
    EXPECT_EQ(a.tweened, b.tweened) << what;
    EXPECT_TRUE(SameClock(a.clock, b.clock)) << what << ": game time " << a.clock.time << " vs " << b.clock.time
                                             << ", accumulator " << a.clock.accumulator << " vs " << b.clock.accumulator;
}

// 20 frames, then (when `source` is given) 40 paused frames of a long frame time, then 40 more frames.
Outcome Play(const PauseSource* source, Outcome* atPause = nullptr, Outcome* afterPause = nullptr) {
    // Each call plays in a world of its own, so two runs begin from the same clock and can be
    // compared frame by frame.
    World world;
    Busy* busy = GameObject::Create("Busy")->AddComponent<Busy>();
    world.RunFrames(20, FRAME);
    // With a null source the 20 and 40 frames follow each other directly, which makes the
    // reference run.
    if (source) {
        // Taken before SetPaused, so that a change made by the act of pausing itself would also
        // show against the later snapshot.
        if (atPause) *atPause = Snapshot(*busy, world);
        world.SetPaused(*source, true);
        world.RunFrames(40, 0.05);  // two seconds away: 100 steps' worth, the real wait twice over
        // Read after frames that were each given 0.05 s, so a zero here shows that the paused
        // frame's length was dropped and not merely scaled.
        EXPECT_EQ(Time::deltaTime(), 0.0f);
        EXPECT_EQ(Time::unscaledDeltaTime(), 0.0f);
        if (afterPause) *afterPause = Snapshot(*busy, world);
        world.SetPaused(*source, false);
    }
    // Brings the total to 60 running frames in both kinds of run. Any catching up on the two
    // seconds away would show here as extra fixed steps or a later clock.
    world.RunFrames(40, FRAME);
    return Snapshot(*busy, world);
}

class PausedWorld : public ::testing::TestWithParam<PauseSource> {};

TEST_P(PausedWorld, RunsNoGamePhaseAndGoesOnAsIfItNeverPaused) {
    const PauseSource source = GetParam();
    Outcome atPause{}, afterPause{};
    const Outcome paused = Play(&source, &atPause, &afterPause);
    // Two separate claims are checked. This one says nothing moved during the pause; the
    // comparison with the unpaused run below says nothing was made up for, or lost, after it.
    ExpectSame(afterPause, atPause, "while paused");
    const Outcome never = Play(nullptr);
    ExpectSame(paused, never, "paused and resumed, against never paused");
    // Not a trivial run: every kind of work happened, some of it after the pause.
    EXPECT_GT(never.fixedSteps, atPause.fixedSteps);
    EXPECT_GT(never.realWaitAtFrame, atPause.clock.frameCount) << "the real-time wait was still running at the pause";
    EXPECT_GT(never.invokedAtFrame, 0u);
    EXPECT_GT(never.tweened, atPause.tweened);
}

// The sources are listed by hand, so a new PauseSource is not covered until it is added here.
INSTANTIATE_TEST_SUITE_P(EverySource, PausedWorld,
                         ::testing::Values(PauseSource::WindowFocus, PauseSource::WindowMinimized, PauseSource::Background,
                                           PauseSource::Scripted, PauseSource::Player));

// Counts the phases that reach a system and writes pause announcements to a log owned by the test.
// The log must be set before an application pause is announced, since ApplicationPause writes
// through the pointer without checking it.
struct Recorder : FrameSystem {
    std::vector<std::string>* log = nullptr;
    bool overlay = false;  // takes taps while the player has paused
    int inputs = 0, renders = 0, ends = 0;
    void ApplicationPause(bool paused) override { log->push_back(paused ? "system away" : "system back"); }
    void Input() override { ++inputs; }
    void Render() override { ++renders; }
    void EndOfFrame() override { ++ends; }
    bool InputWhilePaused() const override { return overlay; }
};

TEST(ApplicationPause, IsAnnouncedOnceWhileAnySourceHoldsItEventFirstAndBackSystemsFirst) {
    World world;
    std::vector<std::string> log;
    // The system and the event handler write to the same log, which is what makes their order
    // relative to each other visible.
    Recorder recorder;
    recorder.log = &log;
    world.AddSystem(&recorder);
    world.ApplicationPauseEvent.Add([&](bool paused) { log.push_back(paused ? "event away" : "event back"); });
    struct Step {
        PauseSource source;
        bool paused;
        // What this one call announces, in order; the log is cleared before each step.
        std::vector<std::string> heard;
        bool worldPaused, applicationPaused;
    };
    // The rows are one sequence and each starts from the state the last one left. WindowFocus is
    // set twice but released once, and the pause still ends when WindowMinimized lets go. A source
    // is therefore held or not held, never counted: with a count, focus would still hold one and
    // nothing would be announced in that row.
    const std::vector<Step> steps{
        {PauseSource::Player, true, {}, true, false},  // the player's pause is the game's, not the application's
        {PauseSource::WindowFocus, true, {"event away", "system away"}, true, true},
        {PauseSource::WindowMinimized, true, {}, true, true},
        {PauseSource::WindowFocus, true, {}, true, true},
        {PauseSource::WindowFocus, false, {}, true, true},  // still minimised
        {PauseSource::Background, false, {}, true, true},   // was never set
        {PauseSource::WindowMinimized, false, {"system back", "event back"}, true, false},
        {PauseSource::Player, false, {}, false, false},
        {PauseSource::Scripted, true, {"event away", "system away"}, true, true},
        {PauseSource::Scripted, false, {"system back", "event back"}, false, false},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        log.clear();
        world.SetPaused(steps[i].source, steps[i].paused);
        EXPECT_EQ(log, steps[i].heard) << "step " << i;
        EXPECT_EQ(world.isPaused(), steps[i].worldPaused) << "step " << i;
        EXPECT_EQ(world.isApplicationPaused(), steps[i].applicationPaused) << "step " << i;
    }
    // Locals are destroyed in reverse order, so the recorder goes before the world. Without this
    // call the world would be left holding a pointer to a dead system.
    world.RemoveSystem(&recorder);
}

TEST(ApplicationPause, APausedFrameDrawsAndOnlyThePlayersPauseLetsTapsThrough) {
    World world;
    std::vector<std::string> log;
    Recorder game, overlay;
    // Both need a log although this test never reads it, because the Background pause below is
    // announced to them.
    game.log = overlay.log = &log;
    overlay.overlay = true;
    world.AddSystem(&game);
    world.AddSystem(&overlay);
    GameObject* doomed = GameObject::Create("Doomed");
    // Turns false once the object is destroyed, so it can be tested without touching the object
    // itself.
    const Ref<GameObject> ref(doomed);

    world.SetPaused(PauseSource::Player, true);
    Object::Destroy(doomed);
    world.RunFrames(3, FRAME);
    EXPECT_EQ(overlay.inputs, 3) << "the pause overlay takes taps";
    EXPECT_EQ(game.inputs, 0);
    EXPECT_TRUE(ref) << "destruction waits for the game to go on";

    // Laid on top of the player's pause, which is still held. The overlay stays at 3 inputs, while
    // renders and frame ends go on from 3 to 6.
    world.SetPaused(PauseSource::Background, true);
    world.RunFrames(3, FRAME);
    EXPECT_EQ(overlay.inputs, 3) << "what came in while the application was away waits for its return";
    EXPECT_EQ(game.renders, 6);
    EXPECT_EQ(overlay.ends, 6);

    // Both sources must let go before a frame is an ordinary one again. The next frame gives the
    // game its first input and carries out the destruction asked for during the pause.
    world.SetPaused(PauseSource::Background, false);
    world.SetPaused(PauseSource::Player, false);
    world.Frame(FRAME);
    EXPECT_EQ(game.inputs, 1);
    EXPECT_FALSE(ref);
    world.RemoveSystem(&game);
    world.RemoveSystem(&overlay);
}

}  // namespace
}  // namespace zemba
