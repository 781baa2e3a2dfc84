/*
 * Plays the game by sending finger events to the input system. LateUpdate chooses what to do each
 * frame in a fixed priority: finish a tap, stop if the goal is reached, deal with an ad, follow a
 * preferred button, then play the battle or work through the garage. Button presses go through
 * Tap, which accepts a button only when TapPoint finds it visible and on top. Steering uses a
 * second finger that is lifted before a tap, so the two are not held together. The steps keep
 * little state and simply try again on later frames until a press goes out.
 */
#include "game/autopilot/Autopilot.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UiEventSystem.h"
#include "game/battle/BattleFlowManager.h"
#include "game/battle/BattleResultsManager.h"
#include "game/framework/GameManager.h"
#include "game/tutorial/TutorialHand.h"
#include "game/garage/BattleSelectorManager.h"
#include "game/garage/BuyableButton.h"
#include "game/garage/CurrencyGainPopup.h"
#include "game/garage/ResourceManager.h"
#include "game/garage/ShopCards.h"
#include "game/garage/TurretUpgradeButton.h"
#include "game/garage/TurretUpgradeManager.h"
#include "game/input/TouchSurface.h"
#include "game/menu/CanvasSwitcher.h"
#include "game/menu/SwitchButton.h"
#include "game/monetization/StandInAdScreen.h"
#include "game/vehicle/BattleElementsManager.h"
#include "game/vehicle/PlayerVehicleDriver.h"
#include "game/vehicle/VehicleController.h"

namespace zemba {
namespace {

// A panel still fading in is not yet what the player sees (and does not take touches yet either).
constexpr float VISIBLE_ALPHA = 0.99f;
// Tells Reach to leave that switcher alone.
constexpr int NO_PANEL = -1;

// Drops the height and normalises. Callers compare the result with zero to catch input that has no
// horizontal part.
glm::vec3 Flat(glm::vec3 v) {
    v.y = 0.0f;
    return Math::NormalizeSafe(v);
}

// The topmost graphic must belong to the touch surface, so a button or panel lying over it makes
// the point unusable for steering.
bool IsOnTouchSurface(glm::vec2 screen) {
    const Graphic* top = UiEventSystem::RaycastTopmost(screen);
    return top && top->GetComponentInParent<TouchSurface>();
}

// Returns null when no switch leads to the target or the switch has no Button; Tap accepts null
// and does nothing.
template <class Switch>
const Button* SwitchTo(const std::vector<Ref<Switch>>& switches, int target) {
    for (const Ref<Switch>& s : switches)
        if (Switch* sw = s.Get(); sw && static_cast<int>(sw->targetCanvas) == target) return sw->template GetComponent<Button>();
    return nullptr;
}

}  // namespace

// References gathered once per scene, so the garage steps need not search the scene every frame.
// They are Refs because the objects may be destroyed meanwhile.
struct Autopilot::GarageItems {
    int frames = 0;  // in this scene
    bool gathered = false;
    bool purchaseDone = false;
    Ref<StandInAdScreen> ad;  // kept alive from the entry scene; found again in every scene
    std::vector<Ref<TurretUpgradeButton>> upgrades;
    std::vector<Ref<BuyableButton>> buys;
    std::vector<Ref<MainCanvasSwitchButton>> mainSwitches;
    std::vector<Ref<ShopCanvasSwitchButton>> shopSwitches;
    Ref<Button> popupDone;

