/*
 * Assembles the menu's object trees in code: each builder creates rects and images, adds the
 * components that drive them, and hands back pointers to the parts a scene needs later. The
 * components are wired by plain field assignment after they are added, so the builders hold a
 * CreationBatch while they work, and the creation steps then find those fields filled. Panels and
 * shop pages register themselves in their switcher's canvasPairs, which ties a canvas type to the
 * object it shows. Sibling order matters throughout, since later siblings are drawn over earlier
 * ones. Sizes are canvas units from MenuLayout, at three units to a dp.
 */
#include "game/menu/MenuBuilder.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraBrain.h"
#include "engine/render/DepthOfField.h"
#include "engine/render/VirtualCamera.h"
#include "engine/render/Volume.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/framework/UiBuilder.h"
#include "game/menu/BGMController.h"
#include "game/menu/BottomBarButton.h"
#include "game/menu/ButtonSound.h"
#include "game/menu/CanvasCamSwitcher.h"
#include "game/menu/DOFAdjuster.h"
#include "game/menu/MainPanelSlider.h"
#include "game/menu/MuteButtonController.h"
#include "game/menu/NotificationLabel.h"
#include "game/menu/PlayerSettings.h"
#include "game/menu/SettingToggle.h"
#include "game/menu/SettingsPopup.h"
#include "game/menu/SwitchButton.h"

