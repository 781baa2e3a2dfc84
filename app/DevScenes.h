// Developer test scenes (not part of the game's loop): the UI test scene, which shows every kind of
// UI drawing on one screen, the sandbox, a small arena to drive the test car in and carve parked
// cars, and the stand-in ad screen showing a rewarded ad. Registered after the game's scenes under DEV_SCENE_INDEX and up, by name for --scene.
#pragma once

namespace zemba {

constexpr int DEV_SCENE_INDEX = 50;

void BuildUiTestScene();
void BuildStandInAdScene();
void RegisterDevScenes();

}  // namespace zemba
