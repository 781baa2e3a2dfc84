// Fingers on the screen as the game reads them: the platform's multi-touch list. A finger keeps its
// id from touch-down to lift; its phase says what happened to it this frame. Positions are screen
// pixels, origin bottom-left, y up. On a desktop the mouse is one finger (id MOUSE_FINGER_ID) while a
// button is held; headless tests script fingers through InputSystem.
#pragma once

#include <glm/vec2.hpp>

namespace zemba {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = -1;
    glm::vec2 screenPosition{0.0f};  // pixels
    TouchPhase phase = TouchPhase::Began;
    bool isInProgress() const { return phase != TouchPhase::Ended && phase != TouchPhase::Canceled; }
};

class Input {
public:
    static constexpr int MOUSE_FINGER_ID = 0;
    static constexpr int MAX_TOUCHES = 10;

    // Finger tracking is off until someone turns it on; while off the list reads empty (the UI still
    // gets its pointer events).
    static bool multiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);

    // Fingers touching the screen this frame, in the order they went down (including those that lifted
    // this frame, with phase Ended or Canceled).
    static int touchCount();
    static Touch GetTouch(int index);  // index in [0, touchCount()); out of range reads as no finger
    // The finger with that id, or null when it is not on the list.
    static const Touch* FindTouch(int fingerId);
};

}  // namespace zemba
