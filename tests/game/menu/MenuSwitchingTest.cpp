// Garage panel switching: the switcher and its announcements, the buttons that ask for switches and
// the components that follow them (tabs, bottom-bar buttons, sliding panels, camera shots).
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraBrain.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UiEventSystem.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/framework/UiBuilder.h"
#include "game/menu/BottomBarButton.h"
#include "game/menu/CanvasCamSwitcher.h"
#include "game/menu/CanvasSwitcher.h"
#include "game/menu/MainPanelSlider.h"
#include "game/menu/SwitchButton.h"

namespace zemba {
namespace {

// One frame is a sixtieth of a second, so the frame counts below read as time: 120 frames are 2 s,
// 180 are 3 s, and 40 are about 0.67 s.
constexpr double DT = 1.0 / 60.0;

// GoogleTest builds a new fixture for each test, so each one starts with its own world and an
// empty panel list. MakeMainSwitcher appends to that list: a second call in one test leaves the
// first switcher's panels at 0 to 2 and puts the new ones at 3 to 5.
class MenuSwitchingTest : public ::testing::Test {
protected:
    // A main switcher with three fading panels, made as a scene would (one creation batch).
    MainCanvasSwitcher* MakeMainSwitcher(MainCanvasType starting) {
        // The batch stays open until the function returns, so the starting panel, the hidden flags
        // and the panel pairs are all filled in before it closes. A field that set-up reads has to
        // be assigned inside this scope.
        CreationBatch batch;
        auto* s = GameObject::Create("MainCanvasSwitcher")->AddComponent<MainCanvasSwitcher>();
        s->startingCanvas = starting;
        for (int i = 0; i < 3; ++i) {
            GameObject* panel = GameObject::Create("Panel");
            panel->AddComponent<CanvasGroup>();
            auto* v = panel->AddComponent<CanvasVisibilityController>();
            v->startHidden = true;
            // The loop index doubles as the enumeration value, so the tests can look a panel up by
            // number: Battle is panels[1] and Turret is panels[2]. Reordering the enumeration
            // would break those lookups.
            s->canvasPairs.push_back({static_cast<MainCanvasType>(i), v});
            panels.push_back(v);
        }
        return s;
    }
    void Frames(int n) { world.RunFrames(n, DT); }

