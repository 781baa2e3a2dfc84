// Developer test scenes (not part of the game's loop), built by game/devscenes: the sandbox, a small
// arena to drive the test car in and carve parked cars (also scripted, for screenshots), and the UI
// test scene, and the stand-in ad screen. Registered after the game's scenes under DEV_SCENE_INDEX and up, by name for --scene.
#pragma once

namespace zemba {

constexpr int DEV_SCENE_INDEX = 50;

void RegisterDevScenes();

}  // namespace zemba
