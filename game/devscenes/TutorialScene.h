// The tutorials on the garage's menu and economy pieces, before the garage scene has them: the
// pieces the tutorials point at (bottom bar, shop tabs, the turret cards, the battle button, the
// Money counter, the currency bonus as the reward panel) built with the garage's own builders, and
// the tutorials over them. Tests build the same garage; the dev scenes "tutorial-1" ... show each
// step with its hand and message for a screenshot, and "tutorial-drag" the arena's drag hint.
#pragma once

#include <array>

#include "game/garage/GarageBuilder.h"
#include "game/menu/MenuBuilder.h"
#include "game/tutorial/TutorialBuilder.h"

namespace zemba {

class Component;
class ResourceController;

struct TutorialGarage {
    GameObject* canvas = nullptr;
    GarageMenu menu;
    ShopTabs tabs;
    BattlePanel battle;
    std::array<ShopCardPieces<TurretType>, 5> turretCards{};
    GameObject* rewardPanel = nullptr;
    ResourceController* money = nullptr;
    GarageTutorials tutorials;
};

// Starts on the battle panel, as the garage does. `preview` is the car preview (an IPartPreview) or
// null. Needs an event system and a camera of its own.
TutorialGarage BuildTutorialGarage(Component* preview, int startingMoney);

// A step of the tutorials to look at.
struct TutorialShot {
    int visit = 1;  // 1, 2, 3: which tutorial runs (the ones before marked done)
    int taps = 0;   // the hands followed before the shot
};
void BuildTutorialScene(TutorialShot shot);
// An arena's drag hint on an empty HUD.
void BuildDragHintScene();

}  // namespace zemba