namespace zemba {
namespace {

using L = MenuLayout;

// The text sizes are given in dp and converted to canvas units: 14 dp gives 42, 18 dp gives 54 and
// 24 dp gives 72.
constexpr float LABEL_SIZE = L::MIN_LABEL_DP * L::UNITS_PER_DP;
constexpr float ROW_LABEL_SIZE = 18.0f * L::UNITS_PER_DP;
constexpr float TITLE_SIZE = 24.0f * L::UNITS_PER_DP;
constexpr float CARD_PADDING = 48.0f;
constexpr float TITLE_HEIGHT = 120.0f;
constexpr float CORNER_MARGIN = 24.0f;
constexpr float BAR_SMOOTHING = 12.0f;     // per second
constexpr float SLIDER_SMOOTHING = 10.0f;
constexpr float FOCAL_SMOOTHING = 3.0f;
constexpr float FOCUS_SMOOTHING = 8.0f;
constexpr float GARAGE_APERTURE = 16.0f;   // f-number: the car stays crisp, the room behind it softens
constexpr float MUSIC_VOLUME = 0.6f;

// Both name tables are indexed by the enum's numeric value, so their order must match
// MainCanvasType and ShopCanvasType.
const char* const PANEL_NAMES[3] = {"Vehicle", "Battle", "Turret"};
const char* const TAB_NAMES[3] = {"Chassis", "Bumpers", "Tires"};

// A click on the button of `object` plays the menu click.
void AddClickSound(GameObject& object) {
    // The source and the ButtonSound share the button's own object. Each caller in this document
    // adds the Button first and then calls this.
    auto* source = object.AddComponent<AudioSource>();
    source->clip = AudioClip::Get("click");
    object.AddComponent<ButtonSound>();
}

// A round button at a top corner of `parent` (x anchor 0 left, 1 right).
Button* CornerButton(const std::string& name, Transform& parent, float anchorX) {
    // The margin must point into the screen: +24 from the left edge, -24 from the right. The pivot
    // below equals the anchor, so it is the button's own corner that stands 24 units in from both
    // edges, whatever its size.
    const float inward = anchorX < 0.5f ? CORNER_MARGIN : -CORNER_MARGIN;
    Image* bg = UiBuilder::Panel(name, parent,
                                 {{anchorX, 1.0f}, {anchorX, 1.0f}, {L::ICON_BUTTON, L::ICON_BUTTON}, {inward, -CORNER_MARGIN}, {anchorX, 1.0f}},
                                 L::BUTTON_COLOR, "circle");
    auto* button = bg->gameObject().AddComponent<Button>();
    AddClickSound(bg->gameObject());
    return button;
}

// The card over a dimmed screen on a canvas of its own, a corner button to open it and one on the card
// to close it.
SettingsMenu BuildSettingsPopup(Transform* parent, const std::string& title, const std::string& closeText, bool pausesGame,
                                float cornerX) {
    // The popup's fields are filled last, after the whole tree is built. The batch holds the
    // creation steps back until then, so SettingsPopup does not start with empty panel and button
    // pointers.
    CreationBatch batch;
    SettingsMenu menu;
    menu.canvas = MenuBuilder::Canvas(title + " Canvas", L::POPUP_SORTING_ORDER, parent);
    Transform& canvas = menu.canvas->transform();
    // Created before the backdrop, so the open popup covers this button and a tap there lands on
    // the backdrop.
    menu.openButton = CornerButton(title + " Button", canvas, cornerX);

    // The dimmed backdrop takes every tap the card does not, so nothing behind the popup reacts.
    Image* backdrop = UiBuilder::Panel(title + " Backdrop", canvas, RectLayout::Stretch(), L::BACKDROP_COLOR);
    // The card is a child of the backdrop, so switching the backdrop on or off takes the card and
    // its buttons with it.
    menu.panel = MenuBuilder::BuildSettingsPanel(backdrop->transform(), title);
    // Anchor and pivot are both at the bottom centre, which stands the button 48 units above the
    // card's lower edge, in the room BuildSettingsPanel leaves for it.
    Image* close = UiBuilder::Panel("Close Button", menu.panel.root->transform(),
                                    {{0.5f, 0.0f}, {0.5f, 0.0f}, L::CLOSE_SIZE, {0.0f, CARD_PADDING}, {0.5f, 0.0f}}, glm::vec4(1.0f),
                                    "bar_button");
    menu.closeButton = close->gameObject().AddComponent<Button>();
    AddClickSound(close->gameObject());
    UiBuilder::Label("Label", close->transform(), RectLayout::Stretch(), closeText, ROW_LABEL_SIZE, L::LABEL_LIGHT)
        ->SetRaycastTarget(false);
    // The popup starts closed. Only the backdrop is switched off: the canvas must stay active,
    // because it carries the open button and the SettingsPopup that brings the backdrop back.
    backdrop->gameObject().SetActive(false);

    menu.popup = menu.canvas->AddComponent<SettingsPopup>();
    menu.popup->pausesGame = pausesGame;
    // The popup's panel is the backdrop, not the card. Pointing it at the card would leave the
    // dimming and its tap blocking out of the popup's control.
    menu.popup->panel = &backdrop->gameObject();
    menu.popup->openButton = menu.openButton;
    menu.popup->closeButton = menu.closeButton;
    return menu;
}

}  // namespace

GameObject* MenuBuilder::Canvas(const std::string& name, int sortingOrder, Transform* parent) {
    GameObject* canvas = UiBuilder::ScreenCanvas(name, sortingOrder, parent);
    // The layout constants are measured against this reference resolution, so a canvas that takes
    // pieces from these builders needs the same scaler setting for the sizes to hold.
    canvas->AddComponent<CanvasScaler>()->referenceResolution = {L::REFERENCE_WIDTH, L::REFERENCE_HEIGHT};
    return canvas;
}

// The order here is the order on the bar, left to right. The type in each item, not its place,
// decides which panel the button opens.
std::array<BottomBarItem, 3> MenuBuilder::DefaultBarItems() {
    return {{{MainCanvasType::Vehicle, "Vehicle", "icon_car"},
             {MainCanvasType::Battle, "Battle", "icon_battle"},
             {MainCanvasType::Turret, "Turret", "icon_turret"}}};
}

GarageMenu MenuBuilder::BuildGarageMenu(GameObject& canvas, MainCanvasType starting) {
    CreationBatch batch;
    GarageMenu menu;
    menu.canvas = &canvas;
    // The panels come first so the bar is drawn over them (and takes the taps where they meet).
    GameObject* panels = UiBuilder::Rect("Main Panels", canvas.transform(), RectLayout::Stretch());
    // The switcher has to exist before the panels are built, because BuildMainPanel adds each
    // panel to its canvasPairs.
    menu.switcher = GameObject::Create("MainCanvasSwitcher", &canvas.transform())->AddComponent<MainCanvasSwitcher>();
    menu.switcher->startingCanvas = starting;
    // The index doubles as the canvas type, so the enum's values must run from 0 to 2 without gaps
    // for the panels array to be indexed by type.
    for (int i = 0; i < 3; ++i) menu.panels[static_cast<std::size_t>(i)] = BuildMainPanel(panels->transform(), *menu.switcher, static_cast<MainCanvasType>(i));
    menu.bar = BuildBottomBar(canvas.transform(), DefaultBarItems());
    return menu;
}

MainPanel MenuBuilder::BuildMainPanel(Transform& parent, MainCanvasSwitcher& switcher, MainCanvasType type) {
    CreationBatch batch;
    MainPanel panel;
    panel.type = type;
    // Docked to the right edge: on the reference phone that leaves the same margin on both sides; in a
    // wide window the panel stays phone-wide at the right and the preview car stays in view.
    const float margin = (L::REFERENCE_WIDTH - L::PANEL_WIDTH) * 0.5f;
    // With a margin of (1080 - 1032) / 2 = 24, the panel's bottom-right corner is pinned 24 units
    // in from the right edge. The slider keeps this x and replaces only the y, so the 0 given here
    // is just the starting height.
    const RectLayout layout{{1.0f, 0.0f}, {1.0f, 0.0f}, {L::PANEL_WIDTH, L::PANEL_HEIGHT}, {-margin, 0.0f}, {1.0f, 0.0f}};
    Image* background = UiBuilder::Panel(std::string("Panel ") + PANEL_NAMES[static_cast<int>(type)], parent, layout, L::PANEL_COLOR);
    panel.root = &background->gameObject();
    panel.root->AddComponent<CanvasGroup>();
    panel.visibility = panel.root->AddComponent<CanvasVisibilityController>();
    // Each panel starts hidden, the starting one included; it is the switcher that reveals it.
    panel.visibility->startHidden = true;
    panel.slider = panel.root->AddComponent<MainPanelSlider>();
    panel.slider->canvasType = type;
    // Shown, the panel stands at 216 + 24 = 240, one gap above the bar. Its pivot is at the
    // bottom, so hidden it rests at -(1080 + 24) = -1104. A pivot change in the layout above would
    // shift the shown position.
    panel.slider->heightOffset = L::BAR_HEIGHT + L::PANEL_GAP;
    panel.slider->hidePadding = L::PANEL_GAP;
    panel.slider->position.smoothing = SLIDER_SMOOTHING;
    RectLayout inset = RectLayout::Stretch();
    // On stretched anchors the size delta is added to the parent's size, so -48 each way leaves a
    // content area of 984 x 1032 inside the 1032 x 1080 panel.
    inset.sizeDelta = {-2.0f * L::PANEL_GAP, -2.0f * L::PANEL_GAP};
    panel.content = &RectTransform::Require(*UiBuilder::Rect("Content", panel.root->transform(), inset));
    // This entry is what makes the panel reachable: a type without one has no panel for the
    // switcher to show.
    switcher.canvasPairs.push_back({type, panel.visibility});
    return panel;
}

// Lays the buttons out by their place in `items`, and the returned buttons array follows that same
// order. It matches MainCanvasType only while the items are listed in enum order, as
// DefaultBarItems does.
BottomBar MenuBuilder::BuildBottomBar(Transform& parent, const std::array<BottomBarItem, 3>& items) {
    CreationBatch batch;
    BottomBar bar;
    const RectLayout barLayout{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, L::BAR_HEIGHT}, {0.0f, 0.0f}, {0.5f, 0.0f}};
    bar.root = &UiBuilder::Panel("Bottom Bar", parent, barLayout, L::BAR_COLOR)->gameObject();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const BottomBarItem& item = items[i];
        // Each button is stretched between anchors a third of the bar apart, so the second runs
        // from 1/3 to 2/3. The buttons keep filling the bar when a wide window stretches it; on
        // the 1080-unit reference each is 360 wide.
        const float left = static_cast<float>(i) / 3.0f, right = static_cast<float>(i + 1) / 3.0f;
        Image* bg = UiBuilder::Panel("Bar Button " + item.label, bar.root->transform(),
                                     {{left, 0.0f}, {right, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}}, glm::vec4(1.0f),
                                     "bar_button");
        GameObject& button = bg->gameObject();
        button.AddComponent<Button>();
        // Two components share the canvas type on this object: this one carries the type to switch
        // to, and the BottomBarButton below the type it stands for. They must agree, or the button
        // would look chosen for another panel than the one it opens.
        button.AddComponent<MainCanvasSwitchButton>()->targetCanvas = item.type;
        AddClickSound(button);

