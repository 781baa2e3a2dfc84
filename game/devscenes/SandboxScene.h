// The sandbox: a developer scene to drive the test car in and try the look. A tiled floor walled in,
// a ramp, the player's car (voxel body, drag to steer at full throttle, orbit camera, joystick) and
// three parked voxel cars; a tap on a parked car carves it where the tap lands. Its layout is
// content/scenes/sandbox.json (SandboxLayout); its cars are the test car's tuning on two templates,
// "Sandbox Player Car" and "Sandbox Parked Car", registered when the scene is built.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/input/InputManager.h"

namespace zemba {

// Carves the parked car under a tap: a touch that ends within a short distance of where it began.
class SandboxCarver : public Component {
public:
    float carveRatio = 0.1f;
    float maxTapTravel = 0.02f;  // screen widths
    int carves = 0;
    static inline int totalCarves = 0;  // over the run, for the run report

    void Start() override;
    void OnDestroy() override;
    // Carves whatever parked car lies under the screen point; true when one was hit.
    bool CarveAt(glm::vec2 screenPixels);

private:
    void OnTouchEnd(InputManager::TouchData data);
    Ref<InputManager> input;
    ListenerId endListener = 0;
};

// A scripted finger: taps on parked cars (`taps` of them), then a steady drag to the right.
class SandboxScript : public Component {
public:
    int taps = 0;
    float dragScreenWidths = 0.06f;
    void Start() override;

private:
    Routine Run();
};

// `scripted`: a SandboxScript drives the finger, with `scriptedTaps` taps first.
void BuildSandboxScene(int scriptedTaps, bool scripted);

}  // namespace zemba