    World world;
    std::vector<CanvasVisibilityController*> panels;
};

TEST_F(MenuSwitchingTest, TheStartingPanelIsShownOneFrameInThroughAnAnnouncedSwitch) {
    MainCanvasSwitcher* s = MakeMainSwitcher(MainCanvasType::Battle);
    std::vector<MainCanvasType> heard;
    // The listener is added before any frame has run, so it also hears the switch to the starting
    // panel.
    s->CanvasSwitchedEvent.Add([&](MainCanvasType t) { heard.push_back(t); });
    Frames(1);
    EXPECT_TRUE(heard.empty()) << "every panel stays as authored until the first frame has passed";
    // The checks read the value the fade is heading for, not the current one, so they hold right
    // after a switch without waiting for the fade.
    EXPECT_EQ(panels[1]->target(), 0.0f);
    Frames(1);
    EXPECT_EQ(heard, std::vector<MainCanvasType>{MainCanvasType::Battle});
    EXPECT_EQ(s->currentCanvas, MainCanvasType::Battle);
    EXPECT_EQ(panels[0]->target(), 0.0f);
    EXPECT_EQ(panels[1]->target(), 1.0f);
    EXPECT_EQ(panels[2]->target(), 0.0f);

    s->SwitchCanvasTo(MainCanvasType::Battle);
    EXPECT_EQ(heard.size(), 2u) << "a switch to the current panel is announced again";
    s->SwitchCanvasTo(MainCanvasType::Turret);
    EXPECT_EQ(heard.back(), MainCanvasType::Turret);
    EXPECT_EQ(panels[1]->target(), 0.0f);
    EXPECT_EQ(panels[2]->target(), 1.0f);
    // The count so far: the starting switch is 1, Battle again 2, Turret 3, and this repeat makes
    // 4.
    s->SwitchCanvasTo(MainCanvasType::Turret);
    EXPECT_EQ(heard.size(), 4u) << "any panel, not only the starting one";
}

TEST_F(MenuSwitchingTest, WhileBlockedButtonsDoNothingAndNothingIsAnnounced) {
    MainCanvasSwitcher* s = MakeMainSwitcher(MainCanvasType::Vehicle);
    GameObject* buttonObject = GameObject::Create("Button");
    auto* button = buttonObject->AddComponent<Button>();
    // The button is told only which panel it asks for. It is given no reference to the switcher
    // and has to find it through the shared instance.
    buttonObject->AddComponent<MainCanvasSwitchButton>()->targetCanvas = MainCanvasType::Turret;
    // The starting switch falls in the second frame. Running both frames before the listener is
    // added keeps that announcement out of the count.
    Frames(2);
    int heard = 0;
    s->CanvasSwitchedEvent.Add([&](MainCanvasType) { ++heard; });
    s->BlockCanvasSwitch(true);
    button->onClick.Invoke();
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(s->currentCanvas, MainCanvasType::Vehicle);
    EXPECT_EQ(panels[2]->target(), 0.0f);
    s->BlockCanvasSwitch(false);
    // Exactly one announcement after this click shows that the click made while blocked was
    // dropped. Had it been kept and replayed on unblocking, the count would be 2.
    button->onClick.Invoke();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(s->currentCanvas, MainCanvasType::Turret);
}

TEST_F(MenuSwitchingTest, ASecondSwitcherReplacesTheFirstAsTheOneButtonsReach) {
    MainCanvasSwitcher* first = MakeMainSwitcher(MainCanvasType::Vehicle);
    EXPECT_EQ(MainCanvasSwitcher::instance(), first);
    MainCanvasSwitcher* second = MakeMainSwitcher(MainCanvasType::Vehicle);
    EXPECT_EQ(MainCanvasSwitcher::instance(), second);
    EXPECT_EQ(ShopCanvasSwitcher::instance(), nullptr) << "one instance per enumeration";
    Object::Destroy(&second->gameObject());
    // The frame lets the destruction take effect. The first switcher is still alive at this point,
    // yet the instance becomes null: a replaced switcher does not get its place back.
    Frames(1);
    EXPECT_EQ(MainCanvasSwitcher::instance(), nullptr);
}

TEST_F(MenuSwitchingTest, ATabShowsItsStateBeforeTheFirstSwitchAndFollowsEverySwitch) {
    ShopCanvasSwitcher* switcher;
    std::vector<ShopCanvasSwitchButton*> tabs;
    {
        CreationBatch batch;
        switcher = GameObject::Create("Shop")->AddComponent<ShopCanvasSwitcher>();
        switcher->startingCanvas = ShopCanvasType::BumperPanel;
        for (int i = 0; i < 3; ++i) {
            GameObject* tab = GameObject::Create("Tab");
            // The height of 100 is neither of the two tab heights set below, so a reading of 150
            // or 174 can only come from the tab having resized itself.
            RectTransform::Require(*tab).SetSizeDelta({200, 100});
            tab->AddComponent<Image>();
            tab->AddComponent<Button>();
            GameObject* label = GameObject::Create("Label", &tab->transform());
            label->AddComponent<RichTextLabel>("Tab");
            auto* b = tab->AddComponent<ShopCanvasSwitchButton>();
            b->targetCanvas = static_cast<ShopCanvasType>(i);
            b->activeSprite = "on";
            b->deactiveSprite = "off";
            b->activeLabelColor = {0, 0, 0, 1};
            b->inactiveLabelColor = {1, 1, 1, 1};
            // The first number is the height of a tab that is not chosen, the second that of the
            // chosen one.
            b->sizes = {150, 174};
            tabs.push_back(b);
        }
    }
    // Gathers what a player sees of a tab: sprite, label colour and height. The red channel is
    // enough for the colour, because the active label is black (0) and the inactive one white (1).
    auto state = [&](int i) {
        GameObject& g = tabs[static_cast<std::size_t>(i)]->gameObject();
        return std::make_tuple(g.GetComponent<Image>()->sprite(), g.GetComponentInChildren<RichTextLabel>()->color().r,
                               g.GetComponent<RectTransform>()->height());
    };
    Frames(1);  // the tabs' set-up has run; the switcher's first switch has not
    EXPECT_EQ(state(1), std::make_tuple(std::string("on"), 0.0f, 174.0f));
    EXPECT_EQ(state(0), std::make_tuple(std::string("off"), 1.0f, 150.0f));
    EXPECT_EQ(state(2), std::make_tuple(std::string("off"), 1.0f, 150.0f));
    // No frame runs between this click and the checks, so the switch, the newly chosen tab and the
    // one losing its place must all be updated within the click itself.
    tabs[2]->gameObject().GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(switcher->currentCanvas, ShopCanvasType::TirePanel);
    EXPECT_EQ(state(2), std::make_tuple(std::string("on"), 0.0f, 174.0f));
    EXPECT_EQ(state(1), std::make_tuple(std::string("off"), 1.0f, 150.0f));
}

TEST_F(MenuSwitchingTest, ABottomBarButtonGrowsAndCapitalisesWhileItsPanelIsChosen) {
    MainCanvasSwitcher* s = MakeMainSwitcher(MainCanvasType::Vehicle);
    BottomBarButton* bar;
    RichTextLabel* label;
    RectTransform *holder, *icon;
    Image* bg;
    {
        CreationBatch batch;
        GameObject* canvas = UiBuilder::ScreenCanvas("Canvas", 0);
        GameObject* go = UiBuilder::Rect("Bar Button", canvas->transform(), {});
        bg = go->AddComponent<Image>();
        holder = &RectTransform::Require(*UiBuilder::Rect("Holder", go->transform(), RectLayout::Stretch()));
        icon = &RectTransform::Require(*UiBuilder::Rect("Icon", holder->transform(), {}));
        // The last pair is the label's resting position. Its height of 40 is the base from which
        // the drop is measured further down.
        label = UiBuilder::Label("Label", holder->transform(), {{0.5f, 0.0f}, {0.5f, 0.0f}, {100, 50}, {0, 40}}, "Turret", 42);
        bar = go->AddComponent<BottomBarButton>();
        bar->canvasType = MainCanvasType::Turret;
        bar->holderRect = holder;
        bar->iconRect = icon;
        bar->bgImage = bg;
        bar->label = label;
        // The eased values share one smoothing rate, so a single wait of 120 frames is enough for
        // the lot to settle within the tolerances.
        for (BlendableFloat* f : {&bar->selfScale, &bar->iconScale, &bar->iconAlpha}) f->smoothing = 12.0f;
        bar->labelPos.smoothing = 12.0f;
    }
    // Two frames bring the starting switch to Vehicle, which leaves this Turret button in its
    // unchosen state before the first check.
    Frames(2);
    EXPECT_EQ(label->text(), "Turret");
    s->SwitchCanvasTo(MainCanvasType::Turret);
    EXPECT_EQ(label->text(), "TURRET") << "the text changes at once";
    EXPECT_EQ(bar->transform().localScale().x, 1.0f) << "the sizes ease there";
    Frames(120);
    EXPECT_NEAR(bar->transform().localScale().x, 1.5f, 1e-3f);
    // Only the width of the button grows. The holder therefore has to undo the stretch on x alone:
    // 1.5 times about 0.667 gives 1, and the icon and label keep their proportions.
    EXPECT_EQ(bar->transform().localScale().y, 1.0f);
    EXPECT_NEAR(holder->transform().localScale().x * bar->transform().localScale().x, 1.0f, 1e-5f)
        << "the holder cancels the stretch for the icon and the label";
    EXPECT_NEAR(icon->transform().localScale().y, 1.5f, 1e-3f);
    // The button's own background fades out while its panel is chosen and comes back to full alpha
    // when another panel is.
    EXPECT_NEAR(bg->color().a, 0.0f, 1e-3f);
    EXPECT_NEAR(label->rectTransform().anchoredPosition().y, 20.0f, 1e-2f) << "dropped 20 units from 40";
    s->SwitchCanvasTo(MainCanvasType::Battle);
    EXPECT_EQ(label->text(), "Turret");
    Frames(120);
    EXPECT_NEAR(bar->transform().localScale().x, 1.0f, 1e-3f);
    EXPECT_NEAR(bg->color().a, 1.0f, 1e-3f);
    EXPECT_NEAR(label->rectTransform().anchoredPosition().y, 40.0f, 1e-2f);
}

// The hidden position follows from the other fields: the part of the panel above its pivot, plus
// the padding, taken below the anchor line. That is hiddenY = -(height * (1 - pivot.y) +
// hidePadding). A new case should be worked out the same way.
struct SliderCase {
    glm::vec2 pivot;
    float height, hidePadding, hiddenY;
};

class PanelSliderPositions : public ::testing::TestWithParam<SliderCase> {};

TEST_P(PanelSliderPositions, AHiddenPanelRestsBelowItsAnchorLineAndAShownOneAtItsHeight) {
    World world;
    MainCanvasSwitcher* s;
    MainPanelSlider* slider;
    {
        CreationBatch batch;
        // This switcher has no panels of its own. The slider follows the announcements alone, so
        // it works without being listed in any pair.
        s = GameObject::Create("Switcher")->AddComponent<MainCanvasSwitcher>();
        GameObject* canvas = UiBuilder::ScreenCanvas("Canvas", 0);
        GameObject* panel = UiBuilder::Rect("Panel", canvas->transform(),
                                            {{0.5f, 0.0f}, {0.5f, 0.0f}, {300, GetParam().height}, {0, 0}, GetParam().pivot});
        slider = panel->AddComponent<MainPanelSlider>();
        slider->canvasType = MainCanvasType::Battle;
        slider->heightOffset = 240.0f;
        slider->hidePadding = GetParam().hidePadding;
        slider->position.smoothing = 10.0f;
    }
    RectTransform& rect = *slider->GetComponent<RectTransform>();
    world.RunFrames(1, DT);
    EXPECT_FLOAT_EQ(rect.anchoredPosition().y, GetParam().hiddenY) << "hidden at once, without animation";
    world.RunFrames(1, DT);  // the starting panel (another one) is shown
    s->SwitchCanvasTo(MainCanvasType::Battle);
    world.RunFrames(1, DT);
    // One frame after the switch the panel must have left its hidden place without having arrived,
    // which rules out both a jump and a slide that starts late.
    EXPECT_GT(rect.anchoredPosition().y, GetParam().hiddenY);
    EXPECT_LT(rect.anchoredPosition().y, 240.0f) << "it slides";
    world.RunFrames(180, DT);
    EXPECT_NEAR(rect.anchoredPosition().y, 240.0f, 1e-2f);
    EXPECT_TRUE(slider->isVisible);
    s->SwitchCanvasTo(MainCanvasType::Battle);
    // The repeated switch is announced again, so the slider itself must leave its target alone
    // when it is already shown.
    EXPECT_NEAR(slider->position.targetValue.y, 240.0f, 1e-3f) << "already shown: nothing changes";
    s->SwitchCanvasTo(MainCanvasType::Vehicle);
    world.RunFrames(180, DT);
    EXPECT_NEAR(rect.anchoredPosition().y, GetParam().hiddenY, 1e-2f);
    EXPECT_FALSE(slider->isVisible);
}

// Worked through for a height of 400: a pivot at 0 gives -(400 + 50) = -450, at 1 gives -(0 + 50)
// = -50, and at 0.5 gives -(200 + 0) = -200.
INSTANTIATE_TEST_SUITE_P(Cases, PanelSliderPositions,
                         ::testing::Values(SliderCase{{0.5f, 0.0f}, 400, 50, -450},   // bottom pivot: the whole height
                                           SliderCase{{0.5f, 1.0f}, 400, 50, -50},    // top pivot: only the padding
                                           SliderCase{{0.5f, 0.5f}, 400, 0, -200}));  // centre pivot, no padding

TEST_F(MenuSwitchingTest, TheChosenPanelsShotTakesOverTheViewWithABlend) {
    MainCanvasSwitcher* s = MakeMainSwitcher(MainCanvasType::Vehicle);
    GameObject* main = GameObject::Create("Main Camera");
    Camera* camera = main->AddComponent<Camera>();
    auto* brain = main->AddComponent<CameraBrain>();
    // Half a second is 30 frames, so one frame after the switch the blend is under way, and 40
    // frames later it is over.
    brain->defaultBlend = {CameraBlendDefinition::Style::EaseInOut, 0.5f};
    std::vector<VirtualCamera*> shots;
    for (int i = 0; i < 3; ++i) {
        CreationBatch batch;
        GameObject* go = GameObject::Create("Shot");
        // The shots stand at x = 0, 10 and 20 and differ in nothing else, so the camera's x alone
        // tells how far a blend has come.
        go->transform().SetPosition({static_cast<float>(i) * 10.0f, 2.0f, -5.0f});
        auto* v = go->AddComponent<VirtualCamera>();
        // Shot 0 belongs to the starting panel and leads from the outset, so no blend is running
        // when the first position is compared exactly.
        v->priority = i == 0 ? 99 : 0;
        go->AddComponent<CanvasCamSwitcher>()->canvasType = static_cast<MainCanvasType>(i);
        shots.push_back(v);
    }
    Frames(2);
    EXPECT_EQ(brain->activeVirtualCamera(), shots[0]);
    EXPECT_EQ(camera->transform().position(), glm::vec3(0, 2, -5));
    s->SwitchCanvasTo(MainCanvasType::Turret);
    // The priorities change inside the switch call. The brain picks the new leader up in the next
    // frame and starts the blend then.
    EXPECT_EQ(shots[0]->priority, 0);
    EXPECT_EQ(shots[1]->priority, 0);
    EXPECT_EQ(shots[2]->priority, 99);
    Frames(1);
    EXPECT_TRUE(brain->isBlending());
    EXPECT_GT(camera->transform().position().x, 0.0f);
    EXPECT_LT(camera->transform().position().x, 20.0f);
    Frames(40);
    EXPECT_EQ(brain->activeVirtualCamera(), shots[2]);
    EXPECT_EQ(camera->transform().position(), glm::vec3(20, 2, -5));
}

}  // namespace
}  // namespace zemba
