// The built garage menu as a player meets it, on the reference portrait phone and in a landscape
// desktop window: every tap target at least 48 dp, taps reaching the button under the finger in
// every state of the bar, labels large enough and in contrast with what they stand on, nothing off
// screen, and the pieces wired (cameras, depth of field, badge, music).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraBrain.h"
#include "engine/render/DepthOfField.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Texture.h"
#include "engine/render/VirtualCamera.h"
#include "engine/render/Volume.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UiEventSystem.h"
#include "game/framework/GameManager.h"
#include "game/menu/BGMController.h"
#include "game/menu/BottomBarButton.h"
#include "game/menu/DOFAdjuster.h"
#include "game/menu/MainPanelSlider.h"
#include "game/menu/MenuBuilder.h"
#include "game/menu/MuteButtonController.h"
#include "game/menu/PlayerSettings.h"
#include "game/menu/SettingToggle.h"
#include "game/menu/SettingsPopup.h"
#include "game/menu/SwitchButton.h"

namespace zemba {
namespace {

// Builds the garage menu through MenuBuilder and checks it by measured screen rectangles,
// simulated clicks and computed colour contrast. The parameterised fixture builds the menu once
// per test and screen, and its tests run frames to let the blends settle before they measure or
// tap. The label and wiring tests at the end build their own world at 1080 x 1920. Luminance,
// Contrast and SpriteCentre turn a label's colour and the sprite under it into the ratio that the
// label tests hold to at least 4.5.
constexpr double DT = 1.0 / 60.0;

// One screen for the parameterised tests. The name also becomes part of the test's name, so it
// must stay unique once its spaces have turned into underscores.
struct ScreenCase {
    const char* name;
    int width, height;
    float minTapPixels;  // 48 dp on the device
};

// The reference phone: 3 px per dp. A desktop window: about 1 px per dp.
const ScreenCase SCREENS[] = {{"portrait phone", 1080, 1920, 144.0f}, {"taller phone", 1080, 2400, 144.0f},
                              {"landscape window", 1280, 720, 48.0f}};

// Builds the menu with the vehicle panel chosen, so panels[0], which carries the shop tabs, is the
// one on screen when a test starts.
class MenuBuilderTest : public ::testing::TestWithParam<ScreenCase> {
protected:
    void SetUp() override {
        Screen::SetSize(GetParam().width, GetParam().height);
        events = GameObject::Create("Events")->AddComponent<UiEventSystem>();
        // The batch stays open to the end of SetUp, so the canvas, the menu, the tabs and the mute
        // button are created as one group.
        CreationBatch batch;
        canvas = MenuBuilder::Canvas("Garage Canvas", 0);
        menu = MenuBuilder::BuildGarageMenu(*canvas, MainCanvasType::Vehicle);
        tabs = MenuBuilder::BuildShopTabs(*menu.panels[0].content);
        mute = MenuBuilder::BuildMuteButton(canvas->transform());
    }
    // A test may tap the mute button, and the sound setting is reached through a static call
    // rather than through this world, so it is switched back on for whichever test runs next.
    void TearDown() override { PlayerSettings::Set(PlayerSetting::Sound, true); }
    void Frames(int n) { world.RunFrames(n, DT); }
    // Returns the smallest upright rectangle around the four screen corners, whichever order they
    // come in. Corners (10, 20), (10, 220), (210, 220) and (210, 20) give x 10, y 20, width 200,
    // height 200. A failed corner query is reported but does not stop the test.
    static Rect ScreenRect(const RectTransform& r) {
        std::array<glm::vec2, 4> c{};
        EXPECT_TRUE(r.GetScreenCorners(c));
        glm::vec2 lo = c[0], hi = c[0];
        for (const glm::vec2& p : c) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    // Passing false leaves out buttons on inactive objects, so the result holds just the ones a
    // player could meet now.
    std::vector<Button*> Buttons() const {
        std::vector<Button*> all;
        canvas->GetComponentsInChildren(all, false);
        return all;
    }

    World world;
    UiEventSystem* events = nullptr;
    GameObject* canvas = nullptr;
    GarageMenu menu;
    ShopTabs tabs;
    MuteButtonController* mute = nullptr;
};

TEST_P(MenuBuilderTest, EveryTapTargetIsAtLeast48DpAndOnScreen) {
    // Two seconds, enough for the panels' slide and the bar's blend to come to rest before
    // anything is measured.
    Frames(120);
    const std::vector<Button*> buttons = Buttons();
    ASSERT_EQ(buttons.size(), 7u) << "three bar buttons, three tabs, the mute button";
    const Rect screen{0, 0, static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)};
    for (Button* b : buttons) {
        const Rect r = ScreenRect(*b->GetComponent<RectTransform>());
        EXPECT_GE(r.width, GetParam().minTapPixels) << b->gameObject().name();
        EXPECT_GE(r.height, GetParam().minTapPixels) << b->gameObject().name();
        // Half a pixel of slack absorbs rounding from the canvas scale, so a button exactly on the
        // edge still passes.
        EXPECT_GE(r.y, -0.5f) << b->gameObject().name();
        EXPECT_LE(r.y + r.height, screen.height + 0.5f) << b->gameObject().name();
    }
    const Rect panel = ScreenRect(*menu.panels[0].root->GetComponent<RectTransform>());
    EXPECT_GE(panel.x, 0.0f);
    EXPECT_LE(panel.x + panel.width, screen.width + 0.5f);
    const Rect bar = ScreenRect(*menu.bar.root->GetComponent<RectTransform>());
    EXPECT_NEAR(bar.width, screen.width, 0.5f) << "the bar spans the screen";
    // Screen y grows upwards, so y is a rectangle's lower edge and y + height its upper one. The
    // panel's lower edge must therefore lie at or above the bar's upper edge.
    EXPECT_GE(panel.y, bar.y + bar.height) << "a shown panel stands clear of the bar";
    EXPECT_LE(panel.y + panel.height, screen.height) << "and fits under the top of the screen";
    // Panel 0 is the shown one, so the loop starts at 1. A hidden panel's upper edge at or under
    // zero means that no strip of it shows.
    for (std::size_t i = 1; i < 3; ++i) {
        const Rect hidden = ScreenRect(*menu.panels[i].root->GetComponent<RectTransform>());
        EXPECT_LE(hidden.y + hidden.height, 0.0f) << "a hidden panel is below the screen";
    }
}

// Goes through all nine pairs of chosen and tapped button. The tap lands where the player expects
// the button from the even layout, not where the widened layout has moved its centre, so a chosen
// button that swallowed its neighbours' taps would fail here.
TEST_P(MenuBuilderTest, ATapOnAButtonsCentreReachesItInEveryStateOfTheBar) {
    Frames(2);
    for (int chosen = 0; chosen < 3; ++chosen) {
        menu.switcher->SwitchCanvasTo(static_cast<MainCanvasType>(chosen));
        Frames(60);  // the chosen button has widened over its neighbours
        for (int target = 0; target < 3; ++target) {
            BottomBarButton* b = menu.bar.buttons[static_cast<std::size_t>(target)];
            // Where the button stood unwidened: a third of the bar.
            const float third = static_cast<float>(GetParam().width) / 3.0f;
            // On a 1080 pixel wide screen a third is 360, so the taps land at x 180, 540 and 900.
            // The height comes from the button's current rectangle.
            const glm::vec2 at(third * (static_cast<float>(target) + 0.5f), ScreenRect(*b->GetComponent<RectTransform>()).center().y);
            events->Click(at);
            EXPECT_EQ(menu.switcher->currentCanvas, static_cast<MainCanvasType>(target)) << "chosen " << chosen << ", tapped " << target;
            // Puts the chosen panel back before the next target, so each tap starts from the same
            // choice. No frame runs in between, which leaves the bar's blend no time to move on.
            menu.switcher->SwitchCanvasTo(static_cast<MainCanvasType>(chosen));
        }
    }
    menu.switcher->SwitchCanvasTo(MainCanvasType::Vehicle);  // the tabs are on the vehicle panel
    Frames(90);
    // In this order each tap after the first asks for a different tab from the one before, so an
    // ignored tap leaves the wrong tab current and fails.
    for (int tab : {2, 0, 1}) {
        events->Click(ScreenRect(*tabs.buttons[static_cast<std::size_t>(tab)]->GetComponent<RectTransform>()).center());
        EXPECT_EQ(tabs.switcher->currentCanvas, static_cast<ShopCanvasType>(tab));
    }
    events->Click(ScreenRect(*mute->GetComponent<RectTransform>()).center());
    // A single tap has to take the volume to exactly zero, which relies on the sound having been
    // on when the test began.
    EXPECT_EQ(AudioMixer::volume(AudioGroup::Sound), 0.0f);
}

// Runs the same steps on the settings menu and then on the pause overlay, in one world. They
// differ in one respect: opening the pause overlay also pauses the world on the player's behalf,
// while opening the settings leaves it running.
TEST_P(MenuBuilderTest, TheSettingsPopupsOpenAndCloseByTapAndEveryTargetOnThemIsAtLeast48Dp) {
    for (bool pause : {false, true}) {
        SettingsMenu popup;
        {
            CreationBatch batch;
            popup = pause ? MenuBuilder::BuildPauseOverlay() : MenuBuilder::BuildSettingsMenu();
        }
        Frames(2);
        events->Click(ScreenRect(*popup.openButton->GetComponent<RectTransform>()).center());
        // Fatal, because the taps and counts below mean nothing unless the card is open.
        ASSERT_TRUE(popup.popup->isOpen()) << (pause ? "pause" : "settings");
        EXPECT_EQ(world.isPaused(PauseSource::Player), pause);
        std::vector<Button*> buttons;
        // Inactive objects are left out, so the count of five holds only while the card is open
        // and its switches and close button are active.
        popup.canvas->GetComponentsInChildren(buttons, false);
        EXPECT_EQ(buttons.size(), 5u) << "the corner button, three switches, close";
        const Rect screen{0, 0, static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)};
        for (Button* b : buttons) {
            const Rect r = ScreenRect(*b->GetComponent<RectTransform>());
            EXPECT_GE(r.width, GetParam().minTapPixels) << b->gameObject().name();
            EXPECT_GE(r.height, GetParam().minTapPixels) << b->gameObject().name();
            EXPECT_GE(r.x, -0.5f) << b->gameObject().name();
            EXPECT_GE(r.y, -0.5f) << b->gameObject().name();
            EXPECT_LE(r.x + r.width, screen.width + 0.5f) << b->gameObject().name();
            EXPECT_LE(r.y + r.height, screen.height + 0.5f) << b->gameObject().name();
        }
        // Behind the open card nothing takes a tap: the bar's first button stays unchosen.
        menu.switcher->SwitchCanvasTo(MainCanvasType::Turret);
        // The turret panel was chosen just before, so a tap that got through to the first button
        // would show up as a switch to the vehicle panel.
        events->Click(ScreenRect(*menu.bar.buttons[0]->GetComponent<RectTransform>()).center());
        EXPECT_EQ(menu.switcher->currentCanvas, MainCanvasType::Turret);
        events->Click(ScreenRect(*popup.closeButton->GetComponent<RectTransform>()).center());
        EXPECT_FALSE(popup.popup->isOpen());
        // Asked without a source, so a pause left behind by any source would fail here, not just
        // the player's.
        EXPECT_FALSE(world.isPaused());
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuBuilderTest, ::testing::ValuesIn(SCREENS),
                         [](const auto& screen) {
                             // GoogleTest does not accept spaces in a parameterised test's name,
                             // so "portrait phone" becomes "portrait_phone".
                             std::string n = screen.param.name;
                             for (char& c : n)
                                 if (c == ' ') c = '_';
                             return n;
                         });

// WCAG's relative luminance of an sRGB colour, and the contrast ratio of two.
float Luminance(glm::vec4 c) {
    // Undoes the sRGB curve, with a straight line near black and a power above it. A channel of
    // 0.5 comes out as about 0.214.
    auto channel = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    // The weights add up to 1, so black gives 0, white gives 1, and a grey gives its own linear
    // value. Alpha is ignored, so the colours passed in are treated as opaque.
    return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}
// The order of the arguments does not matter, since the lighter colour always goes on top. White
// on black gives 1.05 / 0.05 = 21, two equal colours give 1, and white on a 0.5 grey gives about
// 1.05 / 0.264 = 3.98, short of the 4.5 asked for below.
float Contrast(glm::vec4 a, glm::vec4 b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// The colour a sprite shows at its centre, from the atlas the game draws with.
glm::vec4 SpriteCentre(const char* name) {
    const SpriteAtlas* atlas = SpriteAtlas::Default();
    const SpriteRect* r = atlas ? atlas->Find(name) : nullptr;
    // A missing atlas or sprite fails the test by name here. The transparent black returned lets
    // the caller carry on, but any contrast computed from it is meaningless.
    if (!r) {
        ADD_FAILURE() << "no sprite " << name;
        return glm::vec4(0.0f);
    }
    const Texture& t = *atlas->texture();
    // The middle of the sprite's rectangle is taken as its fill, away from borders and rounded
    // corners. Scaling by the texture size and truncating gives the pixel: 0.5 on a 1024 pixel
    // wide texture is column 512.
    const glm::vec2 uv = (r->uvMin + r->uvMax) * 0.5f;
    const auto x = static_cast<std::size_t>(uv.x * static_cast<float>(t.width));
    const auto y = static_cast<std::size_t>(uv.y * static_cast<float>(t.height));
    // Pixels lie row after row at four bytes each. With a width of 256, column 10 of row 2 starts
    // at byte (2 * 256 + 10) * 4 = 2088.
    const std::uint8_t* p = &t.pixels[(y * static_cast<std::size_t>(t.width) + x) * 4];
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

TEST(MenuLabels, AreLargeEnoughAndStandOutFromWhatTheyStandOn) {
    World world;
    Screen::SetSize(1080, 1920);
    GarageMenu menu;
    ShopTabs tabs;
    {
        CreationBatch batch;
        GameObject* canvas = MenuBuilder::Canvas("Garage Canvas", 0);
        menu = MenuBuilder::BuildGarageMenu(*canvas);
        tabs = MenuBuilder::BuildShopTabs(*menu.panels[0].content);
    }
    world.RunFrames(2, DT);
    const glm::vec4 barColor = menu.bar.root->GetComponent<Image>()->color();
    for (BottomBarButton* b : menu.bar.buttons) {
        // The minimum is kept in dp while font sizes are in canvas units, hence the conversion.
        EXPECT_GE(b->label->fontSize(), MenuLayout::MIN_LABEL_DP * MenuLayout::UNITS_PER_DP);
        const glm::vec4 text = b->label->color();
        // A bar label is seen on two backgrounds, its button's sprite and the bar itself, so its
        // one colour must pass against both.
        EXPECT_GE(Contrast(text, SpriteCentre(b->bgImage->sprite().c_str())), 4.5f) << "on the button, " << b->label->text();
        EXPECT_GE(Contrast(text, barColor), 4.5f) << "on the bar, once chosen (the button fades out), " << b->label->text();
    }
    for (ShopCanvasSwitchButton* tab : tabs.buttons) {
        // Both looks are checked from the colours and sprites stored on the tab, so no tab has to
        // be chosen first.
        EXPECT_GE(Contrast(tab->activeLabelColor, SpriteCentre(tab->activeSprite.c_str())), 4.5f);
        EXPECT_GE(Contrast(tab->inactiveLabelColor, SpriteCentre(tab->deactiveSprite.c_str())), 4.5f);
        EXPECT_GE(tab->gameObject().GetComponentInChildren<RichTextLabel>()->fontSize(), 42.0f);
    }
}

TEST(MenuLabels, OnTheSettingsCardTooAreLargeEnoughAndStandOut) {
    World world;
    Screen::SetSize(1080, 1920);
    SettingsMenu popup;
    {
        CreationBatch batch;
        popup = MenuBuilder::BuildSettingsMenu();
    }
    const glm::vec4 card = popup.panel.root->GetComponent<Image>()->color();
    std::vector<RichTextLabel*> labels;
    // The card is never opened in this test, so inactive children have to be included or its
    // labels would be missed.
    popup.panel.root->GetComponentsInChildren(labels, true);
    ASSERT_EQ(labels.size(), 8u) << "the title, three names, three states, close";
    for (RichTextLabel* l : labels) EXPECT_GE(l->fontSize(), MenuLayout::MIN_LABEL_DP * MenuLayout::UNITS_PER_DP) << l->text();
    for (SettingToggle* t : popup.panel.toggles) {
        // The toggle's parent is the row holding both the name and the switch. The search from
        // there returns the first label it meets, which is the name, not the state text on the
        // switch.
        const RichTextLabel* name = t->transform().parent()->GetComponentInChildren<RichTextLabel>(true);
        EXPECT_GE(Contrast(name->color(), card), 4.5f) << name->text();
        EXPECT_GE(Contrast(t->onTextColor, SpriteCentre(t->onSprite.c_str())), 4.5f) << name->text();
        EXPECT_GE(Contrast(t->offTextColor, SpriteCentre(t->offSprite.c_str())), 4.5f) << name->text();
    }
    const RichTextLabel* close = popup.closeButton->GetComponentInChildren<RichTextLabel>(true);
    EXPECT_GE(Contrast(close->color(), SpriteCentre(popup.closeButton->GetComponent<Image>()->sprite().c_str())), 4.5f);
}

// Follows one scene from its start on the battle panel, through a switch to the turret panel, to
// the end of a battle. It shows that the parts MenuBuilder makes separately find each other
// without the test connecting them.
TEST(MenuWiring, CamerasDepthOfFieldAndMusicComeConnected) {
    World world;
    GameManager* gm = GameObject::Create("GM")->AddComponent<GameManager>();
    Camera* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
    GameObject* turntable = GameObject::Create("Turntable");
    GarageMenu menu;
    std::array<VirtualCamera*, 3> shots{};
    DOFAdjuster* dof = nullptr;
    AudioSource* garageMusic = nullptr;
    BGMController* battleMusic = nullptr;
    {
        CreationBatch batch;
        menu = MenuBuilder::BuildGarageMenu(*MenuBuilder::Canvas("Canvas", 0), MainCanvasType::Battle);
        // The shots are in the order of the panels: index 1 is the battle panel's and index 2 the
        // turret panel's, which the expected positions below rely on.
        shots = MenuBuilder::BuildGarageCameras(nullptr, {GarageShot{{-4, 2, -6}}, GarageShot{{0, 3, -8}}, GarageShot{{4, 2, -5}}},
                                                MainCanvasType::Battle);
        MenuBuilder::AttachCameraBrain(*camera, 0.5f);
        dof = MenuBuilder::BuildDepthOfField(nullptr, camera->transform(), turntable->transform());
        garageMusic = MenuBuilder::BuildGarageMusic(nullptr);
        battleMusic = MenuBuilder::BuildBattleMusic(nullptr);
    }
    world.RunFrames(1, DT);
    // Compared exactly after a single frame, so the camera must cut to the first shot and not
    // blend towards it.
    EXPECT_EQ(camera->transform().position(), glm::vec3(0, 3, -8)) << "the starting panel's shot from the first frame";
    EXPECT_TRUE(garageMusic->isPlaying());
    world.RunFrames(60, DT);
    menu.switcher->SwitchCanvasTo(MainCanvasType::Turret);
    world.RunFrames(120, DT);
    EXPECT_EQ(camera->GetComponent<CameraBrain>()->activeVirtualCamera(), shots[2]);
    EXPECT_NEAR(glm::distance(camera->transform().position(), glm::vec3(4, 2, -5)), 0.0f, 1e-4f);
    // Resolve gives the settings as combined from the volumes in the world, so this checks what
    // rendering reads, not just what the adjuster wrote.
    const DepthOfField d = Volume::Resolve<DepthOfField>();
    EXPECT_EQ(d.mode.value, DepthOfFieldMode::Bokeh);
    EXPECT_NEAR(d.focalLength.value, DOFAdjuster::TURRET_FOCAL_LENGTH, 1.0f);
    // The turntable was never moved from the origin, so the distance is the length of (4, 2, -5),
    // the root of 45 or about 6.71.
    EXPECT_NEAR(d.focusDistance.value, glm::length(glm::vec3(4, 2, -5)), 0.05f) << "focused on the turntable from the new shot";
    (void)dof;

    AudioSource* end = battleMusic->endBGM.Get();
    for (const AudioSource* music : {garageMusic, battleMusic->battleBGM.Get(), end})
        EXPECT_EQ(music->group, AudioGroup::Music) << "the music switch turns it off, not the sound switch";
    // Nothing handed this manager to the battle music, yet ending the game must start the end
    // track at once, with no frame run in between.
    gm->StartGame();
    gm->EndGame(true);
    EXPECT_TRUE(end->isPlaying());
}

}  // namespace
}  // namespace zemba