    // Leaves the ad reference alone; OnSceneChanged assigns it right afterwards.
    void Clear() {
        frames = 0;
        gathered = false;
        purchaseDone = false;
        upgrades.clear();
        buys.clear();
        mainSwitches.clear();
        shopSwitches.clear();
        popupDone = nullptr;
    }
    // Inactive objects are included because items and switches on panels not on show must be found
    // too. The popup's first button is taken as the one that dismisses it.
    void Gather() {
        gathered = true;
        for (TurretUpgradeButton* u : GameObject::FindObjectsOfType<TurretUpgradeButton>(true)) upgrades.emplace_back(u);
        for (BuyableButton* b : GameObject::FindObjectsOfType<BuyableButton>(true)) buys.emplace_back(b);
        for (MainCanvasSwitchButton* s : GameObject::FindObjectsOfType<MainCanvasSwitchButton>(true)) mainSwitches.emplace_back(s);
        for (ShopCanvasSwitchButton* s : GameObject::FindObjectsOfType<ShopCanvasSwitchButton>(true)) shopSwitches.emplace_back(s);
        if (CurrencyGainPopup* popup = CurrencyGainPopup::instance()) {
            std::vector<Button*> buttons;
            popup->GetComponentsInChildren(buttons, true);
            if (!buttons.empty()) popupDone = buttons.front();
        }
    }
};

// The constructor and destructor are defined here because unique_ptr needs the complete
// GarageItems type, which exists only in this file.
Autopilot::Autopilot() : garage(std::make_unique<GarageItems>()) {}
Autopilot::~Autopilot() = default;

Autopilot* Autopilot::Ensure(const Settings& wanted) {
    if (inReplay) return nullptr;
    // An existing pilot keeps its own settings and seed; the ones passed in are then ignored.
    if (Autopilot* existing = instance()) return existing;
    GameObject* go = GameObject::Create("Autopilot");
    DontDestroyOnLoad(go);
    auto* pilot = go->AddComponent<Autopilot>();
    pilot->settings = wanted;
    pilot->random.InitState(wanted.seed);
    return pilot;
}

// A later call replaces the earlier target. It stays pending until a press on it goes out.
void Autopilot::PreferTap(RectTransform& target) {
    if (instance()) preferred = &target;
}

void Autopilot::ReportFightOver() {
    // From the next LateUpdate on, the pilot just finishes a pending tap and lifts the steering
    // finger.
    if (Autopilot* pilot = instance()) pilot->goalReached = true;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] decisions

VehicleUnit* Autopilot::NearestLivingFoe(const VehicleUnit& player, std::span<const Ref<VehicleUnit>> cars) {
    // Compares squared distances, which order the same way without a square root. On a tie the
    // earlier car stays; with no living foe the result is null.
    const glm::vec3 from = player.transform().position();
    VehicleUnit* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const Ref<VehicleUnit>& ref : cars) {
        VehicleUnit* car = ref.Get();
        if (!car || car == &player || !car->IsValid() || !car->gameObject().activeInHierarchy()) continue;
        const glm::vec3 d = car->transform().position() - from;
        const float distance = glm::dot(d, d);
        if (distance < best) {
            best = distance;
            nearest = car;
        }
    }
    return nearest;
}

// Signed angle in degrees about the up axis, positive to the right: a direction midway between
// forward and right gives 45, one to the left gives -90. Zero is returned when either vector has
// no horizontal part.
float Autopilot::YawTo(glm::vec3 forward, glm::vec3 direction) {
    const glm::vec3 f = Flat(forward);
    const glm::vec3 d = Flat(direction);
    if (f == glm::vec3(0.0f) || d == glm::vec3(0.0f)) return 0.0f;
    // The driver turns its heading by AngleAxis(angle, up): its right is what +90 makes of forward.
    const glm::vec3 right = Math::AngleAxis(90.0f, Math::WORLD_UP) * f;
    return glm::degrees(std::atan2(glm::dot(d, right), glm::dot(d, f)));
}

glm::vec3 Autopilot::SteerDirection(glm::vec3 position, glm::vec3 forward, float speed, glm::vec3 goal,
                                    const QueryFilter& obstacles) {
    // Picks a heading, not a steering angle; Drive turns it into one. A car pointing straight up
    // or down has no flat forward, so world z stands in, and a goal right at the car means keep
    // going.
    glm::vec3 f = Flat(forward);
    if (f == glm::vec3(0.0f)) f = {0.0f, 0.0f, 1.0f};
    glm::vec3 desired = Flat(goal - position);
    if (desired == glm::vec3(0.0f)) desired = f;

    const glm::vec3 origin = position + Math::WORLD_UP * PROBE_HEIGHT;
    // The probe grows with speed so a faster car sees obstacles sooner; a standing car still looks
    // MIN_LOOK_AHEAD ahead.
    const float look = Math::Clamp(MIN_LOOK_AHEAD + speed * LOOK_AHEAD_SECONDS, MIN_LOOK_AHEAD, MAX_LOOK_AHEAD);
    // A miss counts as the full look distance, which makes the result comparable between
    // directions and lets the test below read "nothing in front".
    const auto clearance = [&](glm::vec3 direction) {
        RaycastHit hit;
        return Physics::Raycast(origin, direction, hit, look, obstacles) ? hit.distance : look;
    };
    if (clearance(f) >= look) return desired;

    // Something in front: square off toward the clearer side (the goal's side when both are alike).
    const float left = clearance(Math::AngleAxis(-PROBE_ANGLE, Math::WORLD_UP) * f);
    const float right = clearance(Math::AngleAxis(PROBE_ANGLE, Math::WORLD_UP) * f);
    float side = right > left ? 1.0f : -1.0f;
    // Nearly equal sides would otherwise be decided by tiny differences: with 6.0 on the left and
    // 6.1 on the right, the side the goal lies on is taken.
    if (std::fabs(right - left) < 0.25f) side = YawTo(f, desired) >= 0.0f ? 1.0f : -1.0f;
    // A right-angle turn usually exceeds the steering limit, and Drive clamps it to that limit.
    return Math::AngleAxis(side * 90.0f, Math::WORLD_UP) * f;
}