        // Icon and label hang from a holder apart from the background, so BottomBarButton can
        // treat them as one group through holderRect. BuildBadge's callers attach to it as well.
        GameObject* holder = UiBuilder::Rect("Holder", button.transform(), RectLayout::Stretch());
        // In the 216-unit bar the icon, centred 36 above the middle, spans 96 to 192 from the
        // bottom, and the label spans 40 to 94. Growing either one makes them overlap.
        Image* icon = UiBuilder::Panel("Icon", holder->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {96.0f, 96.0f}, {0.0f, 36.0f}},
                                       L::LABEL_LIGHT, item.icon);
        // Neither icon nor label takes raycasts, so a tap on them reaches the button's background
        // underneath.
        icon->SetRaycastTarget(false);
        RichTextLabel* label = UiBuilder::Label("Label", holder->transform(),
                                                {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 54.0f}, {0.0f, 40.0f}, {0.5f, 0.0f}},
                                                item.label, LABEL_SIZE, L::LABEL_LIGHT);
        label->SetRaycastTarget(false);

        auto* b = button.AddComponent<BottomBarButton>();
        b->canvasType = item.type;
        b->holderRect = &RectTransform::Require(*holder);
        b->iconRect = &icon->rectTransform();
        b->bgImage = bg;
        b->label = label;
        // The bar's blends all share one smoothing, so scale, icon fade and label movement stay in
        // step.
        for (BlendableFloat* f : {&b->selfScale, &b->iconScale, &b->iconAlpha}) f->smoothing = BAR_SMOOTHING;
        b->labelPos.smoothing = BAR_SMOOTHING;
        bar.buttons[i] = b;
    }
    return bar;
}

