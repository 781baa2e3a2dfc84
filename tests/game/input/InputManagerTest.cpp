// One-finger touch tracking: records in screen widths, one start, one continue per later frame, one
// end, the record cleared the frame after, and the presses that never start a touch.
#include "tests/game/input/TouchFixture.h"

namespace zemba::test {
namespace {

using InputManagerTest = TouchFixture;

// Feeds finger events in pixels to the input, runs frames, and checks what the manager made of
// them: its state, its current record, and the start, continue and end records the fixture
// collects. Events take effect in the next frame, so nearly every step is an event followed by a
// Frame. A touch goes from None to Start, Continue and End, then back to None a frame later, and
// one finger owns it throughout.
TEST_F(InputManagerTest, RecordsAreInScreenWidthsForBothAxes) {
    input.FingerDown(1, {540, 960});
    Frame();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(continues.empty()) << "no continue event in the frame of touch-down";
    // Both axes are divided by the width of 1080: 540 / 1080 = 0.5 and 960 / 1080 = 0.8889,
    // written here as 0.889. Dividing y by the height would give another number.
    ExpectVec(starts[0].initialPos, {0.5f, 0.889f, 0}, "initialPos");
    ExpectVec(starts[0].absoluteDelta, {0, 0, 0}, "absoluteDelta");
    ExpectVec(starts[0].frameDelta, {0, 0, 0}, "frameDelta");
    EXPECT_EQ(manager->touchState, InputManager::TouchState::Start);
    // This field stays in pixels, unlike the records.
    EXPECT_EQ(manager->fingerScreenPos, glm::vec3(540, 960, 0));

    input.FingerMove(1, {756, 960});
    Frame();
    ASSERT_EQ(continues.size(), 1u);
    // 756 / 1080 = 0.7, which is 0.2 from the start point.
    ExpectVec(continues[0].currentPos, {0.7f, 0.889f, 0}, "currentPos");
    ExpectVec(continues[0].absoluteDelta, {0.2f, 0, 0}, "absoluteDelta");
    EXPECT_EQ(manager->touchState, InputManager::TouchState::Continue);
}

TEST_F(InputManagerTest, ATouchGivesOneStartAContinuePerFrameOneEndThenAClearedRecord) {
    input.FingerDown(1, {100, 100});
    Frame();
    // The finger does not move in these frames, yet each one still gives a continue event.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(continues.size(), 3u);
    // Lifts at a point no move event reported, so the end record must take its position from the
    // lift itself.
    input.FingerUp(1, {300, 100});
    Frame();
    ASSERT_EQ(ends.size(), 1u);
    // The count has not grown: the frame that ends a touch sends no continue event.
    EXPECT_EQ(continues.size(), 3u);
    ExpectVec(ends[0].currentPos, {300 / SCREEN_W, 100 / SCREEN_W, 0}, "lift-off position");
    EXPECT_EQ(manager->touchState, InputManager::TouchState::End);
    EXPECT_EQ(manager->fingerScreenPos, glm::vec3(300, 100, 0));
    Frame();
    EXPECT_EQ(manager->touchState, InputManager::TouchState::None);
    ExpectVec(manager->touchData.currentPos, {0, 0, 0}, "cleared the frame after");
    ExpectVec(manager->touchData.initialPos, {0, 0, 0}, "cleared the frame after");
}

TEST_F(InputManagerTest, ACancelledTouchEndsWhereTheFingerWasLastSeen) {
    input.FingerDown(1, {100, 100});
    Frame();
    input.FingerMove(1, {250, 400});
    Frame();
    ASSERT_EQ(continues.size(), 1u);
    // A cancel carries no position, so the end record falls back on the last move, to (250, 400).
    input.FingerCancel(1);  // the platform took the touch away (a call, a system gesture)
    Frame();
    ASSERT_EQ(ends.size(), 1u);
    ExpectVec(ends[0].currentPos, {250 / SCREEN_W, 400 / SCREEN_W, 0}, "last seen position");
    EXPECT_EQ(manager->touchState, InputManager::TouchState::End);
    // The finger is already released while the state still reads End, so the two must not be taken
    // for the same signal.
    EXPECT_EQ(manager->activeFingerId(), InputManager::NO_FINGER);
    Frame();
    EXPECT_EQ(manager->touchState, InputManager::TouchState::None);
    EXPECT_EQ(continues.size(), 1u);
    EXPECT_EQ(ends.size(), 1u);
    // The surface takes the next touch as usual.
    input.FingerDown(2, {500, 500});
    Frame();
    EXPECT_EQ(starts.size(), 2u);
    EXPECT_EQ(manager->activeFingerId(), 2);
}

TEST_F(InputManagerTest, ATapLiftedTheFrameAfterTouchDownHasNoContinueEvent) {
    input.FingerDown(1, {500, 500});
    Frame();
    input.FingerUp(1, {500, 500});
    Frame();
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_TRUE(continues.empty());
}

TEST_F(InputManagerTest, ASecondFingerChangesNothing) {
    input.FingerDown(1, {500, 500});
    Frame();
    // Both events fall in the same frame, so the second finger going down must neither take over
    // the touch nor hide the first one's move.
    input.FingerDown(2, {900, 1500});
    input.FingerMove(1, {510, 500});
    Frame();
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_EQ(manager->activeFingerId(), 1);
    ExpectVec(continues.back().currentPos, {510 / SCREEN_W, 500 / SCREEN_W, 0}, "still the first finger");
    input.FingerUp(2, {900, 1500});
    Frame();
    EXPECT_TRUE(ends.empty()) << "the second finger lifting ends nothing";
}

TEST_F(InputManagerTest, WithoutSmoothingFrameDeltaIsTheMoveSinceTheLastContinueEvent) {
    manager->frameDeltaSmoothing = 0.0f;
    input.FingerDown(1, {100, 100});
    Frame();
    // The first value repeats the start point, so the first continue event measures 0. After it
    // come 154 - 100 = 54 and 262 - 154 = 108 pixels, then 0 for a finger that rests.
    const float xs[] = {100, 154, 262, 262};
    for (float x : xs) {
        input.FingerMove(1, {x, 100});
        Frame();
    }
    ASSERT_EQ(continues.size(), 4u);
    const float expected[] = {0, 54 / SCREEN_W, 108 / SCREEN_W, 0};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(continues[i].frameDelta.x, expected[i], 1e-5) << i;
}

TEST_F(InputManagerTest, WithSmoothingTheTrailingPointLags) {
    manager->frameDeltaSmoothing = 0.5f;
    input.FingerDown(1, {0, 0});
    Frame();
    Frame();  // first continue at the start point
    input.FingerMove(1, {108, 0});
    Frame();
    Frame();
    // The second move frame measures against a trail that covered 1 - e^(-2/60) of the first step only.
    const float step = 108 / SCREEN_W;
    // The step is 108 / 1080 = 0.1, and the trail still has e^(-2/60), about 0.967, of it to
    // cover, which leaves 0.0967. The tolerance is tight enough to tell that from an unsmoothed 0
    // or the full 0.1.
    EXPECT_NEAR(continues.back().frameDelta.x, step * std::exp(-2.0f / 60.0f), 1e-4);
}

TEST_F(InputManagerTest, APressOnAButtonNeverStartsATouch) {
    input.FingerDown(1, {50, SCREEN_H - 50});
    Frame();
    // A second frame would also catch a start that came late.
    Frame();
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(manager->touchState, InputManager::TouchState::None);
}

// Only the kept-alive managers skip their set-up when stray: a second input manager still turns
// finger tracking on, then goes, and the first keeps tracking.
TEST_F(InputManagerTest, AStrayCopyRunsItsSetUpAndTheFirstKeepsTracking) {
    // Switched off first, so the true value below can only come from the copy's own set-up.
    Input::SetMultiTouchEnabled(false);
    Ref<GameObject> copy(GameObject::Create("InputManager (copy)"));
    copy->AddComponent<InputManager>();
    // Checked before a frame runs, which shows the set-up happens while the component is being
    // added.
    EXPECT_TRUE(Input::multiTouchEnabled());
    Frame();
    // The reference turns false once the object it points to is gone, here after one frame.
    EXPECT_FALSE(copy);
    EXPECT_EQ(InputManager::instance(), manager);
    input.FingerDown(1, {540, 960});
    Frame();
    Frame();
    // Down and two frames give one start and one continue, so the touch is tracked once and not
    // twice.
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_EQ(continues.size(), 1u);
}

}  // namespace
}  // namespace zemba::test