// Writes the button's centre to at only on success. It sends no input, so callers also use it just
// to ask whether a button can be tapped now.
bool Autopilot::TapPoint(const Button& button, glm::vec2& at) {
    const GameObject& go = button.gameObject();
    if (!go.activeInHierarchy() || !button.IsInteractable()) return false;
    if (CanvasGroup::GroupAlpha(go) < VISIBLE_ALPHA) return false;
    const auto* rect = go.GetComponent<RectTransform>();
    std::array<glm::vec2, 4> corners{};
    if (!rect || !rect->GetScreenCorners(corners)) return false;
    // A button shrunk to nothing (a pop not yet played) is not there to be seen.
    const glm::vec2 up = corners[1] - corners[0], across = corners[3] - corners[0];
    if (std::fabs(up.x * across.y - up.y * across.x) < 1.0f) return false;
    const glm::vec2 centre = (corners[0] + corners[2]) * 0.5f;
    if (centre.x < 0.0f || centre.y < 0.0f || centre.x > static_cast<float>(Screen::width()) ||
        centre.y > static_cast<float>(Screen::height()))
        return false;
    // Only what is on top there takes the finger: a panel over the button hides it.
    const Graphic* top = UiEventSystem::RaycastTopmost(centre);
    // Climbs from the topmost graphic, so a hit on the button's own label or icon counts, while a
    // graphic from elsewhere never leads up to the button.
    for (const Transform* t = top ? &top->transform() : nullptr; t; t = t->parent())
        if (t == &go.transform()) {
            at = centre;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] each frame

void Autopilot::LateUpdate() {
    InputSystem* input = InputSystem::current();
    if (!input) return;
    // Handled before any decision, so the garage lists of the old scene are cleared before they
    // can be used in the new one.
    if (const Scene scene = SceneManager::GetActiveScene(); scene.handle != sceneHandle) {
        sceneHandle = scene.handle;
        OnSceneChanged(*input);
    }
    // A tap spans two frames: Tap presses, and this lifts at the same point on the next. It stands
    // before every early return so the finger cannot stay down. With an interval of 3, a release
    // in frame 10 allows the next press in frame 13.
    if (tapDown) {
        input->FingerUp(TAP_FINGER, tapAt);
        tapDown = false;
        framesToNextTap = TAP_INTERVAL;
    } else if (framesToNextTap > 0) {
        --framesToNextTap;
    }
    if (goalReached) {
        LiftSteer(*input);
        return;
    }
    if (HandleAd(*input)) return;
    // A tutorial's hand shows a new player what to tap next; the garage is where hands are shown. The
    // hand on show now wins over one it followed before: that button may have been locked since.
    if (BattleSelectorManager::instance())
        for (TutorialHand* hand : GameObject::FindObjectsOfType<TutorialHand>())
            if (RectTransform* target = hand->target()) {
                PreferTap(*target);
                break;
            }
    // Cleared only once the press has gone out. While the button cannot be tapped, the request
    // stays and the frame goes on to the other steps.
    if (preferred && TapRect(*input, preferred.Get())) {
        preferred = nullptr;
        return;
    }
    if (BattleElementsManager::instance()) {
        // Each returns true for as long as its screen is up, which keeps Drive from steering
        // underneath it.
        if (HandleResults(*input) || HandleRespawn(*input)) return;
        Drive(*input);
        return;
    }
    LiftSteer(*input);
    if (BattleSelectorManager::instance()) Garage(*input);
}

void Autopilot::OnSceneChanged(InputSystem& input) {
    // A finger held over a scene load would reach the new scene without its press.
    LiftSteer(input);
    // The release has to go out before tapDown is cleared, since nothing else would lift the
    // finger afterwards.
    if (tapDown) input.FingerUp(TAP_FINGER, tapAt);
    tapDown = false;
    stuckFor = swerveLeft = 0.0f;
    claimTried = false;
    reachFrames = 0;
    garage->Clear();
    // The search includes inactive objects, so an ad screen that is not showing at the moment is
    // found too.
    const std::vector<StandInAdScreen*> ads = GameObject::FindObjectsOfType<StandInAdScreen>(true);
    garage->ad = ads.empty() ? nullptr : ads.front();
}

// Returns true only when a press was sent. False can mean a hidden button, the wait between taps
// or a steering finger just lifted; callers try again next frame.
bool Autopilot::Tap(InputSystem& input, const Button* button) {
    if (!button || tapDown || framesToNextTap > 0) return false;
    if (steering) {
        LiftSteer(input);  // one finger at a time: the tap follows next frame
        return false;
    }
    glm::vec2 at;
    if (!TapPoint(*button, at)) return false;
    input.FingerDown(TAP_FINGER, at);
    tapAt = at;
    tapDown = true;
    return true;
}

bool Autopilot::TapRect(InputSystem& input, RectTransform* rect) {
    const Button* button = rect ? rect->GetComponent<Button>() : nullptr;
    glm::vec2 at;
    // TapPoint is asked first because Tap lifts the steering finger before it looks at the button;
    // without this, a preferred button that cannot be tapped would keep interrupting the driving.
    return button && TapPoint(*button, at) && Tap(input, button);
}

void Autopilot::LiftSteer(InputSystem& input) {
    if (!steering) return;
    // Released at the anchor where the finger went down, not at its last dragged position. Calling
    // this with no finger down does nothing.
    input.FingerUp(STEER_FINGER, steerAnchor);
    steering = false;
}

bool Autopilot::HandleAd(InputSystem& input) {
    const StandInAdScreen* ad = garage->ad.Get();
    // While an ad shows, the caller stops here whether or not a tap was possible, so nothing under
    // the ad is pressed.
    if (!ad || !ad->IsShowing()) return false;
    LiftSteer(input);
    // A rewarded ad closed early pays nothing: watch it out (it closes itself at the end).
    if (ad->ShowingType() == AdType::Interstitial || ad->SecondsLeft() <= 0.0f) Tap(input, ad->closeButton.Get());
    return true;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] battle

bool Autopilot::HandleResults(InputSystem& input) {
    const BattleResultsManager* results = BattleResultsManager::instance();
    const GameObject* screen = results ? results->parentCanvas.Get() : nullptr;
    if (!screen || !screen->activeInHierarchy()) return false;
    LiftSteer(input);
    // An unset rect gives a null button, which the choices below simply pass over.
    const auto buttonOf = [](const Ref<RectTransform>& rect) { return rect ? rect->GetComponent<Button>() : nullptr; };
    const Button* home = buttonOf(results->homeButtonRect);
    const Button* claim = buttonOf(results->claimButtonRect);
    const Button* retry = buttonOf(results->retryButtonRect);
    glm::vec2 at;
    // Claiming comes before leaving. A refused Tap still returns true, so the leave buttons are
    // not tried early; claimTried is set only when the press went out, and from then on a claim
    // button that stays on screen is ignored.
    if (!claimTried && claim && TapPoint(*claim, at)) {
        if (Tap(input, claim)) claimTried = true;
        return true;
    }
    // Home is preferred, with retry as the fallback when home cannot be tapped. With neither
    // available yet, the result is still true and the pilot waits.
    const Button* leave = home && TapPoint(*home, at) ? home : retry && TapPoint(*retry, at) ? retry : nullptr;
    if (!leave) return true;
    if (settings.endAtResults) goalReached = true;
    else Tap(input, leave);
    return true;
}

bool Autopilot::HandleRespawn(InputSystem& input) {
    const BattleFlowManager* flow = BattleFlowManager::instance();
    if (!flow || !flow->IsOfferingRespawn()) return false;
    LiftSteer(input);
    const Button* respawn = flow->respawnButton.Get();
    glm::vec2 at;
    // The continue button is the fallback when respawning is not on offer or its button is covered
    // or not interactable. Tap makes its own checks on it.
    if (respawn && TapPoint(*respawn, at)) Tap(input, respawn);
    else Tap(input, flow->continueButton.Get());
    return true;
}

void Autopilot::Drive(InputSystem& input) {
    BattleElementsManager* registry = BattleElementsManager::instance();
    const GameManager* game = GameManager::instance();
    VehicleUnit* player = registry->GetPlayerVehicle();
    const auto* driver = player ? player->GetComponent<PlayerVehicleDriver>() : nullptr;
    const auto* vehicle = player ? player->GetComponent<VehicleController>() : nullptr;
    // Sensitivity is a divisor further down, so zero must stop here. The timers are reset so that
    // standing still before the start does not count as being stuck.
    if (!game || !game->isLevelActive || !driver || !vehicle || driver->sensitivity <= 0.0f) {
        LiftSteer(input);
        stuckFor = swerveLeft = 0.0f;
        return;
    }
    const Transform& car = player->transform();
    const glm::vec3 forward = car.forward();
    const float speed = vehicle->rb ? glm::length(vehicle->rb->velocity()) : 0.0f;
    const VehicleUnit* foe = NearestLivingFoe(*player, registry->activeVehicles());
    // With no foe left the goal lies straight ahead, so the yaw is 0 while the way is clear.
    const glm::vec3 goal = foe ? foe->transform().position() : car.position() + forward * 10.0f;
    QueryFilter obstacles;
    obstacles.layerMask = Physics::GetMask({"Default", "Environment"});
    // Keeps the probes, which start at the car, from reporting its own body.
    obstacles.ignoreBody = vehicle->rb;
    float yaw = YawTo(forward, SteerDirection(car.position(), forward, speed, goal, obstacles));

    // Pinned against something at full throttle: full lock to one side for a while gets it out.
    const float dt = Time::deltaTime();
    // Only consecutive slow frames add up; a single faster one starts the count again.
    stuckFor = speed < STUCK_SPEED ? stuckFor + dt : 0.0f;
    if (stuckFor > STUCK_SECONDS) {
        swerveLeft = SWERVE_SECONDS;
        swerveSign = random.value() < 0.5f ? -1.0f : 1.0f;
        stuckFor = 0.0f;
    }
    // Overrides the yaw from SteerDirection until the time runs out, so probing cannot cancel the
    // swerve halfway.
    if (swerveLeft > 0.0f) {
        swerveLeft -= dt;
        yaw = swerveSign * vehicle->maxSteeringAngle;
    }

    // The finger must first go down on the touch surface; dragging begins on a later frame. The
    // heights are tried in order, and if all are covered the next frame tries again.
    if (!steering) {
        if (tapDown) return;
        for (const float height : STEER_ANCHOR_HEIGHTS) {
            const glm::vec2 anchor{static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * height};
            if (!IsOnTouchSurface(anchor)) continue;
            input.FingerDown(STEER_FINGER, anchor);
            steerAnchor = anchor;
            steering = true;
            return;
        }
        return;
    }
    const float limit = vehicle->maxSteeringAngle;
    // Sensitivity is in degrees per screen width. A yaw of 30 with a limit of 25 and a sensitivity
    // of 100 gives 0.25, or 270 pixels on a screen 1080 wide. The offset is taken from the anchor
    // each time and does not build up.
    const float drag = Math::Clamp(yaw, -limit, limit) / driver->sensitivity;  // screen widths
    input.FingerMove(STEER_FINGER, steerAnchor + glm::vec2(drag * static_cast<float>(Screen::width()), 0.0f));
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] garage

void Autopilot::Garage(InputSystem& input) {
    // The garage's buttons settle in their first frames (turret levels, labels, prices).
    if (++garage->frames < GARAGE_SETTLE_FRAMES) return;
    if (!garage->gathered) garage->Gather();
    // The popup is dismissed before anything else in the garage; until it is gone, no purchase or
    // battle starts.
    if (const CurrencyGainPopup* popup = CurrencyGainPopup::instance(); popup && popup->IsShowing()) {
        Tap(input, garage->popupDone.Get());
        return;
    }
    const BattleSelectorManager* selector = BattleSelectorManager::instance();
    // The selector names the next level once the last payout is in: the money is then what it will be.
    const RichTextLabel* label = selector->nextBattleLabel.Get();
    if (label && label->text().empty()) return;
    // True means a purchase is still being pursued, so the battle button has to wait.
    if (BuyCheapest(input)) return;
    if (const Button* battle = selector->battleButton.Get())
        Reach(input, *battle, static_cast<int>(MainCanvasType::Battle), NO_PANEL);
}

bool Autopilot::BuyCheapest(InputSystem& input) {
    // One purchase attempt per garage visit; the flag is reset when the scene changes.
    if (garage->purchaseDone) return false;
    const ResourceController* money = ResourceManager::Find(ResourceType::Money);
    const TurretUpgradeManager* levels = TurretUpgradeManager::instance();
    // With no money controller the count is 0, so just an upgrade that costs nothing could
    // qualify.
    const int count = money ? money->GetResource() : 0;

    const Button* target = nullptr;
    const Component* item = nullptr;
    int cheapest = std::numeric_limits<int>::max();
    // Upgrades are considered before anything else. The test is activeSelf, not activeInHierarchy,
    // because an item on a panel not on show is still a candidate that Reach can bring up.
    if (levels)
        for (const Ref<TurretUpgradeButton>& ref : garage->upgrades) {
            const TurretUpgradeButton* upgrade = ref.Get();
            // Hidden while its turret is not unlocked (the card's buy button unlocks it).
            if (!upgrade || !upgrade->gameObject().activeSelf()) continue;
            const int level = levels->PeekLevel(upgrade->Type());
            // A negative level yields -1, which fails the cost test below. With 500 in hand and
            // costs of 700, 300 and 200, the last is chosen.
            const int cost = level < 0 ? -1 : upgrade->GetUpgradeCost(level);
            if (cost >= 0 && cost <= count && cost < cheapest) {
                cheapest = cost;
                item = upgrade;
            }
        }
    // Reached only when no upgrade is affordable, so an upgrade wins even over a cheaper item
    // here, and cheapest still holds its starting maximum.
    if (!item)
        for (const Ref<BuyableButton>& ref : garage->buys) {
            const BuyableButton* buy = ref.Get();
            if (!buy || !buy->gameObject().activeSelf() || buy->IsBought() || !buy->CanAfford() || buy->cost >= cheapest) continue;
            cheapest = buy->cost;
            item = buy;
        }
    if (item) target = item->GetComponent<Button>();
    // The patience counter spans all frames spent on a target in this scene. Giving up marks the
    // purchase done, so an item that never becomes tappable cannot keep the pilot from the battle.
    if (!target || ++reachFrames > NAVIGATION_PATIENCE) {
        garage->purchaseDone = true;
        return false;
    }

    // The card an item sits in tells where to find it. Turret cards have a main panel of their
    // own; chassis, bumper and tire cards need the vehicle panel plus a shop tab. An item in none
    // of them is looked for on the vehicle panel with no tab change.
    int mainPanel = static_cast<int>(MainCanvasType::Vehicle);
    int shopTab = NO_PANEL;
    if (item->GetComponentInParent<TurretShopCard>(true)) mainPanel = static_cast<int>(MainCanvasType::Turret);
    else if (item->GetComponentInParent<ChassisShopCard>(true)) shopTab = static_cast<int>(ShopCanvasType::ChassisPanel);
    else if (item->GetComponentInParent<BumperShopCard>(true)) shopTab = static_cast<int>(ShopCanvasType::BumperPanel);
    else if (item->GetComponentInParent<TireShopCard>(true)) shopTab = static_cast<int>(ShopCanvasType::TirePanel);
    // Counts as done once the press is sent; whether the purchase went through is not checked.
    if (Reach(input, *target, mainPanel, shopTab)) {
        garage->purchaseDone = true;
        reachFrames = 0;
    }
    return true;
}

// True only when the target itself was pressed. Tapping a switch returns false, so the caller
// comes back on later frames until the target can be tapped.
bool Autopilot::Reach(InputSystem& input, const Button& target, int mainPanel, int shopTab) {
    glm::vec2 at;
    if (TapPoint(target, at)) return Tap(input, &target);
    // Off its panel: bring the panel on show first, then wait while it slides in.
    if (const auto* main = BaseCanvasSwitcher<MainCanvasType>::instance();
        main && mainPanel != NO_PANEL && static_cast<int>(main->currentCanvas) != mainPanel) {
        // Returns before the tab is looked at: the main panel has to be current first, as the tab
        // switches may not be tappable until then.
        Tap(input, SwitchTo(garage->mainSwitches, mainPanel));
        return false;
    }
    if (const auto* shop = BaseCanvasSwitcher<ShopCanvasType>::instance();
        shop && shopTab != NO_PANEL && static_cast<int>(shop->currentCanvas) != shopTab)
        Tap(input, SwitchTo(garage->shopSwitches, shopTab));
    return false;
}

}  // namespace zemba
