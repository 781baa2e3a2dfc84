// What the developer scenes with cars share: the stage (the level's managers with a level that starts
// at once, the light, the camera and an arena of floor, walls and blocks), the managers of a scene
// with cars, the HUD of a driving scene (a touch surface over the whole screen and the joystick), the
// player's car's dressing, and a car spawned at a layout's spot.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/battle/ArenaBuilder.h"
#include "game/devscenes/SandboxLayout.h"

namespace zemba {

class BattleElementsManager;
class Camera;
class GameObject;

// Returns the camera; `registry`, when given, receives the registry of cars in play.
Camera* BuildDevStage(const ArenaFloor& floor, const ArenaWalls& walls, const std::vector<ArenaBlock>& blocks,
                      const SandboxSun& sun, const SandboxCamera& camera, BattleElementsManager** registry = nullptr);
// The pools of the cars' pieces and the registry of cars in play (returned).
BattleElementsManager* AddCarManagers();
// The touch surface, the joystick and, when `title` is not empty, a title at the top left (rich text).
void BuildDrivingHud(const std::string& title);
// The camera's target, exhaust puffs from the back and a speed streak behind the roof.
void DressPlayerCar(GameObject& player);
// The car at a spawn point of the layout in `layoutFile`, or null (one line said why, naming the file
// and `field`) when its template is unknown.
GameObject* SpawnCar(const SandboxCar& spawn, std::string_view layoutFile, const std::string& name, const std::string& field);

}  // namespace zemba
