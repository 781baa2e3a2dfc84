/*
 * Locks garage buttons, pulses hands over the wanted one and waits for the player, keeping each
 * finished tutorial in the preferences. The first tutorial needs a single click listener; the
 * other two are routines that step forward on click flags or on the panel a canvas switcher
 * reports. Awake loads the isDone flags and finds the preceding tutorial, and Start relies on both
 * to decide whether to run. Finishing writes only the preference, not the isDone member, so the
 * next tutorial cannot start in the same visit.
 */
#include "game/tutorial/GarageTutorials.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/GameObject.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "game/garage/ResourceController.h"
#include "game/garage/ResourceManager.h"
#include "game/menu/CanvasSwitcher.h"
#include "game/monetization/Analytics.h"
#include "game/tutorial/TutorialHand.h"
#include "game/tutorial/TutorialMessageManager.h"

namespace zemba {
namespace {

// A key that was never written reads as 0, so a new player counts as not done.
bool IsDone(const char* key) { return Prefs::GetInt(key, 0) == 1; }

// Written and committed together with its event, so a game closed right after keeps the step.
void MarkDone(const char* key, std::string_view event) {
    Prefs::SetInt(key, 1);
    Prefs::Save();
    Analytics::LogEvent(event);
}

void SetInteractable(const Ref<Button>& button, bool interactable) {
    if (Button* b = button.Get()) b->SetInteractable(interactable);
}

void Animate(const Ref<TutorialHand>& hand) {
    if (TutorialHand* h = hand.Get()) h->Animate();
}

void Hide(const Ref<TutorialHand>& hand) {
    if (TutorialHand* h = hand.Get()) h->Hide();
}

void SetShown(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.Get()) o->SetActive(shown);
}

void ShowMessage(std::string_view message) {
    if (TutorialMessageManager* m = TutorialMessageManager::instance()) m->Show(message);
}

// With no switcher the answer is false, so a routine waiting on it keeps waiting.
template <class T>
bool PanelIs(T type) {
    const BaseCanvasSwitcher<T>* switcher = BaseCanvasSwitcher<T>::instance();
    return switcher && switcher->currentCanvas == type;
}

}  // namespace

// Drops the previous listener first, so one holder never has two. An empty button leaves it
// holding nothing.
void TutorialClickListener::Listen(const Ref<Button>& button, std::function<void()> onClick) {
    Stop();
    Button* b = button.Get();
    if (!b) return;
    listenedTo = button;
    id = b->onClick.Add(std::move(onClick));
}

// Clearing the reference makes a second call do nothing, so this can run both before a new Listen
// and on destruction.
void TutorialClickListener::Stop() {
    if (Button* b = listenedTo.Get()) b->onClick.Remove(id);
    listenedTo.Reset();
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] first: the first battle

void FirstTutorial::Awake() { isDone = IsDone(doneKey); }

// The hand is hidden before the isDone check, so a returning player does not see it either.
void FirstTutorial::Start() {
    Hide(hand);
    if (isDone) return;
    SetInteractable(garageButton, false);
    SetInteractable(turretButton, false);
    SetShown(rewardCanvas, false);
    battleListener.Listen(battleButton, [] { MarkDone(doneKey, "firstTutorialDone"); });
    Animate(hand);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] second: a turret upgrade

void SecondTutorial::Awake() {
    firstTutorial = GetComponent<FirstTutorial>();
    if (!firstTutorial) Debug::LogWarning("SecondTutorial on \"" + gameObject().name() + "\" has no FirstTutorial beside it; it will not run.");
    isDone = IsDone(doneKey);
}

void SecondTutorial::Start() {
    for (const Ref<TutorialHand>* hand : {&panelHand, &upgradeHand, &battleHand, &startBattleHand}) Hide(*hand);
    // With stored flags 0 and 0 only the first tutorial runs; with 1 and 0 this one does; with 1
    // and 1 it is the third's turn.
    if (firstTutorial && firstTutorial->isDone && !isDone) StartRoutine(Run());
}

// Both callbacks capture this component, so they must leave the buttons before it goes.
void SecondTutorial::OnDestroy() {
    upgradeListener.Stop();
    battlePanelListener.Stop();
}

