// The joystick: the knob clamped to the stick range, the output through the response curve, the
// arrow's signed angle, and easing back to rest once the level is over.
#include <glm/geometric.hpp>

#include "engine/math/Math.h"
#include "engine/render/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/framework/GameManager.h"
#include "game/input/JoystickManager.h"
#include "tests/game/input/TouchFixture.h"

namespace zemba::test {
namespace {

// The joystick on the touch screen. Its options are authored before its creation step, so each
// fixture below builds the one it needs.
class JoystickFixture : public TouchFixture {
protected:
    struct Options {
        bool fadeOutAtRelease = false;
        bool idleAnimation = false;  // an enabled animator below the joystick
    };
    void Build(Options options) {
        game = GameObject::Create("GameManager")->AddComponent<GameManager>();
        GameObject* root = GameObject::Create("Joystick", &canvas->transform());
        RectTransform::Require(*root);
        {
            CreationBatch batch;  // the authored references are set before the joystick's creation step
            joystick = root->AddComponent<JoystickManager>();
            joystick->stickRange = 0.1f;
            joystick->inputCurve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 0.8f);
            joystick->screenRestPosition = {0.5f, 0.15f};
            joystick->fadeOutAtRelease = options.fadeOutAtRelease;
            if (options.fadeOutAtRelease) {
                root->AddComponent<CanvasGroup>();
                root->AddComponent<CanvasVisibilityController>()->startHidden = true;
            }
            cradle = Piece("Cradle", root->transform());
            stick = Piece("Stick", cradle->transform());
            arrow = Piece("Arrow", cradle->transform());
            if (options.idleAnimation) idle = stick->gameObject().AddComponent<Animator>("JoystickIdle");
            joystick->cradle = cradle;
            joystick->stick = stick;
            joystick->directionIndicator = arrow;
        }
        Frame();
        Frame();
    }
    RectTransform* Piece(const char* name, Transform& parent) {
        RectTransform& rt = RectTransform::Require(*GameObject::Create(name, &parent));
        rt.SetSizeDelta({100, 100});
        return &rt;
    }
    // Down at `from`, one frame to take the centre, then to `to` (screen widths).
    void Drag(glm::vec2 from, glm::vec2 to) {
        input.FingerDown(1, from * SCREEN_W);
        Frame();
        Frame();
        input.FingerMove(1, to * SCREEN_W);
        Frame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    float Alpha() const { return joystick->gameObject().GetComponent<CanvasGroup>()->alpha(); }

    GameManager* game = nullptr;
    JoystickManager* joystick = nullptr;
    RectTransform *cradle = nullptr, *stick = nullptr, *arrow = nullptr;
    Animator* idle = nullptr;
};

class JoystickTest : public JoystickFixture {
protected:
    JoystickTest() { Build({}); }
};

TEST_F(JoystickTest, RestsAtItsSpotWithTheArrowHidden) {
    EXPECT_TRUE(joystick->active());
    ExpectVec(cradle->transform().position(), {0.5f * SCREEN_W, 0.15f * SCREEN_H, 0}, "rest spot", 0.01f);
    EXPECT_FALSE(arrow->gameObject().activeSelf());
}

TEST_F(JoystickTest, TheKnobStopsAtTheStickRangeAndTheOutputFollowsTheCurve) {
    Drag({0.5f, 0.5f}, {0.8f, 0.5f});
    ExpectVec(cradle->transform().position(), {0.5f * SCREEN_W, 0.5f * SCREEN_W, 0}, "base under the first touch", 0.01f);
    ExpectVec(stick->transform().position(), {0.6f * SCREEN_W, 0.5f * SCREEN_W, 0}, "knob 0.1 screen widths right", 0.01f);
    EXPECT_NEAR(joystick->screenDelta.x, 0.8f, 1e-4);
    EXPECT_NEAR(joystick->screenDelta.y, 0.0f, 1e-6);
    EXPECT_TRUE(arrow->gameObject().activeSelf());
}

TEST_F(JoystickTest, TheArrowTurnsBySignedAngleFromStraightUp) {
    struct Case {
        glm::vec2 drag;
        float degrees;
    };
    for (const Case c : {Case{{0.3f, 0.0f}, -90.0f}, Case{{0.0f, -0.05f}, 180.0f}, Case{{-0.05f, 0.05f}, 45.0f}}) {
        Drag({0.5f, 0.5f}, glm::vec2(0.5f) + c.drag);
        EXPECT_NEAR(Math::DeltaAngle(arrow->localAngle(), c.degrees), 0.0f, 1e-3) << c.drag.x << ", " << c.drag.y;
        input.FingerUp(1, (glm::vec2(0.5f) + c.drag) * SCREEN_W);
        Frame();
        EXPECT_EQ(joystick->screenDelta, glm::vec2(0.0f));
        EXPECT_FALSE(arrow->gameObject().activeSelf());
        Frame();
    }
}

TEST_F(JoystickTest, AfterTheLevelEndsItStopsFollowingAndEasesBackToRest) {
    game->StartGame();
    Drag({0.5f, 0.5f}, {0.55f, 0.5f});
    game->EndGame(false);
    EXPECT_FALSE(joystick->active());
    input.FingerMove(1, {0.45f * SCREEN_W, 0.5f * SCREEN_W});
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_EQ(joystick->screenDelta, glm::vec2(0.0f));
    ExpectVec(stick->transform().localPosition(), {0, 0, 0}, "knob back on the base", 0.5f);
    ExpectVec(cradle->transform().position(), {0.5f * SCREEN_W, 0.15f * SCREEN_H, 0}, "base back at rest", 0.5f);
}

// Only the kept-alive managers skip their set-up when stray: a second joystick starts from a clean
// output like any other, goes after its frame, and the first one keeps following the finger.
TEST_F(JoystickTest, AStrayCopyRunsItsSetUpAndGoesWhileTheFirstKeepsWorking) {
    Ref<GameObject> copy(GameObject::Create("Joystick (copy)", &canvas->transform()));
    RectTransform::Require(*copy);
    JoystickManager* stray;
    {
        CreationBatch batch;
        stray = copy->AddComponent<JoystickManager>();
        stray->screenDelta = {1.0f, 1.0f};  // whatever it held before its creation step
    }
    EXPECT_EQ(stray->screenDelta, glm::vec2(0.0f));
    Frame();
    EXPECT_FALSE(copy);
    EXPECT_EQ(JoystickManager::instance(), joystick);
    Drag({0.5f, 0.5f}, {0.8f, 0.5f});
    EXPECT_NEAR(joystick->screenDelta.x, 0.8f, 1e-4);
}

TEST_F(JoystickTest, SwitchedOffMidDragItLetsGoAndSwitchedOnItRecentresUnderTheFinger) {
    Drag({0.5f, 0.5f}, {0.55f, 0.5f});
    ASSERT_GT(joystick->screenDelta.x, 0.0f);
    joystick->SetActive(false);
    EXPECT_FALSE(joystick->active());
    EXPECT_EQ(joystick->screenDelta, glm::vec2(0.0f));
    EXPECT_FALSE(arrow->gameObject().activeSelf());
    input.FingerMove(1, {0.6f * SCREEN_W, 0.5f * SCREEN_W});  // the finger stays down and goes on
    Frames(120);
    EXPECT_EQ(joystick->screenDelta, glm::vec2(0.0f)) << "it no longer follows";
    ExpectVec(stick->transform().localPosition(), {0, 0, 0}, "knob back on the base", 0.5f);
    ExpectVec(cradle->transform().position(), {0.5f * SCREEN_W, 0.15f * SCREEN_H, 0}, "base back at rest", 0.5f);

    // Back on during the same touch: the next move is a fresh start under the finger.
    joystick->SetActive(true);
    Frame();
    ExpectVec(cradle->transform().position(), {0.6f * SCREEN_W, 0.5f * SCREEN_W, 0}, "base under the finger", 0.01f);
    EXPECT_TRUE(arrow->gameObject().activeSelf());
    input.FingerMove(1, {0.65f * SCREEN_W, 0.5f * SCREEN_W});
    Frame();
    EXPECT_NEAR(joystick->screenDelta.x, 0.5f * 0.8f, 1e-3) << "half the range from the new centre";
}

TEST_F(JoystickTest, ACancelledTouchLetsGoLikeALift) {
    Drag({0.5f, 0.5f}, {0.58f, 0.5f});
    ASSERT_GT(joystick->screenDelta.x, 0.0f);
    input.FingerCancel(1);
    Frame();
    EXPECT_EQ(joystick->screenDelta, glm::vec2(0.0f));
    EXPECT_FALSE(arrow->gameObject().activeSelf());
    Frames(120);
    ExpectVec(stick->transform().localPosition(), {0, 0, 0}, "knob back on the base", 0.5f);
    ExpectVec(cradle->transform().position(), {0.5f * SCREEN_W, 0.15f * SCREEN_H, 0}, "base back at rest", 0.5f);
}

class FadingJoystickTest : public JoystickFixture {
protected:
    FadingJoystickTest() { Build({.fadeOutAtRelease = true, .idleAnimation = true}); }
};

TEST_F(FadingJoystickTest, TheIdleAnimationKeepsThePiecesUntilTheFirstDrag) {
    ASSERT_TRUE(idle->enabled());
    // Where the idle animation has put the knob: the joystick does not pull it back meanwhile.
    stick->transform().SetLocalPosition({30, 10, 0});
    Frames(60);
    ExpectVec(stick->transform().localPosition(), {30, 10, 0}, "knob left to the animation");
    Drag({0.5f, 0.5f}, {0.55f, 0.5f});
    EXPECT_FALSE(idle->enabled()) << "the first drag stops the animation";
    input.FingerUp(1, {0.55f * SCREEN_W, 0.5f * SCREEN_W});
    Frames(120);
    ExpectVec(stick->transform().localPosition(), {0, 0, 0}, "the knob eases home once it is stopped", 0.5f);
}

TEST_F(FadingJoystickTest, ItFadesInAtTheFirstDragAndOutAtReleaseWhereTheTouchWas) {
    EXPECT_EQ(Alpha(), 0.0f);
    Drag({0.3f, 0.4f}, {0.35f, 0.4f});
    Frames(30);
    EXPECT_EQ(Alpha(), 1.0f);
    input.FingerUp(1, {0.35f * SCREEN_W, 0.4f * SCREEN_W});
    Frame();
    EXPECT_LT(Alpha(), 1.0f);
    Frames(60);
    EXPECT_EQ(Alpha(), 0.0f);
    ExpectVec(cradle->transform().position(), {0.3f * SCREEN_W, 0.4f * SCREEN_W, 0}, "the base stays where the touch was", 0.01f);
    ExpectVec(stick->transform().localPosition(), {0, 0, 0}, "the knob eases home", 0.5f);
    // The next touch fades it in again, wherever it starts.
    Drag({0.7f, 0.6f}, {0.7f, 0.65f});
    Frames(30);
    EXPECT_EQ(Alpha(), 1.0f);
    ExpectVec(cradle->transform().position(), {0.7f * SCREEN_W, 0.6f * SCREEN_W, 0}, "base under the new touch", 0.01f);
}

TEST_F(JoystickTest, ApplyInputCurveIgnoresTinyDeflections) {
    EXPECT_EQ(joystick->ApplyInputCurve({0.0005f, 0.0f}), glm::vec2(0.0f));
    const glm::vec2 out = joystick->ApplyInputCurve({0.0f, 0.5f});
    EXPECT_NEAR(out.y, 0.4f, 1e-5);
    EXPECT_NEAR(out.x, 0.0f, 1e-6);
}

}  // namespace
}  // namespace zemba::test
