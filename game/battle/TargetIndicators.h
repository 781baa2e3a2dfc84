// The target indicators as an arena scene places them: the ground markers (two flat rings in the
// world, hidden until the battle shows them) and the edge arrows (a full-canvas layer of the HUD the
// pooled arrows are placed on). Arrow sizes are in canvas units for a short side of HUD_SHORT_SIDE
// units, as the rest of the HUD; arrows sit inside a margin of 5 % of the screen's width, with their
// tip at that margin, so they fit a phone held upright and a landscape window alike and never cover
// the middle of the screen. No arrow takes pointers.
#pragma once

#include <cstdint>

#include "engine/core/GameObject.h"
#include "game/framework/Pooling.h"

namespace zemba {

class TargetIndicatorManager;
class TargetTrackerManager;

// The layers the arena's floor, walls and blocks lie on ("Default" and "Environment"; none when the
// collision matrix names neither, and then markers lie at their car's height).
std::uint32_t ArenaGroundMask();

// "TargetArrow": an opponent's edge arrow, and its pool (a data asset for the life of the process).
Prefab TargetArrowPrefab();
const PoolRecipe& TargetArrowRecipe();

// The ground markers' manager on an object of its own, with both markers below it. The arena set-up
// initializes it with the battle's cars.
TargetIndicatorManager* BuildTargetIndicatorManager(std::uint32_t groundMask = ArenaGroundMask());
// The arrows' layer under `hudCanvas` with its manager; build it before the damage numbers, so they
// draw over the arrows, and after the camera rig, so the arrows see the camera where it is drawn
// from. The caller lists `arrowRecipe` among the scene's pools.
TargetTrackerManager* BuildTargetTrackerManager(Transform& hudCanvas, const PoolRecipe& arrowRecipe = TargetArrowRecipe());

}  // namespace zemba