ShopTabs MenuBuilder::BuildShopTabs(RectTransform& panelContent, ShopCanvasType starting) {
    CreationBatch batch;
    ShopTabs tabs;
    Transform& content = panelContent.transform();
    tabs.switcher = GameObject::Create("ShopCanvasSwitcher", &content)->AddComponent<ShopCanvasSwitcher>();
    tabs.switcher->startingCanvas = starting;
    // Room for the tallest tab plus a gap: 174 + 24 = 198. It is reserved from the selected
    // height, so a tab that grows when chosen does not run into the page.
    const float top = L::TAB_HEIGHT_SELECTED + L::PANEL_GAP;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto type = static_cast<ShopCanvasType>(i);
        // The page is 198 units shorter than the content and moved down by half of that, 99. With
        // a centred pivot this keeps its bottom edge in place and puts the whole gap at the top,
        // under the tabs.
        GameObject* page = UiBuilder::Rect(std::string("Page ") + TAB_NAMES[i], content,
                                           {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, -top}, {0.0f, -top * 0.5f}});
        page->AddComponent<CanvasGroup>();
        auto* visibility = page->AddComponent<CanvasVisibilityController>();
        visibility->startHidden = true;
        // Pages start hidden like the main panels, and this registration lets the shop switcher
        // show the chosen one.
        tabs.switcher->canvasPairs.push_back({type, visibility});
        tabs.pages[i] = &RectTransform::Require(*page);
    }
    GameObject* row = UiBuilder::Rect("Tabs", content, {{0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, L::TAB_HEIGHT_SELECTED}, {0.0f, 0.0f}, {0.5f, 1.0f}});
    for (std::size_t i = 0; i < 3; ++i) {
        const float left = static_cast<float>(i) / 3.0f, right = static_cast<float>(i + 1) / 3.0f;
        // The -12 narrows each tab within its third, leaving 12 units between neighbours. Anchors
        // and pivot at the bottom keep the lower edge fixed, so a tab growing from 150 to 174
        // rises upwards and just fills the row.
        Image* bg = UiBuilder::Panel(std::string("Tab ") + TAB_NAMES[i], row->transform(),
                                     {{left, 0.0f}, {right, 0.0f}, {-12.0f, L::TAB_HEIGHT}, {0.0f, 0.0f}, {0.5f, 0.0f}}, glm::vec4(1.0f),
                                     "tab_off");
        GameObject& tab = bg->gameObject();
        tab.AddComponent<Button>();
        AddClickSound(tab);
        UiBuilder::Label("Label", tab.transform(), RectLayout::Stretch(), TAB_NAMES[i], LABEL_SIZE, L::LABEL_LIGHT)->SetRaycastTarget(false);
        auto* b = tab.AddComponent<ShopCanvasSwitchButton>();
        b->targetCanvas = static_cast<ShopCanvasType>(i);
        b->activeSprite = "tab_on";
        b->deactiveSprite = "tab_off";
        b->activeLabelColor = L::LABEL_DARK;
        b->inactiveLabelColor = L::LABEL_LIGHT;
        // The unselected height comes first and the selected one second.
        b->sizes = {L::TAB_HEIGHT, L::TAB_HEIGHT_SELECTED};
        tabs.buttons[i] = b;
    }
    return tabs;
}

