// Builders for the tutorials, for the scenes to call (game/tutorial/README.md shows the calls):
// the garage's three tutorials with their hands, locks and message banner, and an arena's drag hint.
//
// Build inside a CreationBatch, after the pieces the tutorials point at (the tutorials read their
// wiring in their creation step). Hands are built on the buttons they point at, so they show and fade
// with the panel the button is on.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/turret/TurretConfiguration.h"

namespace zemba {

class Button;
class FirstTutorial;
class GameObject;
class SecondTutorial;
class ThirdTutorial;
class Transform;
class TutorialHand;
class TutorialInfinityHand;
class TutorialMessageManager;
struct BattlePanel;
struct GarageMenu;
struct ShopTabs;
template <class E>
struct ShopCardPieces;

// What the garage tutorials point at and lock.
struct GarageTutorialTargets {
    std::array<Ref<Button>, 3> panelButtons;    // the bottom bar's, indexed by MainCanvasType
    std::array<Ref<Button>, 3> shopTabButtons;  // the shop's part tabs, indexed by ShopCanvasType
    Ref<Button> battleStartButton;              // the battle panel's battle button
    Ref<Button> turretUpgradeButton;            // the upgrade button on the starting turret's card
    std::vector<Ref<Button>> turretCardButtons; // the turret cards (the press that previews a turret)
    Ref<GameObject> rewardCanvas;               // the garage's reward panel; may be empty

    // The targets from the garage's menu and economy pieces; the upgrade button is the one on the
    // card of `startingTurret` (the turret a new player owns).
    static GarageTutorialTargets From(const GarageMenu& menu, const ShopTabs& tabs, const BattlePanel& battle,
                                      const std::array<ShopCardPieces<TurretType>, 5>& turretCards,
                                      GameObject* rewardCanvas, TurretType startingTurret = TurretType::MachineGun);
};

struct GarageTutorials {
    GameObject* root = nullptr;  // holds the three tutorials
    FirstTutorial* first = nullptr;
    SecondTutorial* second = nullptr;
    ThirdTutorial* third = nullptr;
    TutorialMessageManager* messages = nullptr;
};

class TutorialBuilder {
public:
    static constexpr int BANNER_SORTING_ORDER = 15;  // above the garage menu, below the popups

    // The three tutorials on one object, their hands on the targets, and the message banner on a
    // canvas of its own.
    static GarageTutorials BuildGarageTutorials(const GarageTutorialTargets& targets);
    // A hand over `target`'s button, hidden until a tutorial animates it.
    static TutorialHand* BuildHand(const Ref<Button>& target, const std::string& name);
    // The drag hint at the bottom of an arena's HUD canvas, shown until the first drag of the battle.
    static TutorialInfinityHand* BuildArenaDragHint(Transform& hudCanvas);
};

}  // namespace zemba
