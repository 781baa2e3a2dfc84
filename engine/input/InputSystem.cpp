/*
 * Buffers finger events as they arrive and applies them once a frame, so the touch list changes
 * only inside Input(). The Finger calls feed the queue only while playback is off; Play feeds it
 * regardless. Input() ages the list, then drains the queue and reports presses and releases to the
 * UI. The static queries find no touches when no instance is current or tracking is off.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/UiEventSystem.h"

namespace zemba {
namespace {
InputSystem* g_current = nullptr;
}  // namespace

InputSystem::InputSystem() : previous(g_current) {
    g_current = this;
    // Input() swaps the two buffers each frame, so both need the full capacity for later pushes
    // not to reallocate.
    queue.reserve(QUEUE_CAPACITY);
    applied.reserve(QUEUE_CAPACITY);
}

InputSystem::~InputSystem() {
    if (g_current == this) g_current = previous;
}

InputSystem* InputSystem::current() { return g_current; }

bool InputSystem::Queue(const FingerEvent& event) {
    if (queue.size() >= QUEUE_CAPACITY) {
        if (!droppedThisFrame)
            Debug::LogWarning("Input: more than 256 finger events in one frame; the rest are dropped");
        droppedThisFrame = true;
        return false;
    }
    queue.push_back(event);
    return true;
}

void InputSystem::FingerDown(int fingerId, glm::vec2 p) {
    if (!playback) Queue({Kind::Down, fingerId, p});
}
void InputSystem::FingerMove(int fingerId, glm::vec2 p) {
    if (playback) return;
    // Moves of one finger within a frame collapse into the last one.
    for (auto it = queue.rbegin(); it != queue.rend(); ++it) {
        if (it->fingerId != fingerId) continue;
        if (it->kind == Kind::Move) {
            it->position = p;
            return;
        }
        // A down or up in between ends the merge, which keeps the order intact: move, up, down,
        // move stays four events.
        break;
    }
    Queue({Kind::Move, fingerId, p});
}
void InputSystem::FingerUp(int fingerId, glm::vec2 p) {
    if (!playback) Queue({Kind::Up, fingerId, p});
}
void InputSystem::FingerCancel(int fingerId) {
    // A cancel brings no position; Input() releases at the finger's last known one and ignores
    // this zero.
    if (!playback) Queue({Kind::Cancel, fingerId, {0.0f, 0.0f}});
}

void InputSystem::Play(std::span<const FingerEvent> events) {
    for (const FingerEvent& e : events)
        if (!Queue(e)) return;
}

const Touch* InputSystem::Find(int fingerId) const {
    for (int i = 0; i < fingerCount; ++i)
        if (fingers[static_cast<std::size_t>(i)].fingerId == fingerId) return &fingers[static_cast<std::size_t>(i)];
    return nullptr;
}
Touch* InputSystem::FindMutable(int fingerId) { return const_cast<Touch*>(Find(fingerId)); }

int InputSystem::PointerSlot(int fingerId) const {
    // UI pointer ids are small: the finger's place on the list.
    for (int i = 0; i < fingerCount; ++i)
        if (fingers[static_cast<std::size_t>(i)].fingerId == fingerId) return std::min(i, UiEventSystem::MAX_POINTERS - 1);
    return 0;
}

void InputSystem::Input() {
    // 1. Settle last frame's phases.
    int out = 0;
    for (int i = 0; i < fingerCount; ++i) {
        Touch t = fingers[static_cast<std::size_t>(i)];
        // Dropping ended fingers closes the gaps in order: a list of Ended, Moved becomes one
        // Stationary entry at index 0.
        if (!t.isInProgress()) continue;
        t.phase = TouchPhase::Stationary;
        fingers[static_cast<std::size_t>(out++)] = t;
    }
    fingerCount = out;

    // 2. Apply this frame's events; 3. route downs and ups to the UI.
    applied.clear();
    // Emptying the queue before the loop means an event queued by a UI handler waits for the next
    // frame and cannot disturb the iteration.
    applied.swap(queue);
    droppedThisFrame = false;
    UiEventSystem* ui = UiEventSystem::current();
    for (const FingerEvent& e : applied) {
        Touch* t = FindMutable(e.fingerId);
        switch (e.kind) {
            case Kind::Down:
                if (!t) {
                    // Fingers that ended earlier this frame still hold a place. A finger refused
                    // here is also unknown to its later moves and up, so the UI hears nothing of
                    // it.
                    if (fingerCount >= zemba::Input::MAX_TOUCHES) break;
                    t = &fingers[static_cast<std::size_t>(fingerCount++)];
                    t->fingerId = e.fingerId;
                }
                t->screenPosition = e.position;
                t->phase = TouchPhase::Began;
                if (ui) ui->PointerDown(e.position, PointerSlot(e.fingerId));
                break;
            case Kind::Move:
                if (!t || !t->isInProgress()) break;
                // Began outlasts a move in the same frame, so the game still sees the touch start:
                // down at (10, 10), then a move to (12, 10), reads as Began at (12, 10).
                if (t->screenPosition != e.position && t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
                t->screenPosition = e.position;
                break;
            case Kind::Up:
                if (!t || !t->isInProgress()) break;
                t->screenPosition = e.position;
                t->phase = TouchPhase::Ended;
                if (ui) ui->PointerUp(e.position, PointerSlot(e.fingerId));
                break;
            case Kind::Cancel:
                if (!t || !t->isInProgress()) break;
                t->phase = TouchPhase::Canceled;
                if (ui) ui->PointerUp(t->screenPosition, PointerSlot(e.fingerId));
                break;
        }
    }
}

// ---- Input statics ----

bool Input::multiTouchEnabled() { return g_current && g_current->trackingEnabled; }
void Input::SetMultiTouchEnabled(bool enabled) {
    if (g_current) g_current->trackingEnabled = enabled;
}
int Input::touchCount() { return multiTouchEnabled() ? g_current->count() : 0; }
Touch Input::GetTouch(int index) {
    if (index < 0 || index >= touchCount()) return Touch{};
    return g_current->at(index);
}
// Points into the live list, which the next Input() may compact, so the pointer must not be kept
// across frames.
const Touch* Input::FindTouch(int fingerId) { return multiTouchEnabled() ? g_current->Find(fingerId) : nullptr; }

}  // namespace zemba