// The shots are taken in MainCanvasType order: vehicle, battle, turret. Each camera gets a
// CanvasCamSwitcher for its own type, which is its link to the panels.
std::array<VirtualCamera*, 3> MenuBuilder::BuildGarageCameras(Transform* parent, const std::array<GarageShot, 3>& shots,
                                                              MainCanvasType starting) {
    CreationBatch batch;
    std::array<VirtualCamera*, 3> cameras{};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto type = static_cast<MainCanvasType>(i);
        GameObject* go = GameObject::Create(std::string("Garage Cam ") + PANEL_NAMES[i], parent);
        go->transform().SetPosition(shots[i].position);
        // The aim is worked out from where the object stands, so the position has to be set first.
        go->transform().LookAt(shots[i].lookAt);
        auto* cam = go->AddComponent<VirtualCamera>();
        cam->fieldOfView = shots[i].fieldOfView;
        // The first panel switch comes only a frame after the scene starts, so the starting camera
        // is given the higher priority here instead of waiting for its switcher.
        cam->priority = type == starting ? CanvasCamSwitcher::FOCUSED_PRIORITY : CanvasCamSwitcher::UNFOCUSED_PRIORITY;
        go->AddComponent<CanvasCamSwitcher>()->canvasType = type;
        cameras[i] = cam;
    }
    return cameras;
}

CameraBrain* MenuBuilder::AttachCameraBrain(Camera& mainCamera, float blendSeconds) {
    // The brain goes on the main camera's own object, and its default blend eases in and out over
    // `blendSeconds`.
    auto* brain = mainCamera.gameObject().AddComponent<CameraBrain>();
    brain->defaultBlend = {CameraBlendDefinition::Style::EaseInOut, blendSeconds};
    return brain;
}

DOFAdjuster* MenuBuilder::BuildDepthOfField(Transform* parent, Transform& camera, Transform& focusPoint) {
    CreationBatch batch;
    GameObject* go = GameObject::Create("Depth Of Field", parent);
    // The volume and the adjuster must share this object, since DOFAdjuster works on the volume it
    // finds there. Mode and aperture are fixed here once; focal length and focus distance are left
    // to the adjuster, which overrides them each frame.
    DepthOfField& dof = go->AddComponent<Volume>()->profile.Add<DepthOfField>();
    dof.mode.Override(DepthOfFieldMode::Bokeh);
    dof.aperture.Override(GARAGE_APERTURE);
    auto* adjuster = go->AddComponent<DOFAdjuster>();
    adjuster->cam = &camera;
    adjuster->focusPoint = &focusPoint;
    // The two smoothings are separate so that the focus distance can follow the moving camera at a
    // different rate from the change of lens.
    adjuster->focalLength.smoothing = FOCAL_SMOOTHING;
    adjuster->focusDistance.smoothing = FOCUS_SMOOTHING;
    return adjuster;
}

