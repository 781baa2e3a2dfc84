// The UI input dispatcher: turns pointer presses at screen points into element events. One per scene is
// enough (the game keeps a single one alive and destroys duplicates); current() is the one platform back
// ends feed.
//
// Hit test, front to back: screen-space canvases above world-space ones, each kind by sortingOrder
// (higher first; equal orders: the canvas enabled later first); inside a canvas, hierarchy order, the
// later sibling (drawn later, on top) first and children before their parent. Skipped: inactive
// objects, disabled canvases and graphics, graphics that are not raycast targets, and every graphic
// under a canvas group with blocksRaycasts off (unless a group below it ignores its parents). The first
// graphic hit consumes the pointer, whether or not anything on it listens; the event goes to the first
// active and enabled handler on it or its ancestors.
//
// Press and release: the down event goes to that handler; the up event to the element that took the
// down; a click when the release hits the same click handler as the press.
#pragma once

#include <array>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/ui/PointerEvents.h"

namespace zemba {

class Graphic;

enum class PointerPhase { Down, Up };

class UiEventSystem : public Clonable<UiEventSystem> {
public:
    static constexpr int MAX_POINTERS = 10;
    static constexpr int QUEUE_CAPACITY = 64;  // pointer events per frame; more are dropped with a warning

    UiEventSystem();
    UiEventSystem(const UiEventSystem& other);  // a fresh dispatcher: nothing pressed, nothing queued

    static UiEventSystem* current();  // the first active and enabled one, in the order they were enabled

    // Dispatch at once. Each returns the element that was hit (the consumer), or null.
    GameObject* PointerDown(glm::vec2 screen, int pointerId = 0);
    GameObject* PointerUp(glm::vec2 screen, int pointerId = 0);
    GameObject* Click(glm::vec2 screen, int pointerId = 0);  // down and up at the same point

    // For platform back ends: dispatched in the frame's input phase, in the order queued.
    void QueuePointer(PointerPhase phase, glm::vec2 screen, int pointerId = 0);

    // The topmost graphic that takes a pointer at this screen point, or null; no event is sent.
    // Uses the layout as it stands (call Canvas::ForceUpdateCanvases first for a fresh one).
    static Graphic* RaycastTopmost(glm::vec2 screen);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Pending {
        PointerPhase phase;
        glm::vec2 position;
        int pointerId;
    };
    struct Press {
        bool down = false;
        Ref<GameObject> pressTarget;  // got the down (or would have: a click handler without a down handler)
        Ref<GameObject> clickTarget;  // the click handler at the press
    };
    struct InputHook final : FrameSystem {
        UiEventSystem* owner = nullptr;
        void Input() override { owner->DrainQueue(); }
        bool InputWhilePaused() const override { return true; }
        World* world = nullptr;
    };

    void DrainQueue();
    bool ValidPointer(int pointerId) const;

    std::vector<Pending> queue;
    std::vector<Pending> draining;
    std::array<Press, MAX_POINTERS> presses;
    // Joins the world's input phase from creation to destruction (never on enable or disable: those can
    // happen inside the phase loops, where the world's system list must not change).
    InputHook hook;
};

}  // namespace zemba
