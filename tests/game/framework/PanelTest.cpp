// Panels fade toward shown or hidden and take touches only when fully shown; stick input follows the
// camera.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "game/framework/CameraManager.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/framework/GameManager.h"

namespace zemba {
namespace {

class PanelTest : public ::testing::Test {
protected:
    // Builds a panel whose settings are in place before it wakes: the batch closes on return, so
    // the caller can read the starting opacity without running a frame.
    CanvasVisibilityController* MakePanel(bool startHidden, bool unscaled = false) {
        CreationBatch batch;
        GameObject* panel = GameObject::Create("Panel");
        panel->AddComponent<CanvasGroup>();
        auto* v = panel->AddComponent<CanvasVisibilityController>();
        v->startHidden = startHidden;
        v->useUnscaledTime = unscaled;
        return v;
    }
    // Runs n frames of 1/60 s, so 60 of them make one second.
    void Frames(int n) { world.RunFrames(n, 1.0 / 60); }
    World world;
};

// Opacity and touch blocking must change together at the end of the fade. While the panel lets
// touches through its opacity stays at or below 0.99, and on the frame it starts blocking the
// opacity is exactly 1.
TEST_F(PanelTest, AHiddenPanelLetsTouchesThroughUntilItsFadeInEnds) {
    auto* v = MakePanel(true);
    CanvasGroup* g = v->group();
    EXPECT_EQ(g->alpha(), 0.0f);
    EXPECT_FALSE(g->blocksRaycasts);
    Frames(1);
    v->Show();
    int framesUntilBlocking = 0;
    // The cap of 120 frames, two seconds, ends the loop if the panel never starts blocking; the
    // checks after it then fail instead of the test hanging.
    while (!g->blocksRaycasts && framesUntilBlocking < 120) {
        Frames(1);
        ++framesUntilBlocking;
        if (!g->blocksRaycasts) {
            EXPECT_LE(g->alpha(), 0.99f);
        }
    }
    EXPECT_EQ(g->alpha(), 1.0f);
    // For comparison, smoothing at a rate of 15 per second reaches 0.99 after ln(100) / 15 = 0.307
    // s, which at 60 frames per second means the 19th frame.
    EXPECT_NEAR(framesUntilBlocking / 60.0, 0.31, 0.05);  // about 0.31 s at any frame rate
}

TEST_F(PanelTest, HideDuringAFadeInReversesAtOnceAndToggleFollowsTheTarget) {
    auto* v = MakePanel(true);
    v->Show();
    Frames(5);
    float mid = v->group()->alpha();
    // These bounds make sure the fade really is under way; reversing a panel that had not started
    // or had already finished would show nothing.
    ASSERT_GT(mid, 0.3f);
    ASSERT_LT(mid, 0.99f);
    v->Hide();
    Frames(1);
    EXPECT_LT(v->group()->alpha(), mid);
    EXPECT_FALSE(v->group()->blocksRaycasts);
    // No frame runs between the two toggles, so the opacity is the same for both. Deciding by
    // opacity would pick the same direction twice; deciding by target flips it from 0 to 1 and
    // back to 0.
    v->Toggle();  // fading out: toggling turns it back in, whatever the opacity
    EXPECT_EQ(v->target(), 1.0f);
    v->Toggle();
    EXPECT_EQ(v->target(), 0.0f);
}

TEST_F(PanelTest, OnlyAnUnscaledPanelKeepsFadingWhileTheGameIsFrozen) {
    auto* scaled = MakePanel(true);
    auto* unscaled = MakePanel(true, true);
    Frames(1);
    Time::SetTimeScale(0.0f);
    scaled->Show();
    unscaled->Show();
    // One second is well beyond the 0.31 s fade, so the unscaled panel has finished, while the
    // scaled one has had no time pass and has not moved at all.
    Frames(60);
    EXPECT_EQ(scaled->group()->alpha(), 0.0f);
    EXPECT_EQ(unscaled->group()->alpha(), 1.0f);
}

// The checks read the target rather than the opacity, because the target changes inside StartGame
// and EndGame themselves and needs no frame to show it.
TEST_F(PanelTest, AutoVisibilityFollowsTheLevel) {
    GameManager* gm = GameObject::Create("GM")->AddComponent<GameManager>();
    CanvasVisibilityController* v;
    {
        CreationBatch batch;
        GameObject* panel = GameObject::Create("Hud");
        panel->AddComponent<CanvasGroup>();
        v = panel->AddComponent<CanvasVisibilityController>();
        v->startHidden = true;
        panel->AddComponent<CanvasAutoVisibilityHandler>();
    }
    Frames(1);
    gm->StartGame();
    EXPECT_EQ(v->target(), 1.0f);
    gm->EndGame(false);
    EXPECT_EQ(v->target(), 0.0f);
}

// One camera direction and stick position with the ground direction they should give. The camera
// stands at the origin, so cameraForward serves directly as the point to look at, and it need not
// have unit length.
struct StickCase {
    glm::vec3 cameraForward;
    glm::vec2 input;
    glm::vec3 expected;
};

class CameraRelativeInput : public ::testing::TestWithParam<StickCase> {};

TEST_P(CameraRelativeInput, MapsTheStickOntoTheGround) {
    World world;
    GameObject* camObject = GameObject::Create("Cam");
    // Looking with +z as up also works for a camera pointing straight down, where the view would
    // be parallel to a vertical up vector and leave the camera's right undefined.
    camObject->transform().LookAt(GetParam().cameraForward, glm::vec3(0, 0, 1));
    // The test uses the raw y of the vector. (0, -0.5, 1) is aimed again with the default up,
    // while (1, -1, 0) and (0, -1, 0) both have y = -1 and keep the +z up from the line before.
    if (GetParam().cameraForward.y > -0.99f) camObject->transform().LookAt(GetParam().cameraForward);
    Camera* cam = camObject->AddComponent<Camera>();
    CameraManager* manager = GameObject::Create("CM")->AddComponent<CameraManager>();
    manager->mainCam = cam;
    glm::vec3 got = manager->ConvertToCameraRelativeInput(GetParam().input);
    EXPECT_NEAR(glm::distance(got, GetParam().expected), 0.0f, 1e-4f) << got.x << " " << got.y << " " << got.z;
}

// The camera's forward is flattened onto the ground and brought back to length 1: (1, -1, 0) has a
// ground part of only about 0.71 once normalised, yet a full stick must give (1, 0, 0). Straight
// down there is no ground part to stretch, so the result is zero.
INSTANTIATE_TEST_SUITE_P(Cases, CameraRelativeInput,
                         ::testing::Values(StickCase{{0, -0.5f, 1}, {0, 1}, {0, 0, 1}},     // up: away from the camera
                                           StickCase{{0, -0.5f, 1}, {1, 0}, {1, 0, 0}},     // right: the camera's right
                                           StickCase{{1, -1, 0}, {0, 1}, {1, 0, 0}},        // camera turned to +x
                                           StickCase{{0, -1, 0}, {0, 1}, {0, 0, 0}},        // straight down: no forward
                                           StickCase{{0, -1, 0}, {1, 0}, {1, 0, 0}}));      // ...but right still moves

}  // namespace
}  // namespace zemba