NotificationLabel* MenuBuilder::BuildBadge(Transform& onto, GameObject& affordableHolder) {
    CreationBatch batch;
    // The zero colour makes the badge fully transparent at first, so nothing shows before
    // NotificationLabel lights it. Centred 40 units in from the corner, the 60-unit image covers
    // 10 to 70 units from each edge.
    Image* image = UiBuilder::Panel("Badge", onto, {{1.0f, 1.0f}, {1.0f, 1.0f}, {60.0f, 60.0f}, {-40.0f, -40.0f}}, glm::vec4(0.0f), "badge");
    image->SetRaycastTarget(false);  // the badge never takes the tap meant for what it sits on
    auto* badge = image->gameObject().AddComponent<NotificationLabel>();
    badge->affordableHolder = &affordableHolder;
    return badge;
}

MuteButtonController* MenuBuilder::BuildMuteButton(Transform& canvas) {
    CreationBatch batch;
    // This is the same place CornerButton gives the pause button, so the two would overlap on one
    // screen. The settings button is at the left corner and can stand beside it.
    Image* bg = UiBuilder::Panel("Mute Button", canvas,
                                 {{1.0f, 1.0f}, {1.0f, 1.0f}, {L::ICON_BUTTON, L::ICON_BUTTON}, {-24.0f, -24.0f}, {1.0f, 1.0f}},
                                 L::BUTTON_COLOR, "circle");
    GameObject& go = bg->gameObject();
    auto* button = go.AddComponent<Button>();
    AddClickSound(go);
    // The icon starts with the "on" sprite; the controller is given both sprites and this image so
    // that it can swap them.
    Image* icon = UiBuilder::Panel("Icon", go.transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {96.0f, 96.0f}}, L::LABEL_LIGHT, "icon_sound_on");
    icon->SetRaycastTarget(false);
    auto* mute = go.AddComponent<MuteButtonController>();
    mute->onSprite = "icon_sound_on";
    mute->offSprite = "icon_sound_off";
    mute->image = icon;
    mute->button = button;
    return mute;
}

SettingsPanel MenuBuilder::BuildSettingsPanel(Transform& parent, const std::string& title) {
    CreationBatch batch;
    SettingsPanel panel;
    const float rows = static_cast<float>(PLAYER_SETTINGS.size());
    // For three settings this is 96 + 120 + 3 * 192 + 24 + 168 = 984. The last two terms are the
    // gap and the room for the close button, which the caller adds. The row count comes from
    // PLAYER_SETTINGS, so the card grows with the list.
    const float height = 2.0f * CARD_PADDING + TITLE_HEIGHT + rows * (L::SETTINGS_ROW + L::PANEL_GAP) + L::PANEL_GAP + L::CLOSE_SIZE.y;
    // Opaque: the card sits over the menu's own panels, whose labels must not show through.
    const glm::vec4 opaque(glm::vec3(L::PANEL_COLOR), 1.0f);
    Image* card = UiBuilder::Panel("Settings Panel", parent, {{0.5f, 0.5f}, {0.5f, 0.5f}, {L::SETTINGS_WIDTH, height}}, opaque);
    panel.root = &card->gameObject();
    Transform& t = card->transform();
    UiBuilder::Label("Title", t, {{0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, TITLE_HEIGHT}, {0.0f, -CARD_PADDING}, {0.5f, 1.0f}}, title,
                     TITLE_SIZE, L::LABEL_LIGHT)
        ->SetRaycastTarget(false);
    for (PlayerSetting setting : PLAYER_SETTINGS) {
        // The setting's numeric value places its row and also indexes `toggles`, so the values
        // must run from 0 without gaps and stay within that array's three entries. Adding a
        // setting means enlarging the array too.
        const float i = static_cast<float>(setting);
        // Rows start at 192, 384 and 576 units below the card's top. The third ends at 744, and on
        // the 984-unit card the close button's top edge is at 768, which leaves one gap between
        // them.
        const float top = CARD_PADDING + TITLE_HEIGHT + L::PANEL_GAP + i * (L::SETTINGS_ROW + L::PANEL_GAP);
        const std::string name(PlayerSettings::Label(setting));
        GameObject* row = UiBuilder::Rect("Row " + name, t,
                                          {{0.0f, 1.0f}, {1.0f, 1.0f}, {-2.0f * CARD_PADDING, L::SETTINGS_ROW}, {0.0f, -top}, {0.5f, 1.0f}});
        RichTextLabel* label = UiBuilder::Label("Label", row->transform(), RectLayout::Stretch(), name, ROW_LABEL_SIZE, L::LABEL_LIGHT);
        label->alignment = TextAnchor::MiddleLeft;
        label->SetRaycastTarget(false);

        // Pinned to the row's right edge, the 144-unit switch leaves 12 units above and below in
        // the 168-unit row.
        Image* bg = UiBuilder::Panel("Switch", row->transform(), {{1.0f, 0.5f}, {1.0f, 0.5f}, L::SWITCH_SIZE, {0.0f, 0.0f}, {1.0f, 0.5f}},
                                     glm::vec4(1.0f), "tab_on");
        GameObject& go = bg->gameObject();
        auto* button = go.AddComponent<Button>();
        AddClickSound(go);
        // The "On" text and the "tab_on" sprite are only a starting look; the toggle receives the
        // image, the label and both sets of sprites and colours to show the setting's state.
        RichTextLabel* state = UiBuilder::Label("State", go.transform(), RectLayout::Stretch(), "On", ROW_LABEL_SIZE, L::LABEL_DARK);
        state->SetRaycastTarget(false);
        auto* toggle = go.AddComponent<SettingToggle>();
        toggle->setting = setting;
        toggle->onSprite = "tab_on";
        toggle->offSprite = "tab_off";
        toggle->image = bg;
        toggle->onTextColor = L::LABEL_DARK;
        toggle->offTextColor = L::LABEL_LIGHT;
        toggle->label = state;
        toggle->button = button;
        panel.toggles[static_cast<std::size_t>(setting)] = toggle;
    }
    return panel;
}

