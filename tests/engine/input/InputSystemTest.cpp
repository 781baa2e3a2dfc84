// The frame's finger list: phases as a frame sees them, the mouse as one finger, and presses handed
// to the UI after the list already shows the finger.
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEventSystem.h"

namespace zemba {
namespace {

// Drives the input system through whole world frames: finger calls made between frames become
// visible in the list once the next frame has run.
class InputSystemTest : public ::testing::Test {
protected:
    InputSystemTest() {
        Screen::SetSize(800, 600);
        world.AddSystem(&input);
        // The setting is static and one of the tests turns it off, so it is set anew for each
        // test.
        Input::SetMultiTouchEnabled(true);
    }
    World world;
    InputSystem input;
};

TEST_F(InputSystemTest, AFingerGoesThroughBeganMovedStationaryEndedAndLeaves) {
    struct Step {
        const char* what;
        int event;  // 0 none, 1 down, 2 move, 3 up
        glm::vec2 at;
        int count;
        TouchPhase phase;
    };
    // One finger's life, one frame per row, each row building on the one before. A move to the
    // point where the finger already is reads as Stationary, so the phase follows the change in
    // position and not the arrival of an event.
    const Step steps[] = {
        {"down", 1, {10, 20}, 1, TouchPhase::Began},
        {"moved", 2, {15, 20}, 1, TouchPhase::Moved},
        {"held still", 0, {}, 1, TouchPhase::Stationary},
        {"move to the same spot", 2, {15, 20}, 1, TouchPhase::Stationary},
        {"lifted", 3, {30, 40}, 1, TouchPhase::Ended},
        {"gone", 0, {}, 0, TouchPhase::Began},
    };
    for (const Step& s : steps) {
        if (s.event == 1) input.FingerDown(7, s.at);
        if (s.event == 2) input.FingerMove(7, s.at);
        if (s.event == 3) input.FingerUp(7, s.at);
        world.Frame(0.016);
        ASSERT_EQ(Input::touchCount(), s.count) << s.what;
        // With no touch there is nothing to index, so the phase given in the "gone" row is a
        // filler that is never compared.
        if (s.count == 0) continue;
        EXPECT_EQ(Input::GetTouch(0).fingerId, 7) << s.what;
        EXPECT_EQ(Input::GetTouch(0).phase, s.phase) << s.what;
    }
}

// The finger is down and up before the list is ever read. It must still appear for one frame, or a
// quick tap would be lost; it skips Began and carries the lift point, not the press point.
TEST_F(InputSystemTest, ATapWithinOneFrameIsListedOnceAsEndedAtItsLiftPoint) {
    input.FingerDown(0, {100, 100});
    input.FingerUp(0, {120, 90});
    world.Frame(0.016);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).screenPosition, glm::vec2(120, 90));
}

// Finger 3 goes down before finger 1, so an order by id would swap them. An index is a place in
// the list, while FindTouch looks up by finger id.
TEST_F(InputSystemTest, FingersKeepTheOrderTheyWentDownIn) {
    input.FingerDown(3, {1, 1});
    world.Frame(0.016);
    input.FingerDown(1, {2, 2});
    world.Frame(0.016);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    ASSERT_NE(Input::FindTouch(1), nullptr);
    EXPECT_EQ(Input::FindTouch(1)->screenPosition, glm::vec2(2, 2));
}

TEST_F(InputSystemTest, WithTrackingOffTheListReadsEmpty) {
    Input::SetMultiTouchEnabled(false);
    input.FingerDown(0, {5, 5});
    world.Frame(0.016);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::FindTouch(0), nullptr);
    // An index past the end gives a touch with finger id -1 instead of failing.
    EXPECT_EQ(Input::GetTouch(3).fingerId, -1);
}

