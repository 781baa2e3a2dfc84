// What a UI element implements to hear pointers. A component takes an event by deriving from the
// interface beside Component:
//   class TouchSurface : public Component, public IPointerDownHandler { void OnPointerDown(...) override; };
// The event system hit-tests the graphics front to back; the topmost one that takes pointers consumes
// the event, and it goes to the first active and enabled handler on that element or its ancestors.
#pragma once

#include <glm/vec2.hpp>

namespace zemba {

class GameObject;

struct PointerEventData {
    glm::vec2 position{0.0f};  // screen pixels, origin bottom-left
    int pointerId = 0;          // finger index; the mouse is pointer 0
    GameObject* hitObject = nullptr;  // the graphic that was hit (the handler may sit above it)
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& data) = 0;
};

// Raised on the element that took the pointer-down, wherever the pointer is released.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& data) = 0;
};

// Raised when a pointer goes down and up on the same click handler.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& data) = 0;
};

}  // namespace zemba