SettingsMenu MenuBuilder::BuildSettingsMenu(Transform* parent) {
    // Does not pause the game and puts its button at the left corner (x anchor 0).
    SettingsMenu menu = BuildSettingsPopup(parent, "Settings", "Close", false, 0.0f);
    UiBuilder::Panel("Icon", menu.openButton->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {96.0f, 96.0f}}, L::LABEL_LIGHT, "icon_wrench")
        ->SetRaycastTarget(false);
    return menu;
}

SettingsMenu MenuBuilder::BuildPauseOverlay(Transform* parent) {
    SettingsMenu menu = BuildSettingsPopup(parent, "Paused", "Resume", true, 1.0f);
    UiBuilder::Label("Icon", menu.openButton->transform(), RectLayout::Stretch(), "II", TITLE_SIZE, L::LABEL_LIGHT)
        ->SetRaycastTarget(false);
    return menu;
}

AudioSource* MenuBuilder::BuildGarageMusic(Transform* parent) {
    CreationBatch batch;
    auto* music = GameObject::Create("Garage Music", parent)->AddComponent<AudioSource>();
    music->clip = AudioClip::Get("music_garage");
    music->group = AudioGroup::Music;
    music->loop = true;
    // The batch delays the creation step, so the clip, group and loop flag are already set when
    // the source comes to play on awake.
    music->playOnAwake = true;
    music->SetVolume(MUSIC_VOLUME);
    return music;
}

BGMController* MenuBuilder::BuildBattleMusic(Transform* parent) {
    CreationBatch batch;
    GameObject* go = GameObject::Create("Battle Music", parent);
    auto* battle = GameObject::Create("Battle BGM", &go->transform())->AddComponent<AudioSource>();
    battle->clip = AudioClip::Get("music_battle");
    battle->group = AudioGroup::Music;
    battle->loop = true;
    // Only the battle track is told here to play on awake. The end track is built beside it and
    // handed to BGMController, which makes the change when the level ends.
    battle->playOnAwake = true;
    battle->SetVolume(MUSIC_VOLUME);
    // The results screen leads back to the garage, so the battle ends on the garage's tune.
    auto* end = GameObject::Create("End BGM", &go->transform())->AddComponent<AudioSource>();
    end->clip = AudioClip::Get("music_garage");
    end->group = AudioGroup::Music;
    end->loop = true;
    // The controller sits on the parent of both sources, so the whole set can be moved or removed
    // as one object.
    auto* bgm = go->AddComponent<BGMController>();
    bgm->battleBGM = battle;
    bgm->endBGM = end;
    return bgm;
}

}  // namespace zemba
