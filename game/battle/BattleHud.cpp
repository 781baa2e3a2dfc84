/*
 * Builds the battle HUD's widget trees and returns the components that drive them. Each builder
 * lays out its rects and graphics first, then adds its display component and points that
 * component's fields at the parts it will move or write to. BuildBattleHud sets four of these
 * pieces on one canvas; the survive banner is not among them, so a scene that wants it calls
 * BuildSurviveBanner itself. Sizes are canvas units, turned into pixels by the scale factor set on
 * the canvas.
 */
#include "game/battle/BattleHud.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "game/battle/DamageCounterPoolable.h"
#include "game/battle/DamageDisplayer.h"
#include "game/battle/EnginePowerDisplayer.h"
#include "game/battle/FoeCounterDisplayer.h"
#include "game/battle/PlayerHealthDisplayer.h"

namespace zemba {
namespace {

constexpr glm::vec4 INK{0.09f, 0.10f, 0.16f, 1.0f};
constexpr glm::vec4 GOLD{1.0f, 0.82f, 0.25f, 1.0f};
constexpr glm::vec4 HEALTH_GREEN{0.35f, 0.9f, 0.4f, 1.0f};
// Alpha 0: the ghost bar is built completely filled but invisible, until something raises its
// alpha.
constexpr glm::vec4 GHOST{1.0f, 0.92f, 0.6f, 0.0f};
constexpr glm::vec4 WHITE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr float EDGE_MARGIN = 24.0f;
// Twelve hits a second for 1.3 s is 15.6 labels out at once, hence 16.
constexpr int DAMAGE_LABELS_UP_FRONT = 16;  // a label is out 1.3 s; a brawl lands a dozen hits a second

constexpr glm::vec4 WithAlpha(glm::vec4 c, float a) { return {c.x, c.y, c.z, a}; }

// Returns the pointer with its concrete type, so a creation call can be wrapped without a cast.
// The images and labels here go through Panel or Label and so through this; a graphic made
// straight from UiBuilder has to turn its raycast target off itself, or it may swallow touches
// meant for steering.
template <class G>
G* Quiet(G* graphic) {
    graphic->SetRaycastTarget(false);
    return graphic;
}

Image* Panel(const char* name, Transform& parent, const RectLayout& layout, glm::vec4 color, const char* sprite = "") {
    return Quiet(UiBuilder::Panel(name, parent, layout, color, sprite));
}

RichTextLabel* Label(const char* name, Transform& parent, const RectLayout& layout, const char* text, float size, glm::vec4 color = WHITE) {
    return Quiet(UiBuilder::Label(name, parent, layout, text, size, color));
}

// The origin is a plain int because its meaning depends on the method: callers cast
// OriginHorizontal for a Horizontal fill and Origin360 for a Radial360 one, and the two must not
// be mixed.
Image* Filled(Image* image, FillMethod method, int origin, float amount, bool clockwise = true) {
    image->type = ImageType::Filled;
    image->fillMethod = method;
    image->fillOrigin = origin;
    image->fillClockwise = clockwise;
    image->SetFillAmount(amount);
    return image;
}

}  // namespace

// Uses the shorter side, so turning the screen keeps the scale: 1080x1920 and 1920x1080 both give
// 1080 / 720 = 1.5. A side of zero or less gives 1, which avoids a zero scale.
float HudScaleFactor(int screenWidth, int screenHeight) {
    const int shortSide = std::min(screenWidth, screenHeight);
    return shortSide > 0 ? static_cast<float>(shortSide) / HUD_SHORT_SIDE : 1.0f;
}

GameObject* BuildHudCanvas(const std::string& name, int sortingOrder) {
    GameObject* canvas = UiBuilder::ScreenCanvas(name, sortingOrder);
    canvas->GetComponent<Canvas>()->SetScaleFactor(HudScaleFactor(Screen::width(), Screen::height()));
    return canvas;
}

// The fields run anchor min, anchor max, size, position, pivot. With anchor and pivot in the same
// corner, the offset is exactly the gap to the screen's edges, here 24 units on both.
RectLayout SpeedGaugeLayout() { return {{1, 0}, {1, 0}, {280, 190}, {-EDGE_MARGIN, EDGE_MARGIN}, {1, 0}}; }
RectLayout FoeCounterLayout() { return {{0.5f, 1}, {0.5f, 1}, {220, 76}, {0, -EDGE_MARGIN}, {0.5f, 1}}; }
// At 600 units wide it leaves 60 on either side of a 720-unit upright screen.
RectLayout SurviveBannerLayout() { return {{0.5f, 0.68f}, {0.5f, 0.68f}, {600, 170}, {0, 0}, {0.5f, 0.5f}}; }

Prefab DamageCounterPrefab() {
    return Prefab{"DamageCounter", [] {
        GameObject* root = GameObject::Create("DamageCounter");
        RectTransform& rect = RectTransform::Require(*root);
        rect.SetSizeDelta({600, 120});  // "DESTROYED!" on one line
        auto* counter = root->AddComponent<DamageCounterPoolable>();
        RichTextLabel* text = Label("Text", root->transform(), RectLayout::Stretch(), "", 64);
        text->enableVertexGradient = true;
        counter->label = text;
        return root;
    }};
}

// Built on the first call and shared afterwards, so its address stays valid for displayers that
// keep a pointer to it.
const PoolRecipe& DamageCounterRecipe() {
    static const PoolRecipe recipe{"damage label", DAMAGE_LABELS_UP_FRONT, DamageCounterPrefab()};
    return recipe;
}

DamageDisplayer* BuildDamageDisplayer(Transform& hudCanvas, const PoolRecipe& counterRecipe) {
    CreationBatch batch;
    GameObject* layer = UiBuilder::Rect("DamageNumbers", hudCanvas, RectLayout::Stretch());
    auto* display = layer->AddComponent<DamageDisplayer>();
    display->canvas = &RectTransform::Require(*layer);
    // Only the address is kept, so a caller's own recipe must outlive the displayer.
    display->counterRecipe = &counterRecipe;
    return display;
}

// The holder starts at (-1000, -1000), well outside the screen, so the bar is not seen before it
// is first placed.
PlayerHealthDisplayer* BuildPlayerHealthDisplayer(Transform& hudCanvas) {
    CreationBatch batch;
    // Anchored at the bottom-left corner: the follow places it by screen point.
    GameObject* holder = UiBuilder::Rect("PlayerHealthBar", hudCanvas, {{0, 0}, {0, 0}, {180, 28}, {-1000, -1000}, {0.5f, 0.5f}});
    Panel("Back", holder->transform(), RectLayout::Stretch(), WHITE, "health_bar_back");
    // Stretched with a size of -10, the bars sit 5 units inside the back on each side: 170x18
    // within 180x28.
    const RectLayout inner{{0, 0}, {1, 1}, {-10, -10}, {0, 0}, {0.5f, 0.5f}};
    // The ghost shares the fill's rect and sprite and is created first, so it lies beneath the
    // fill and shows only where the fill has shrunk.
    Image* ghost = Filled(Panel("Ghost", holder->transform(), inner, GHOST, "health_bar_fill"), FillMethod::Horizontal,
                          static_cast<int>(OriginHorizontal::Left), 1.0f);
    Image* fill = Filled(Panel("Fill", holder->transform(), inner, HEALTH_GREEN, "health_bar_fill"), FillMethod::Horizontal,
                         static_cast<int>(OriginHorizontal::Left), 1.0f);
    auto* display = holder->AddComponent<PlayerHealthDisplayer>();
    display->fillImage = fill;
    display->bgFillImage = ghost;
    display->barHolder = &RectTransform::Require(*holder);
    return display;
}

EnginePowerDisplayer* BuildEnginePowerDisplayer(Transform& hudCanvas, const RectLayout& layout) {
    CreationBatch batch;
    GameObject* gauge = UiBuilder::Rect("SpeedGauge", hudCanvas, layout);
    Transform& root = gauge->transform();
    // The dial is the upper half of a disc around the needle's pivot, 70 units up from the bottom.
    const glm::vec2 centre{0, 70};
    // Half a turn clockwise from the left runs over the top to the right, which leaves the upper
    // half of the disc.
    Filled(Panel("Dial", root, {{0.5f, 0}, {0.5f, 0}, {250, 250}, centre}, WithAlpha(INK, 0.7f), "circle"), FillMethod::Radial360,
           static_cast<int>(Origin360::Left), 0.5f);
    // Filled anticlockwise from the right, 0.1 of a turn covers the last 36 degrees before full
    // scale.
    Filled(Panel("Redline", root, {{0.5f, 0}, {0.5f, 0}, {250, 250}, centre}, WithAlpha({0.95f, 0.25f, 0.2f, 1}, 0.55f), "circle"),
           FillMethod::Radial360, static_cast<int>(Origin360::Right), 0.1f, false);
    // This 200-unit disc over the 250-unit dial leaves a ring 25 units wide where the redline
    // shows at full strength.
    Filled(Panel("Face", root, {{0.5f, 0}, {0.5f, 0}, {200, 200}, centre}, WithAlpha(INK, 0.55f), "circle"), FillMethod::Radial360,
           static_cast<int>(Origin360::Left), 0.5f);
    Panel("ReadoutBack", root, {{0.5f, 0}, {0.5f, 0}, {250, 62}, {0, 31}}, WithAlpha(INK, 0.7f), "panel");
    // Ticks every 30 degrees from rest (left) to full scale (right).
    for (int i = 0; i <= 6; ++i) {
        // The spoke is a zero-size rect on the needle's pivot; turning it swings the mark, its
        // child 112 units out, along the arc.
        GameObject* spoke = UiBuilder::Rect("Tick", root, {{0.5f, 0}, {0.5f, 0}, {0, 0}, centre});
        RectTransform::Require(*spoke).SetLocalAngle(EnginePowerDisplayer::REST_ANGLE - 30.0f * static_cast<float>(i));
        // Ticks 0, 3 and 6 are the long ones. A 22-unit mark centred at 112 spans 101 to 123,
        // inside the ring from 100 to 125.
        Panel("Mark", spoke->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {6, i % 3 == 0 ? 22.0f : 14.0f}, {0, 112}}, WHITE);
    }
    // The pivot is 0.06 of the length up, so about 7 units of tail lie behind it, hidden under the
    // hub, whose radius is 13.
    Image* needle = Panel("Needle", root, {{0.5f, 0}, {0.5f, 0}, {8, 112}, centre, {0.5f, 0.06f}}, GOLD);
    RectTransform::Require(needle->gameObject()).SetLocalAngle(EnginePowerDisplayer::REST_ANGLE);
    Panel("Hub", root, {{0.5f, 0}, {0.5f, 0}, {26, 26}, centre}, WHITE, "circle");
    RichTextLabel* speed = Label("Speed", root, {{0.5f, 0}, {0.5f, 0}, {150, 56}, {-22, 30}}, "0", 50);
    speed->alignment = TextAnchor::MiddleRight;
    RichTextLabel* unit = Label("Unit", root, {{0.5f, 0}, {0.5f, 0}, {70, 40}, {92, 24}}, "km/h", 24, WithAlpha(WHITE, 0.8f));
    unit->alignment = TextAnchor::MiddleLeft;
    auto* display = gauge->AddComponent<EnginePowerDisplayer>();
    display->needleRect = &RectTransform::Require(needle->gameObject());
    display->speedText = speed;
    display->angleBlendable.smoothing = 10.0f;
    display->speedBlendable.smoothing = 6.0f;
    // Starts the smoothed angle where the needle was just drawn, so smoothing begins from rest
    // rather than from another angle.
    display->angleBlendable.Snap(EnginePowerDisplayer::REST_ANGLE);
    return display;
}

