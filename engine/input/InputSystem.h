// Turns raw finger and mouse events into the frame's touch list and the UI's pointer events. Platform
// back ends (and tests, as a scripted finger) call FingerDown / FingerMove / FingerUp at any time;
// the events take effect in the next input phase of the frame, in the order they came:
//   1. fingers that ended last frame leave the list; Began and Moved become Stationary;
//   2. the queued events update the list (a finger that goes down and up within one frame is listed
//      once, as Ended);
//   3. each down and up is handed to the current UI event system, so TouchSurface and buttons hear
//      them after the list already shows the finger.
// One InputSystem is current at a time (the latest one made); Input's static queries read it.
//
// Replays. AppliedEvents() lists the events the last input phase applied, after the collapsing of
// moves and the queue's limit: exactly what the frame saw, from the platform and scripted fingers
// alike, so a recorder copies it. During playback (SetPlayback) the live calls above are ignored and
// Play() queues recorded events as they were applied.
#pragma once

#include <array>
#include <cstdint>
#include <span>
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

    enum class FingerEventKind : std::uint8_t { Down, Move, Up, Cancel };
    struct FingerEvent {
        FingerEventKind kind;
        int fingerId;
        glm::vec2 position;  // screen pixels; (0, 0) for a cancel
    };
    static constexpr std::size_t QUEUE_CAPACITY = 256;  // events per frame; later ones are dropped

    void FingerDown(int fingerId, glm::vec2 screenPixels);
    void FingerMove(int fingerId, glm::vec2 screenPixels);
    void FingerUp(int fingerId, glm::vec2 screenPixels);
    void FingerCancel(int fingerId);

    std::span<const FingerEvent> AppliedEvents() const { return applied; }
    void SetPlayback(bool on) { playback = on; }
    // Queues events for the next input phase as they are, bypassing the live calls' collapsing; more
    // than the queue holds are dropped with a warning.
    void Play(std::span<const FingerEvent> events);

    void Input() override;
    bool InputWhilePaused() const override { return true; }  // the pause overlay's taps
    void SceneUnloaded() override {}

    // ---- read by Input's statics ----
    bool trackingEnabled = false;
    int count() const { return fingerCount; }
    const Touch& at(int index) const { return fingers[static_cast<std::size_t>(index)]; }
    const Touch* Find(int fingerId) const;

private:
    using Kind = FingerEventKind;
    bool Queue(const FingerEvent& event);
    Touch* FindMutable(int fingerId);
    int PointerSlot(int fingerId) const;

    std::array<Touch, zemba::Input::MAX_TOUCHES> fingers{};
    int fingerCount = 0;
    std::vector<FingerEvent> queue;    // reserved once; events past the capacity are dropped with a warning
    std::vector<FingerEvent> applied;  // the last input phase's, kept until the next one
    bool playback = false;
    bool droppedThisFrame = false;  // the warning is said once a frame
    InputSystem* previous = nullptr;
};

}  // namespace zemba
