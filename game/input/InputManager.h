// One-finger touch input. A finger counts from the moment its press lands on a TouchSurface until it
// lifts, and becomes one start event, one continue event per later frame and one end event, each with
// a TouchData record in screen widths (pixels divided by the screen width, for x and y alike). The
// record is zeroed the frame after a touch ends. A second finger never takes over a tracked touch.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Event.h"
#include "game/framework/MonoSingleton.h"

namespace zemba {

class InputManager : public MonoSingleton<InputManager> {
public:
    enum class TouchState { Start = 0, Continue = 1, End = 2, None = 3 };

    struct TouchData {
        glm::vec3 initialPos{0.0f};     // screen widths
        glm::vec3 currentPos{0.0f};
        glm::vec3 absoluteDelta{0.0f};  // currentPos - initialPos
        glm::vec3 frameDelta{0.0f};     // currentPos - the trailing position
    };

    static constexpr int NO_FINGER = -1;

    // ---- authored ----
    float frameDeltaSmoothing = 0.0f;  // seconds; 0 or less: no smoothing

    Event<TouchData> TouchStartEvent;
    Event<TouchData> TouchContinueEvent;
    Event<TouchData> TouchEndEvent;

    TouchState touchState = TouchState::None;
    glm::vec3 fingerScreenPos{0.0f};  // pixels, z = 0
    TouchData touchData;

    // Begins tracking the first finger on the screen; only TouchSurface calls it.
    void OnPointerDown();

    void Awake() override;
    void Update() override;

    int activeFingerId() const { return activeFinger; }

private:
    TouchData GenerateTouchData() const;
    glm::vec3 FingerPixels() const;

    std::uint64_t delayFrameMarker = 0;
    glm::vec3 initialTouchPos{0.0f};   // screen widths
    glm::vec3 trailingTouchPos{0.0f};  // screen widths
    int activeFinger = NO_FINGER;
    glm::vec3 lastFingerPixels{0.0f};  // where the tracked finger was last seen
};

}  // namespace zemba