FoeCounterDisplayer* BuildFoeCounterDisplayer(Transform& hudCanvas, const RectLayout& layout) {
    CreationBatch batch;
    Image* panel = Panel("FoeCounter", hudCanvas, layout, WithAlpha(INK, 0.75f), "panel");
    Panel("Icon", panel->transform(), {{0, 0.5f}, {0, 0.5f}, {52, 52}, {44, 0}}, {1.0f, 0.4f, 0.35f, 1.0f}, "icon_target");
    // In the 220-unit panel the count spans 80 to 216, clear of the icon, which ends at 70.
    RichTextLabel* count = Label("Count", panel->transform(), {{0, 0}, {1, 1}, {-84, 0}, {38, 0}}, "0/0", 46);
    auto* display = panel->gameObject().AddComponent<FoeCounterDisplayer>();
    display->counterLabel = count;
    return display;
}

// The canvas group sits on the same object as the returned image, so a caller that fades the
// banner reaches the group through that image.
Image* BuildSurviveBanner(Transform& hudCanvas, const RectLayout& layout) {
    Image* banner = Panel("SurviveBanner", hudCanvas, layout, WithAlpha(INK, 0.8f), "panel");
    auto* group = banner->gameObject().AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    group->interactable = false;
    Label("Title", banner->transform(), {{0, 0.3f}, {1, 1}, {0, 0}, {0, -4}}, "SURVIVE!", 88, GOLD);
    Label("Subtitle", banner->transform(), {{0, 0}, {1, 0.34f}, {0, 0}, {0, 10}}, "meteors incoming", 30, WithAlpha(WHITE, 0.85f));
    banner->gameObject().SetActive(false);
    return banner;
}

BattleHud BuildBattleHud(const PoolRecipe& counterRecipe) {
    CreationBatch batch;
    BattleHud hud;
    hud.canvas = BuildHudCanvas();
    Transform& canvas = hud.canvas->transform();
    hud.speedGauge = BuildEnginePowerDisplayer(canvas);
    hud.foeCounter = BuildFoeCounterDisplayer(canvas);
    hud.health = BuildPlayerHealthDisplayer(canvas);
    hud.damage = BuildDamageDisplayer(canvas, counterRecipe);
    return hud;
}

}  // namespace zemba
