// The sandbox: a developer scene to drive the test car in and try the look. A tiled floor walled in,
// a ramp, the player's car (voxel body, drag to steer at full throttle, orbit camera, joystick) and
// three parked voxel cars; a tap on a parked car carves it where the tap lands.
//   "sandbox"         interactive (mouse or touch)
//   "sandbox-demo"    a scripted finger steers, for screenshots and benchmarks
//   "sandbox-carved"  the same after ten scripted taps on the parked cars
// Layout values come from content/scenes/sandbox.json.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/input/InputManager.h"

namespace zemba {

class Camera;
class WheelCollider;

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

// Keeps a wheel's visual on its collider's pose.
class WheelVisual : public Component {
public:
    Ref<WheelCollider> wheel;
    void LateUpdate() override;
};

// A scripted finger: taps on parked cars (carvedTaps of them), then a steady drag to the right.
class SandboxScript : public Component {
public:
    int taps = 0;
    float dragScreenWidths = 0.06f;
    void Start() override;

private:
    Routine Run();
};

void BuildSandboxScene(int scriptedTaps, bool scripted);
void RegisterSandboxScenes(int firstBuildIndex);

}  // namespace zemba
