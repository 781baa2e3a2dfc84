// Builders for the garage's menu pieces, for the garage scene to call: the canvas, the three main
// panels that slide up from below, the bottom bar that chooses them, the shop's part tabs, the three
// virtual cameras with the brain on the main camera, the depth of field that follows them, badges,
// the mute button, the music, and the player's settings (a popup in the garage, the pause overlay in
// an arena). Each piece comes wired (switch buttons, sliders, camera switchers,
// click sounds); the scene fills the panels' content rects.
//
// Layout: a portrait phone is the reference. The canvas is 1080 x 1920 units on a 360 x 640 dp phone,
// so one dp is 3 units, and every tap target is at least 48 dp (144 units) both ways. The canvas
// scaler keeps the whole reference rectangle on screen: in a landscape desktop window the bar spans
// the window and the main panels stay a phone-wide column at the right, leaving the preview car in
// view. Labels are at least 14 dp and meet a 4.5:1 contrast on their backgrounds. The garage's shots
// should frame the car in the top third of a portrait screen, above the panels.
//
// Build inside a CreationBatch (a scene builder runs in one): the components read their wiring in
// their creation step, after the whole tree exists.
#pragma once

#include <array>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "game/menu/CanvasSwitcher.h"

namespace zemba {

class AudioSource;
class BGMController;
class BottomBarButton;
class Button;
class Camera;
class CameraBrain;
class CanvasCamSwitcher;
class CanvasVisibilityController;
class DOFAdjuster;
class GameObject;
class MainPanelSlider;
class MuteButtonController;
class NotificationLabel;
class RectTransform;
class SettingToggle;
class SettingsPopup;
class ShopCanvasSwitchButton;
class Transform;
class VirtualCamera;

struct MenuLayout {
    static constexpr float REFERENCE_WIDTH = 1080.0f, REFERENCE_HEIGHT = 1920.0f;  // canvas units
    static constexpr float UNITS_PER_DP = 3.0f;      // the reference phone is 360 x 640 dp
    static constexpr float MIN_TAP_DP = 48.0f;
    static constexpr float MIN_TAP = MIN_TAP_DP * UNITS_PER_DP;
    static constexpr float MIN_LABEL_DP = 14.0f;
    static constexpr float BAR_HEIGHT = 216.0f;      // 72 dp
    static constexpr float PANEL_WIDTH = 1032.0f;    // the reference width less two 8 dp margins
    static constexpr float PANEL_HEIGHT = 1080.0f;
    static constexpr float PANEL_GAP = 24.0f;        // between the bar and a shown panel
    static constexpr float TAB_HEIGHT = 150.0f, TAB_HEIGHT_SELECTED = 174.0f;
    static constexpr float ICON_BUTTON = 156.0f;     // the mute button and its kind
    static constexpr float SETTINGS_WIDTH = 900.0f;  // the settings card
    static constexpr float SETTINGS_ROW = 168.0f;    // one switch's row
    static constexpr glm::vec2 SWITCH_SIZE{264.0f, 144.0f};
    static constexpr glm::vec2 CLOSE_SIZE{480.0f, 168.0f};
    static constexpr int POPUP_SORTING_ORDER = 20;   // above the menu and an arena's HUD

