// Developer test scenes (not part of the game's loop), built by game/devscenes: the sandbox (the car
// lab: drive the game's car, hit, wreck and respawn parked cars; also scripted, for screenshots), the
// car gallery, the UI test scene, the stand-in ad screen and the duel test (the autopilot against two
// computer drivers; also scripted for screenshots). Registered after the game's scenes under
// DEV_SCENE_INDEX and up, by name for --scene.
#pragma once

#include <optional>

#include "game/devscenes/SandboxScene.h"

namespace zemba {

constexpr int DEV_SCENE_INDEX = 50;

// `playerParts`: the sandbox player's car parts from the command line, over the layout's.
void RegisterDevScenes(const std::optional<SandboxCarParts>& playerParts = std::nullopt);

}  // namespace zemba