// What a recorder copies: the frame's events as applied, moves of one finger collapsed into the last.
TEST_F(InputSystemTest, AppliedEventsAreTheFramesEventsAsApplied) {
    using K = InputSystem::FingerEventKind;
    input.FingerDown(2, {10, 10});
    input.FingerMove(2, {11, 10});
    input.FingerMove(2, {12, 10});
    input.FingerDown(5, {50, 60});
    input.FingerCancel(5);
    world.Frame(0.016);
    // A span is a view and owns nothing, so it is read here before the next frame replaces the
    // events.
    const std::span<const InputSystem::FingerEvent> applied = input.AppliedEvents();
    ASSERT_EQ(applied.size(), 4u);
    // Five calls give four events, because the two moves of finger 2 become one at its last point,
    // (12, 10). A cancel is given no position and reads as (0, 0).
    const std::pair<K, glm::vec2> expected[] = {{K::Down, {10, 10}}, {K::Move, {12, 10}}, {K::Down, {50, 60}}, {K::Cancel, {0, 0}}};
    for (std::size_t i = 0; i < applied.size(); ++i) {
        EXPECT_EQ(applied[i].kind, expected[i].first) << i;
        EXPECT_EQ(applied[i].position, expected[i].second) << i;
    }
    world.Frame(0.016);
    EXPECT_TRUE(input.AppliedEvents().empty()) << "a quiet frame applies nothing";
}

// A replay: the live calls (the platform's, a scene's scripted finger) are ignored, and the events
// played give the frame exactly what the recorded frame had.
TEST_F(InputSystemTest, PlaybackIgnoresLiveFingersAndAppliesThePlayedOnes) {
    using K = InputSystem::FingerEventKind;
    input.SetPlayback(true);
    // A live press that must leave no trace: the list below holds one touch, and it is finger 4.
    input.FingerDown(Input::MOUSE_FINGER_ID, {400, 300});
    const InputSystem::FingerEvent recorded[] = {{K::Down, 4, {30, 40}}, {K::Move, 4, {31, 40}}};
    input.Play(recorded);
    world.Frame(0.016);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 4);
    EXPECT_EQ(Input::GetTouch(0).screenPosition, glm::vec2(31, 40));
    // A press and a move in the same frame read as Began at the moved-to point, (31, 40), just as
    // they would from a live finger.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.AppliedEvents().size(), 2u) << "what a recording of this frame holds";

    input.SetPlayback(false);
    // Finger 4 was pressed by the playback and is still in the list when it ends, so a live lift
    // with the same id can finish it.
    input.FingerUp(4, {32, 40});
    world.Frame(0.016);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended) << "live fingers count again once playback ends";
}

// A handler that records what the list held when the press arrived.
class PressProbe : public Component, public IPointerDownHandler {
public:
    void OnPointerDown(const PointerEventData& data) override {
        ++presses;
        // Read inside the handler, since the order within the frame is the point; a look at the
        // list after the frame could not show it.
        fingersListed = Input::touchCount();
        at = data.position;
    }
    int presses = 0;
    // Starts at -1 so that a press that never came differs from one that came while the list was
    // empty.
    int fingersListed = -1;
    glm::vec2 at{0.0f};
};

TEST_F(InputSystemTest, PressesReachTheUiAfterTheFingerIsListed) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject::Create("Events")->AddComponent<UiEventSystem>();
    GameObject* panel = GameObject::Create("Panel", &canvas->transform());
    auto* rt = panel->AddComponent<RectTransform>();
    // Anchors from corner to corner with no size delta stretch the panel over its whole parent, so
    // the press at (400, 300), the middle of the 800 by 600 screen, lands on it.
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    panel->AddComponent<Image>();
    auto* probe = panel->AddComponent<PressProbe>();
    world.Frame(0.016);

    input.FingerDown(Input::MOUSE_FINGER_ID, {400, 300});
    world.Frame(0.016);
    // The press count guards the checks after it: without a press, the other two fields would just
    // hold their starting values.
    EXPECT_EQ(probe->presses, 1);
    EXPECT_EQ(probe->fingersListed, 1);
    EXPECT_EQ(probe->at, glm::vec2(400, 300));
}

}  // namespace
}  // namespace zemba
