/*
 * Assembles the tutorial UI and wires it to buttons that already exist. For the garage, From
 * reduces the menu, shop and battle pieces to button references, and BuildGarageTutorials turns
 * those into a banner, three tutorial components on one object and a hand for each step that
 * points at something. Missing pieces become empty references or null hands, which the tutorials'
 * helpers skip. The arena's drag hint is separate: two endless tweens move its pointer until
 * TutorialInfinityHand stops them.
 */
#include "game/tutorial/TutorialBuilder.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/framework/UiBuilder.h"
#include "game/garage/GarageBuilder.h"
#include "game/garage/TurretUpgradeButton.h"
#include "game/menu/BottomBarButton.h"
#include "game/menu/MenuBuilder.h"
#include "game/menu/SwitchButton.h"
#include "game/tutorial/GarageTutorials.h"
#include "game/tutorial/TutorialHand.h"
#include "game/tutorial/TutorialInfinityHand.h"
#include "game/tutorial/TutorialMessageManager.h"

namespace zemba {
namespace {

constexpr const char* HAND_SPRITE = "hand";
// At 1.5 times, the sprite itself is 100 by 128.
constexpr glm::vec2 HAND_SIZE{150.0f, 192.0f};  // the sprite at 1.5
constexpr glm::vec4 HAND_GLOW{1.0f, 0.86f, 0.25f, 0.45f};
constexpr float BANNER_HEIGHT = 240.0f;
constexpr float BANNER_TOP = 300.0f;  // below the Money counter and the corner buttons
constexpr float MESSAGE_SIZE = 48.0f;
constexpr float DRAG_SWEEP = 220.0f;  // canvas units either side of the centre
constexpr float DRAG_SECONDS = 0.9f;  // one sweep across

Image* Decoration(const std::string& name, Transform& parent, const RectLayout& layout, glm::vec4 color,
                  const std::string& sprite = "") {
    Image* image = UiBuilder::Panel(name, parent, layout, color, sprite);
    // Decorations lie over the buttons they point at; as raycast targets they would take the
    // presses meant for those buttons.
    image->SetRaycastTarget(false);
    return image;
}

// The pointer's look: a glow over the target's centre and the hand below it, its fingertip on the
// centre.
void DrawHand(Transform& hand) {
    Decoration("Glow", hand, {{0.5f, 0.5f}, {0.5f, 0.5f}, {170.0f, 170.0f}, {0.0f, 0.0f}}, HAND_GLOW, "circle");
    // The last pair is the pivot, top middle: the image's upper edge sits on the centre and its
    // 192 units hang below. TutorialHand turns the root by 180 degrees when the hand should reach
    // down from above.
    Decoration("Hand", hand, {{0.5f, 0.5f}, {0.5f, 0.5f}, HAND_SIZE, {0.0f, 0.0f}, {0.5f, 1.0f}}, glm::vec4(1.0f), HAND_SPRITE);
}

}  // namespace

GarageTutorialTargets GarageTutorialTargets::From(const GarageMenu& menu, const ShopTabs& tabs, const BattlePanel& battle,
                                                  const std::array<ShopCardPieces<TurretType>, 5>& turretCards,
                                                  GameObject* rewardCanvas, TurretType startingTurret) {
    GarageTutorialTargets targets;
    // The position in each source array is kept, because BuildGarageTutorials later looks buttons
    // up by enum value.
    for (std::size_t i = 0; i < 3; ++i) {
        if (const BottomBarButton* bar = menu.bar.buttons[i]) targets.panelButtons[i] = bar->GetComponent<Button>();
        if (const ShopCanvasSwitchButton* tab = tabs.buttons[i]) targets.shopTabButtons[i] = tab->GetComponent<Button>();
    }
    if (battle.button) targets.battleStartButton = battle.button->GetComponent<Button>();
    // Missing cards are skipped, so this list can be shorter than five and its positions do not
    // stand for turret types. The upgrade button is taken from the starting turret's card alone.
    for (const ShopCardPieces<TurretType>& card : turretCards) {
        if (!card.card) continue;
        targets.turretCardButtons.push_back(card.card->previewButton);
        if (card.card->cosmeticType == startingTurret && card.upgrade)
            targets.turretUpgradeButton = card.upgrade->GetComponent<Button>();
    }
    targets.rewardCanvas = rewardCanvas;
    return targets;
}

// Returns null for an empty target. Otherwise the hand is built inactive, and
// TutorialHand::Animate activates it when its step comes.
TutorialHand* TutorialBuilder::BuildHand(const Ref<Button>& target, const std::string& name) {
    Button* button = target.Get();
    if (!button) return nullptr;
    // A bottom-bar button widens when chosen; its holder keeps its contents (and so the hand) unstretched.
    Transform* parent = &button->transform();
    if (const BottomBarButton* bar = button->GetComponent<BottomBarButton>())
        if (RectTransform* holder = bar->holderRect.Get()) parent = &holder->transform();
    GameObject* root = UiBuilder::Rect(name, *parent, {{0.5f, 0.5f}, {0.5f, 0.5f}, {120.0f, 120.0f}, {0.0f, 0.0f}});
    DrawHand(root->transform());
    auto* hand = root->AddComponent<TutorialHand>();
    // Always the button's own rect, even when the hand hangs under the bar's holder, since this is
    // the area to tap.
    hand->pointsAt = &RectTransform::Require(button->gameObject());
    root->SetActive(false);
    return hand;
}

GarageTutorials TutorialBuilder::BuildGarageTutorials(const GarageTutorialTargets& targets) {
    CreationBatch batch;
    GarageTutorials built;

    GameObject* canvas = MenuBuilder::Canvas("Tutorial Canvas", BANNER_SORTING_ORDER);
    // Stretched across the canvas with a 48 unit margin on each side, so a canvas 1000 wide gives
    // a banner 904 wide. Its top edge is 300 below the canvas top and its bottom edge 540 below.
    Image* banner = Decoration("Tutorial Message", canvas->transform(),
                               {{0.0f, 1.0f}, {1.0f, 1.0f}, {-96.0f, BANNER_HEIGHT}, {0.0f, -BANNER_TOP}, {0.5f, 1.0f}},
                               MenuLayout::PANEL_COLOR);
    banner->gameObject().AddComponent<CanvasGroup>();
    RichTextLabel* label = UiBuilder::Label("Text", banner->transform(), {{0, 0}, {1, 1}, {-64.0f, -32.0f}, {0, 0}}, "",
                                            MESSAGE_SIZE, MenuLayout::LABEL_LIGHT);
    label->SetRaycastTarget(false);
    auto* visibility = banner->gameObject().AddComponent<CanvasVisibilityController>();
    visibility->startHidden = true;
    built.messages = banner->gameObject().AddComponent<TutorialMessageManager>();
    built.messages->messageLabel = label;

    using M = MainCanvasType;
    using S = ShopCanvasType;
    // The enum value is the array index, so the panel and tab types used here must stay within 0
    // to 2 and in the order of the source arrays.
    auto bar = [&](M type) { return targets.panelButtons[static_cast<std::size_t>(type)]; };
    auto tab = [&](S type) { return targets.shopTabButtons[static_cast<std::size_t>(type)]; };

    // The tutorials must share one object: the second finds the first, and the third the second,
    // with GetComponent in Awake.
    built.root = GameObject::Create("Tutorials");
    built.first = built.root->AddComponent<FirstTutorial>();
    built.first->battleButton = targets.battleStartButton;
    built.first->garageButton = bar(M::Vehicle);
    built.first->turretButton = bar(M::Turret);
    built.first->rewardCanvas = targets.rewardCanvas;
    built.first->hand = BuildHand(targets.battleStartButton, "First Tutorial Hand");

    built.second = built.root->AddComponent<SecondTutorial>();
    built.second->battlePanelButton = bar(M::Battle);
    built.second->garagePanelButton = bar(M::Vehicle);
    built.second->battleStartButton = targets.battleStartButton;
    built.second->turretUpgradeButton = targets.turretUpgradeButton;
    built.second->turretPanelButton = bar(M::Turret);
    built.second->rewardCanvas = targets.rewardCanvas;
    built.second->panelHand = BuildHand(bar(M::Turret), "Turret Panel Hand");
    built.second->upgradeHand = BuildHand(targets.turretUpgradeButton, "Turret Upgrade Hand");
    built.second->battleHand = BuildHand(bar(M::Battle), "Battle Panel Hand");
    // The battle button gets a second hand instead of sharing the first tutorial's.
    // SecondTutorial::Start hides all its hands even when it does not run, so a shared one could
    // vanish just after the first tutorial showed it.
    built.second->startBattleHand = BuildHand(targets.battleStartButton, "Start Battle Hand");
    built.second->turretButtons = targets.turretCardButtons;

    built.third = built.root->AddComponent<ThirdTutorial>();
    built.third->garagePanelHand = BuildHand(bar(M::Vehicle), "Vehicle Panel Hand");
    built.third->bumperPanelHand = BuildHand(tab(S::BumperPanel), "Bumper Tab Hand");
    built.third->tirePanelHand = BuildHand(tab(S::TirePanel), "Tire Tab Hand");
    built.third->rewardCanvas = targets.rewardCanvas;
    built.third->turretPanelButton = bar(M::Turret);
    built.third->battlePanelButton = bar(M::Battle);
    built.third->battleStartButton = targets.battleStartButton;
    built.third->chassisButton = tab(S::ChassisPanel);
    built.third->bumperButton = tab(S::BumperPanel);
    built.third->tireButton = tab(S::TirePanel);
    return built;
}

TutorialInfinityHand* TutorialBuilder::BuildArenaDragHint(Transform& hudCanvas) {
    CreationBatch batch;
    GameObject* hint = UiBuilder::Rect("Drag Hint", hudCanvas, {{0.5f, 0.25f}, {0.5f, 0.25f}, {2.0f * DRAG_SWEEP + 200.0f, 260.0f}, {0.0f, 0.0f}});
    // The track is 560 long: the 440 the pointer travels plus 60 beyond each end.
    Decoration("Track", hint->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {2.0f * DRAG_SWEEP + 120.0f, 24.0f}, {0.0f, 40.0f}},
               {1.0f, 1.0f, 1.0f, 0.35f}, "panel");
    GameObject* pointer = UiBuilder::Rect("Pointer", hint->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {120.0f, 120.0f}, {0.0f, 40.0f}});
    DrawHand(pointer->transform());
    // Side to side along the track and a little up and down at twice the pace: a lying eight.
    RectTransform& rect = RectTransform::Require(*pointer);
    TweenEngine& tweens = World::Current().tweens();
    // The sweep starts from the current position, so the pointer is first put at the left end;
    // from the centre it would swing between 0 and 220 only.
    rect.SetAnchoredPosition({-DRAG_SWEEP, 40.0f});
    // The tween's target must be the hint object, because TutorialInfinityHand ends both tweens by
    // killing those of its own object. Each setter keeps the other axis as it is, which lets the
    // two tweens share one rect.
    tweens.To<float>(hint, [&rect] { return rect.anchoredPosition().x; },
                     [&rect](float v) { rect.SetAnchoredPosition({v, rect.anchoredPosition().y}); }, DRAG_SWEEP, DRAG_SECONDS)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo)
        .SetUpdate(true);
    // From 0 to 80 and back is 40 either side of the track's height. Each way takes 0.45 seconds,
    // so one 0.9 second sweep across holds a full rise and fall. Without From the motion would
    // begin at the pointer's present height of 40.
    tweens.To<float>(hint, [&rect] { return rect.anchoredPosition().y; },
                     [&rect](float v) { rect.SetAnchoredPosition({rect.anchoredPosition().x, v}); }, 80.0f, DRAG_SECONDS * 0.5f)
        .From(0.0f)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo)
        .SetUpdate(true);
    return hint->AddComponent<TutorialInfinityHand>();
}

}  // namespace zemba