Routine SecondTutorial::Run() {
    // The locks go on two frames after Start, overriding button states set in the meantime.
    co_await NextFrame{};
    co_await NextFrame{};

    SetShown(rewardCanvas, false);
    SetInteractable(battlePanelButton, false);
    SetInteractable(garagePanelButton, false);
    SetInteractable(battleStartButton, false);
    Animate(panelHand);
    co_await WaitUntil{[] { return PanelIs(MainCanvasType::Turret); }};

    // A balance of 40 becomes 100, while 250 is left alone.
    if (ResourceController* money = ResourceManager::Find(ResourceType::Money); money && money->GetResource() < MINIMUM_MONEY)
        money->SetResource(MINIMUM_MONEY);
    Hide(panelHand);
    Animate(upgradeHand);
    upgradeListener.Listen(turretUpgradeButton, [this] { upgradeTapped = true; });

    // The cards are locked again every frame, so one re-enabled by other code does not stay
    // pressable while the player decides.
    while (!upgradeTapped) {
        for (const Ref<Button>& card : turretButtons) SetInteractable(card, false);
        co_await NextFrame{};
    }
    // Recorded at the upgrade, not at the end: leaving during the battle steps below does not
    // repeat the tutorial.
    MarkDone(doneKey, "secondTutorialDone");
    co_await NextFrame{};

    for (const Ref<Button>& card : turretButtons) SetInteractable(card, false);
    SetInteractable(turretUpgradeButton, false);
    Hide(upgradeHand);
    Animate(battleHand);
    SetInteractable(battlePanelButton, true);
    ShowMessage(RETURN_MESSAGE);
    battlePanelListener.Listen(battlePanelButton, [this] { battlePanelTapped = true; });
    co_await WaitUntil{[this] { return battlePanelTapped; }};

    Hide(battleHand);
    // The routine ends with the garage and turret panels still locked, leaving the battle button
    // as the way on.
    SetInteractable(turretPanelButton, false);
    SetInteractable(battleStartButton, true);
    Animate(startBattleHand);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] third: the shop's part tabs

void ThirdTutorial::Awake() {
    secondTutorial = GetComponent<SecondTutorial>();
    if (!secondTutorial) Debug::LogWarning("ThirdTutorial on \"" + gameObject().name() + "\" has no SecondTutorial beside it; it will not run.");
    isDone = IsDone(doneKey);
}

void ThirdTutorial::Start() {
    for (const Ref<TutorialHand>* hand : {&garagePanelHand, &bumperPanelHand, &tirePanelHand}) Hide(*hand);
    if (secondTutorial && secondTutorial->isDone && !isDone) StartRoutine(Run());
}

// Each step waits for a panel to be open, not for a click, so there are no listeners to remove on
// destruction.
Routine ThirdTutorial::Run() {
    co_await NextFrame{};
    co_await NextFrame{};

    SetInteractable(turretPanelButton, false);
    SetInteractable(battlePanelButton, false);
    SetInteractable(battleStartButton, false);
    SetShown(rewardCanvas, false);
    Animate(garagePanelHand);
    co_await WaitUntil{[] { return PanelIs(MainCanvasType::Vehicle); }};

    Hide(garagePanelHand);
    // Just one of the three tabs is enabled at a time, which keeps the order bumper, then tire.
    SetInteractable(chassisButton, false);
    SetInteractable(bumperButton, true);
    SetInteractable(tireButton, false);
    ShowMessage(CHASSIS_MESSAGE);
    Animate(bumperPanelHand);
    co_await WaitUntil{[] { return PanelIs(ShopCanvasType::BumperPanel); }};

    Hide(bumperPanelHand);
    SetInteractable(bumperButton, false);
    SetInteractable(tireButton, true);
    ShowMessage(BUMPER_MESSAGE);
    Animate(tirePanelHand);
    co_await WaitUntil{[] { return PanelIs(ShopCanvasType::TirePanel); }};

    Hide(tirePanelHand);
    ShowMessage(TIRE_MESSAGE);
    // Unlocking and recording come before the last wait, so the player can move on while the tire
    // message is still up, and leaving then does not repeat the tutorial.
    for (const Ref<Button>* button :
         {&chassisButton, &bumperButton, &tireButton, &turretPanelButton, &battlePanelButton, &battleStartButton})
        SetInteractable(*button, true);
    MarkDone(doneKey, "thirdTutorialDone");
    co_await WaitForSeconds{LAST_MESSAGE_SECONDS};

    if (TutorialMessageManager* m = TutorialMessageManager::instance()) m->Hide();
    SetShown(rewardCanvas, true);
}

}  // namespace zemba
