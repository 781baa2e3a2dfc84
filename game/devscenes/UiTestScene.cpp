/*
 * Lays out samples of the UI's drawing features on a single canvas, with fixed values so that the
 * picture stays the same from run to run. BuildUiTestScene creates the game manager, the event
 * system and the backdrop, then hangs each sample from the canvas root or from another sample's
 * transform. BuildSkyBackdrop stands apart from the canvas, so other scenes can put their own UI
 * in front of the same sky.
 */
#include "game/devscenes/UiTestScene.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UiEventSystem.h"
#include "game/framework/CameraManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/UiBuilder.h"
#include "game/rendering/AmbianceManager.h"

namespace zemba {
namespace {

constexpr glm::vec4 GOLD{1.0f, 0.82f, 0.25f, 1.0f};
constexpr glm::vec4 INK{0.09f, 0.10f, 0.16f, 1.0f};


// Turns an ordinary panel into a partly drawn one and returns the same image, so it can wrap the
// call that creates it. The origin is an int because its meaning depends on the fill method:
// callers cast the enum that belongs to theirs.
Image* Filled(Image* image, FillMethod method, int origin, float amount) {
    image->type = ImageType::Filled;
    image->fillMethod = method;
    image->fillOrigin = origin;
    image->SetFillAmount(amount);
    return image;
}

}  // namespace

// A camera over an empty world, so the UI sits on the sky gradient of the ambiance.
void BuildSkyBackdrop() {
    GameObject::Create("Ambiance")->AddComponent<AmbianceManager>();
    GameObject* cam = GameObject::Create("Main Camera");
    cam->transform().SetPosition({0.0f, 1.0f, 0.0f});
    // The target is 0.6 higher over a distance of 10, so the view tilts up by about 3.4 degrees.
    cam->transform().LookAt({0.0f, 1.6f, 10.0f});
    Camera* camera = cam->AddComponent<Camera>();
    Camera::SetMain(camera);
    // The manager gets the camera just made main, so code that goes through either one uses the
    // same view.
    GameObject::Create("CameraManager")->AddComponent<CameraManager>()->mainCam = camera;
}

void BuildUiTestScene() {
    GameObject::Create("GameManager")->AddComponent<GameManager>();
    GameObject::Create("EventSystem")->AddComponent<UiEventSystem>();
    BuildSkyBackdrop();
    GameObject* canvas = UiBuilder::ScreenCanvas("UiTestCanvas", 0);
    Transform& root = canvas->transform();

    // Rich text: colour and size tags, a line break, and the currency sprite inline.
    RichTextLabel* coins = UiBuilder::Label(
        "Coins", root, {{0.5f, 1.0f}, {0.5f, 1.0f}, {900, 150}, {0, -110}},
        "<color=#ffd23f>1,250</color> <sprite index=0>\n<size=30><color=white>rich text</color> <color=#abdcff>with tags</color></size>",
        64, {1, 1, 1, 1});
    coins->alignment = TextAnchor::MiddleCenter;

    // A reload ring: the track, then the fill at 0.3 sweeping clockwise from the top.
    Image* track = UiBuilder::Panel("RingTrack", root, {{0.25f, 0.5f}, {0.25f, 0.5f}, {220, 220}, {0, 10}}, {0, 0, 0, 0.35f}, "circle");
    // As a stretched child of the track, the fill follows the track's rectangle. An amount of 0.3
    // covers 108 of the 360 degrees.
    Filled(UiBuilder::Panel("RingFill", track->transform(), RectLayout::Stretch(), GOLD, "circle"), FillMethod::Radial360,
           static_cast<int>(Origin360::Top), 0.3f);
    UiBuilder::Label("RingLabel", root, {{0.25f, 0.5f}, {0.25f, 0.5f}, {300, 60}, {0, -140}}, "radial 0.3", 30);

    // A panel at half alpha through its canvas group, with a button and a label inside.
    Image* half = UiBuilder::Panel("HalfAlphaPanel", root, {{0.75f, 0.5f}, {0.75f, 0.5f}, {380, 300}, {0, 0}}, INK, "panel");
    // The group's alpha also reaches the title and button, which are created under this panel for
    // that reason.
    half->gameObject().AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    UiBuilder::Label("PanelTitle", half->transform(), {{0.5f, 1.0f}, {0.5f, 1.0f}, {360, 70}, {0, -50}}, "panel at alpha 0.5", 30);
    Image* button = UiBuilder::Panel("Button", half->transform(), {{0.5f, 0.0f}, {0.5f, 0.0f}, {240, 80}, {0, 70}}, GOLD, "panel");
    button->gameObject().AddComponent<Button>();
    UiBuilder::Label("ButtonLabel", button->transform(), RectLayout::Stretch(), "<color=#17192a>BUTTON</color>", 34);

    // A health bar (horizontal fill) and the joystick's pieces.
    UiBuilder::Panel("HealthBack", root, {{0.5f, 0.0f}, {0.5f, 0.0f}, {420, 44}, {0, 80}}, {1, 1, 1, 1}, "health_bar_back");
    // The fill shares the back's anchor and offset but is 20 units narrower and 14 lower, which
    // leaves a rim. At 0.65, 260 of its 400 units are drawn.
    Filled(UiBuilder::Panel("HealthFill", root, {{0.5f, 0.0f}, {0.5f, 0.0f}, {400, 30}, {0, 80}}, {0.35f, 0.9f, 0.4f, 1}, "health_bar_fill"),
           FillMethod::Horizontal, static_cast<int>(OriginHorizontal::Left), 0.65f);
    Image* base = UiBuilder::Panel("JoystickBase", root, {{0.1f, 0.18f}, {0.1f, 0.18f}, {170, 170}, {0, 0}}, {1, 1, 1, 1}, "joystick_base");
    // The offset of (30, 20) from the base's centre shows the knob as if pushed up and to the
    // right.
    UiBuilder::Panel("JoystickKnob", base->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {90, 90}, {30, 20}}, {1, 1, 1, 1}, "joystick_knob");
    const char* icons[] = {"coin", "icon_star", "icon_heart", "icon_wrench", "icon_bolt", "icon_shield", "icon_target", "arrow"};
    // The bound must match the number of names above. Each 60-unit icon sits 74 below the last,
    // leaving a gap of 14, and the eighth ends up at -518.
    for (int i = 0; i < 8; ++i)
        UiBuilder::Panel(icons[i], root, {{0.96f, 0.9f}, {0.96f, 0.9f}, {60, 60}, {0, -static_cast<float>(i) * 74.0f}}, {1, 1, 1, 1}, icons[i]);
}

}  // namespace zemba
