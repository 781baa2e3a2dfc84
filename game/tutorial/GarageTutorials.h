// The three guided tutorials of a new player's first garage visits, all on one scene object, one per
// visit in a fixed order:
//   first:  start the first battle (the other panels locked, a hand on the battle button);
//   second: open the turret panel, buy a turret upgrade (the money topped up to 100 first if it is
//           lower), then go back to battle;
//   third:  walk through the chassis, bumper and tire tabs of the shop, a message on each.
// Each records its completion in the preference store ("kx_firstTutorial", "kx_secondTutorial",
// "kx_thirdTutorial" = 1, committed at once) and sends "firstTutorialDone" and so on. Each done flag
// is read once, at creation, so the next tutorial waits for the next visit; a tutorial left midway
// starts again from its beginning next time. The garage's reward panel stays hidden while one runs.
//
// Listeners added to the garage's buttons stay for the visit and are removed when the tutorial goes.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace zemba {

class Button;
class GameObject;
class TutorialHand;

// One extra click listener on a garage button, removed with its holder.
class TutorialClickListener {
public:
    void Listen(const Ref<Button>& button, std::function<void()> onClick);
    void Stop();

private:
    Ref<Button> listenedTo;
    ListenerId id = 0;
};

class FirstTutorial : public Component {
public:
    static constexpr const char* doneKey = "kx_firstTutorial";

    bool isDone = false;
    // ---- authored ----
    Ref<Button> battleButton, garageButton, turretButton;
    Ref<GameObject> rewardCanvas;
    Ref<TutorialHand> hand;

    void Awake() override;
    void Start() override;
    void OnDestroy() override { battleListener.Stop(); }

private:
    TutorialClickListener battleListener;
};

class SecondTutorial : public Component {
public:
    static constexpr const char* doneKey = "kx_secondTutorial";
    static constexpr int MINIMUM_MONEY = 100;  // enough for the first turret upgrade
    static constexpr const char* RETURN_MESSAGE = "Let's give our enemies a taste of our new power!";

    bool isDone = false;
    // ---- authored ----
    Ref<Button> battlePanelButton, garagePanelButton, battleStartButton, turretUpgradeButton, turretPanelButton;
    Ref<GameObject> rewardCanvas;
    Ref<TutorialHand> panelHand, upgradeHand, battleHand, startBattleHand;
    std::vector<Ref<Button>> turretButtons;  // the turret cards, kept from switching turrets meanwhile

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Routine Run();

    FirstTutorial* firstTutorial = nullptr;  // a component of this object
    TutorialClickListener upgradeListener, battlePanelListener;
    bool upgradeTapped = false, battlePanelTapped = false;
};

class ThirdTutorial : public Component {
public:
    static constexpr const char* doneKey = "kx_thirdTutorial";
    static constexpr const char* CHASSIS_MESSAGE = "Chassis's have different health and speed stats based on their models.";
    static constexpr const char* BUMPER_MESSAGE = "You can increase the armor of your vehicle by buying bumper.";
    static constexpr const char* TIRE_MESSAGE = "You can improve your car's handling by buying new tires.";
    static constexpr float LAST_MESSAGE_SECONDS = 5.0f;

    bool isDone = false;
    // ---- authored ----
    Ref<TutorialHand> garagePanelHand, bumperPanelHand, tirePanelHand;
    Ref<GameObject> rewardCanvas;
    Ref<Button> turretPanelButton, battlePanelButton, battleStartButton, chassisButton, bumperButton, tireButton;

    void Awake() override;
    void Start() override;

private:
    Routine Run();

    SecondTutorial* secondTutorial = nullptr;  // a component of this object
};

}  // namespace zemba