#include "engine/ui/Image.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "game/framework/AuthoredBinding.h"
#include "game/framework/CanvasManager.h"

namespace zemba {
namespace {

// Walks the manager through menu, game and success screens, giving each change one second to
// settle. The exact 0 and 1 comparisons work because a finished fade lands on its target instead
// of only coming close.
TEST(CanvasManagerTest, ShowsOnePanelAtATimeFollowingTheLevel) {
    World world;
    GameManager* gm = GameObject::Create("GM")->AddComponent<GameManager>();
    CanvasManager* cm;
    std::array<CanvasGroup*, 4> groups{};
    bool faded = false;
    {
        // The four groups and the fader are assigned inside the batch, so the manager finds them
        // when it wakes and can show the menu from the start.
        CreationBatch batch;
        GameObject* root = GameObject::Create("Canvases");
        cm = root->AddComponent<CanvasManager>();
        for (int i = 0; i < 4; ++i) groups[static_cast<std::size_t>(i)] = GameObject::Create("Panel", &root->transform())->AddComponent<CanvasGroup>();
        cm->mainMenuCanvasGroup = groups[0];
        cm->gameCanvasGroup = groups[1];
        cm->successCanvasGroup = groups[2];
        cm->failCanvasGroup = groups[3];
        cm->screenFader = GameObject::Create("Fader", &root->transform())->AddComponent<Image>();
    }
    auto alphas = [&] {
        std::array<float, 4> a{};
        for (std::size_t i = 0; i < 4; ++i) a[i] = groups[i]->alpha();
        return a;
    };
    world.RunFrames(60, 1.0 / 60);
    EXPECT_EQ(alphas(), (std::array<float, 4>{1, 0, 0, 0}));
    EXPECT_EQ(cm->screenFader->color().a, 0.0f);  // faded in from black over 1 s
    EXPECT_FALSE(cm->screenFader->raycastTarget());
    gm->StartGame();
    world.RunFrames(60, 1.0 / 60);
    EXPECT_EQ(alphas(), (std::array<float, 4>{0, 1, 0, 0}));
    EXPECT_TRUE(groups[1]->blocksRaycasts);
    EXPECT_FALSE(groups[0]->blocksRaycasts);
    gm->EndGame(true);
    world.RunFrames(60, 1.0 / 60);
    EXPECT_EQ(alphas(), (std::array<float, 4>{0, 0, 1, 0}));
    cm->FadeOutScreen(0.5f, [&] { faded = true; });
    // The fader takes touches as soon as the fade-out begins, before a frame has run, so nothing
    // beneath it can be tapped while the screen darkens.
    EXPECT_TRUE(cm->screenFader->raycastTarget());
    // 40 frames last about 0.67 s, enough for the 0.5 s fade to finish and call back.
    world.RunFrames(40, 1.0 / 60);
    EXPECT_TRUE(faded);
    EXPECT_EQ(cm->screenFader->color().a, 1.0f);
}

TEST(AuthoredBindingTest, ButtonsCallMethodsByNameAndUnknownNamesAreReported) {
    World world;
    CanvasManager* cm = GameObject::Create("CM")->AddComponent<CanvasManager>();
    cm->screenFader = GameObject::Create("Fader")->AddComponent<Image>();
    Button* restart = GameObject::Create("Restart")->AddComponent<Button>();
    Button* broken = GameObject::Create("Broken")->AddComponent<Button>();
    // The screen starts black and clears over one second. Waiting 70 frames lets that end, so the
    // full opacity checked at the bottom can only come from the restart.
    world.RunFrames(70, 1.0 / 60);
    EXPECT_TRUE(AuthoredBinding::BindClick(*restart, *cm, "OnTapRestart"));
    Debug::SetEchoToStderr(false);
    std::size_t warnings = Debug::Count(LogType::Warning);
    // The misspelt name is deliberate: a method that cannot be found must give false and exactly
    // one warning.
    EXPECT_FALSE(AuthoredBinding::BindClick(*broken, *cm, "OnTapRestrat"));
    EXPECT_EQ(Debug::Count(LogType::Warning), warnings + 1);
    Debug::SetEchoToStderr(true);
    restart->onClick.Invoke();
    world.RunFrames(70, 1.0 / 60);
    EXPECT_EQ(cm->screenFader->color().a, 1.0f);  // restart fades the screen out
}

// The disposer sits only on the second object and must remove that whole object, not just its
// dispatcher, and leave the earlier one in charge.
TEST(EventSystemDisposerTest, ASecondDispatcherRemovesItself) {
    World world;
    GameObject::Create("Kept")->AddComponent<UiEventSystem>();
    Ref<GameObject> second(GameObject::Create("SceneOwn"));
    second->AddComponent<UiEventSystem>();
    second->AddComponent<EventSystemDisposer>();
    world.RunFrames(2, 0.02);
    EXPECT_FALSE(second);
    EXPECT_EQ(GameObject::FindObjectsOfType<UiEventSystem>().size(), 1u);
}

}  // namespace
}  // namespace zemba