    // The palette: every label colour here meets 4.5:1 on the background it stands on.
    static constexpr glm::vec4 BAR_COLOR{0.05f, 0.42f, 0.52f, 1.0f};       // behind the chosen button
    static constexpr glm::vec4 BUTTON_COLOR{0.13f, 0.15f, 0.22f, 1.0f};    // the "bar_button" sprite
    static constexpr glm::vec4 PANEL_COLOR{0.10f, 0.12f, 0.18f, 0.92f};
    static constexpr glm::vec4 TAB_ON_COLOR{0.96f, 0.93f, 0.86f, 1.0f};    // the "tab_on" sprite
    static constexpr glm::vec4 TAB_OFF_COLOR{0.22f, 0.25f, 0.34f, 1.0f};   // the "tab_off" sprite
    static constexpr glm::vec4 LABEL_LIGHT{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr glm::vec4 LABEL_DARK{0.10f, 0.12f, 0.18f, 1.0f};
    static constexpr glm::vec4 BACKDROP_COLOR{0.0f, 0.0f, 0.0f, 0.6f};  // dims what a popup covers
};

struct BottomBarItem {
    MainCanvasType type = MainCanvasType::Vehicle;
    std::string label;
    std::string icon;  // sprite
};

struct BottomBar {
    GameObject* root = nullptr;
    std::array<BottomBarButton*, 3> buttons{};
};

struct MainPanel {
    MainCanvasType type = MainCanvasType::Vehicle;
    GameObject* root = nullptr;
    RectTransform* content = nullptr;  // where the scene puts the panel's cards and buttons
    MainPanelSlider* slider = nullptr;
    CanvasVisibilityController* visibility = nullptr;
};

struct GarageMenu {
    GameObject* canvas = nullptr;
    MainCanvasSwitcher* switcher = nullptr;
    std::array<MainPanel, 3> panels{};  // indexed by MainCanvasType
    BottomBar bar;
};

struct ShopTabs {
    ShopCanvasSwitcher* switcher = nullptr;
    std::array<ShopCanvasSwitchButton*, 3> buttons{};
    std::array<RectTransform*, 3> pages{};  // indexed by ShopCanvasType: the scene puts each tab's cards here
};

// The player's settings on a card: a row per setting, its switch on the right.
struct SettingsPanel {
    GameObject* root = nullptr;
    std::array<SettingToggle*, 3> toggles{};  // indexed by PlayerSetting
};

// The card as a popup on a canvas of its own: the corner button that opens it, and the button on the
// card that closes it.
struct SettingsMenu {
    GameObject* canvas = nullptr;
    SettingsPopup* popup = nullptr;
    SettingsPanel panel;
    Button* openButton = nullptr;
    Button* closeButton = nullptr;
};

// One shot of the garage: where the view stands and what it looks at.
struct GarageShot {
    glm::vec3 position{0.0f, 3.0f, -6.0f};
    glm::vec3 lookAt{0.0f, 0.5f, 0.0f};
    float fieldOfView = 40.0f;
};

class MenuBuilder {
public:
    // A screen-space canvas fitted to the reference resolution.
    static GameObject* Canvas(const std::string& name, int sortingOrder, Transform* parent = nullptr);

    // The three main panels (vehicle, battle, turret) over the bottom bar, their switcher (showing
    // `starting` one frame after the scene starts) and the bar's three buttons, under `canvas`.
    static GarageMenu BuildGarageMenu(GameObject& canvas, MainCanvasType starting = MainCanvasType::Vehicle);
    // The pieces alone: a sliding panel registered with `switcher`, and the bar with its buttons.
    static MainPanel BuildMainPanel(Transform& parent, MainCanvasSwitcher& switcher, MainCanvasType type);
    static BottomBar BuildBottomBar(Transform& parent, const std::array<BottomBarItem, 3>& items);
    static std::array<BottomBarItem, 3> DefaultBarItems();  // "Vehicle", "Battle", "Turret"

    // The part tabs ("Chassis", "Bumpers", "Tires") across the top of `panelContent`, their pages
    // below, and the shop switcher showing `starting`.
    static ShopTabs BuildShopTabs(RectTransform& panelContent, ShopCanvasType starting = ShopCanvasType::ChassisPanel);

    // A virtual camera per main panel, each switched by its panel (the starting panel's shot live
    // from the first frame), and the brain that blends the main camera between them.
    static std::array<VirtualCamera*, 3> BuildGarageCameras(Transform* parent, const std::array<GarageShot, 3>& shots,
                                                            MainCanvasType starting = MainCanvasType::Vehicle);
    static CameraBrain* AttachCameraBrain(Camera& mainCamera, float blendSeconds = 0.9f);

    // A global depth-of-field volume whose focus follows `focusPoint` as seen from `camera`.
    static DOFAdjuster* BuildDepthOfField(Transform* parent, Transform& camera, Transform& focusPoint);

    // A pulsing badge at the top-right corner of `onto` that lights while something under
    // `affordableHolder` can be bought. On a bottom-bar button pass its holderRect, which does not
    // stretch when the button widens.
    static NotificationLabel* BuildBadge(Transform& onto, GameObject& affordableHolder);
    // The sound switch, at the top-right corner of `canvas`.
    static MuteButtonController* BuildMuteButton(Transform& canvas);

    // The three switches (sound, music, vibration) under `title`, and room at the bottom of the card
    // for a button; centred on `parent`.
    static SettingsPanel BuildSettingsPanel(Transform& parent, const std::string& title = "Settings");
    // The garage's settings: a button at the top-left corner opens the card over a dimmed screen;
    // "Close" on the card closes it.
    static SettingsMenu BuildSettingsMenu(Transform* parent = nullptr);
    // An arena's pause overlay: a pause button at the top-right corner holds the game and opens the
    // card; "Resume" closes it and lets the game go on.
    static SettingsMenu BuildPauseOverlay(Transform* parent = nullptr);

    // The garage's music (plays from the start, looping) and the battle's, which hands over to the
    // end-of-battle music when the level ends; both in the music group, which the music setting turns
    // off.
    static AudioSource* BuildGarageMusic(Transform* parent);
    static BGMController* BuildBattleMusic(Transform* parent);
};

}  // namespace zemba
