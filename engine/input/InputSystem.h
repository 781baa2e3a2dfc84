// Turns raw finger and mouse events into the frame's touch list and the UI's pointer events. Platform
// back ends (and tests, as a scripted finger) call FingerDown / FingerMove / FingerUp at any time;
// the events take effect in the next input phase of the frame, in the order they came:
//   1. fingers that ended last frame leave the list; Began and Moved become Stationary;
//   2. the queued events update the list (a finger that goes down and up within one frame is listed
//      once, as Ended);
//   3. each down and up is handed to the current UI event system, so TouchSurface and buttons hear
//      them after the list already shows the finger.
// One InputSystem is current at a time (the latest one made); Input's static queries read it.
#pragma once

#include <array>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/World.h"
#include "engine/input/Touch.h"

namespace zemba {

class InputSystem final : public FrameSystem {
public:
    InputSystem();
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    static InputSystem* current();

    void FingerDown(int fingerId, glm::vec2 screenPixels);
    void FingerMove(int fingerId, glm::vec2 screenPixels);
    void FingerUp(int fingerId, glm::vec2 screenPixels);
    void FingerCancel(int fingerId);

    void Input() override;
    bool InputWhilePaused() const override { return true; }  // the pause overlay's taps
    void SceneUnloaded() override {}

    // ---- read by Input's statics ----
    bool trackingEnabled = false;
    int count() const { return fingerCount; }
    const Touch& at(int index) const { return fingers[static_cast<std::size_t>(index)]; }
    const Touch* Find(int fingerId) const;

private:
    enum class Kind { Down, Move, Up, Cancel };
    struct Raw {
        Kind kind;
        int fingerId;
        glm::vec2 position;
    };
    Touch* FindMutable(int fingerId);
    int PointerSlot(int fingerId) const;

    std::array<Touch, zemba::Input::MAX_TOUCHES> fingers{};
    int fingerCount = 0;
    std::vector<Raw> queue;     // reserved once; events past the capacity are dropped with a warning
    std::vector<Raw> draining;
    InputSystem* previous = nullptr;
};

}  // namespace zemba
