// The game binary with a player's fingers: the same run as zemba's, with a mouse drag, two touches
// at once and taps on a parked car fed at the seam the platform feeds (after its events are pumped,
// before the frame runs), for the replay tests. Its command line is the game's.
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameRun.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Touch.h"
#include "engine/render/Camera.h"
#include "game/vehicle/PlayerVehicleDriver.h"
#include "game/vehicle/VehicleController.h"

namespace {

using zemba::InputSystem;

// Where a parked car's roof is on the screen now (the screen's middle when there is none).
glm::vec2 ParkedCarOnScreen() {
    for (zemba::VehicleController* car : zemba::GameObject::FindObjectsOfType<zemba::VehicleController>()) {
        if (car->GetComponent<zemba::PlayerVehicleDriver>() || !zemba::Camera::main()) continue;
        const glm::vec3 s = zemba::Camera::main()->WorldToScreenPoint(car->transform().TransformPoint({0.0f, 0.6f, 0.0f}));
        return {s.x, s.y};
    }
    return {zemba::Screen::width() * 0.5f, zemba::Screen::height() * 0.5f};
}

void Fingers(int frame, InputSystem& input) {
    const int mouse = zemba::Input::MOUSE_FINGER_ID;
    // A drag with the mouse, as SDL reports one: whole pixels, a little wobble.
    if (frame == 10) input.FingerDown(mouse, {640.0f, 200.0f});
    if (frame > 10 && frame < 40) input.FingerMove(mouse, {640.0f + 7.0f * (frame - 10), 200.0f + static_cast<float>(frame % 3)});
    if (frame == 40) input.FingerUp(mouse, {850.0f, 201.0f});
    // Two fingers on the glass at once, at sub-pixel positions.
    if (frame == 50) input.FingerDown(1, {300.25f, 180.5f});
    if (frame == 52) input.FingerDown(2, {980.75f, 190.125f});
    if (frame > 52 && frame < 64) {
        input.FingerMove(1, {300.25f - 3.5f * (frame - 52), 180.5f});
        input.FingerMove(2, {980.75f + 2.25f * (frame - 52), 190.125f});
    }
    if (frame == 64) input.FingerUp(1, {258.25f, 180.5f});
    if (frame == 66) input.FingerCancel(2);
    // Taps on a parked car: each carves it.
    for (const int tap : {70, 76, 82}) {
        if (frame == tap) input.FingerDown(1, ParkedCarOnScreen());
        if (frame == tap + 1) input.FingerUp(1, ParkedCarOnScreen());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const zemba::ParseResult parsed = zemba::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "zemba: %s\n", parsed.error.c_str());
        return 2;
    }
    return zemba::RunGame(parsed.options, {Fingers});
}
