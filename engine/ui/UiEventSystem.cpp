/*
 * Turns pointer presses and releases into calls on handler components. Queued events wait until
 * the world's input phase, where the hook calls DrainQueue; direct calls to PointerDown and
 * PointerUp dispatch at once. Both refresh the layout, find the topmost graphic and walk up from
 * it to a handler. What a press hit is kept per pointer id, so the release can be matched to it.
 * Enabled dispatchers share one static list, from which current() picks.
 */
#include "engine/ui/UiEventSystem.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace zemba {
namespace {
// In enabling order, without owning them. OnDestroy erases as well as OnDisable, so no entry
// outlives its object.
std::vector<UiEventSystem*> g_systems;
std::vector<Canvas*> g_sortScratch;  // reused: a hit test allocates nothing once warmed up

// The first active and enabled component implementing H on `object` (or on it and its ancestors).
template <class H>
H* HandlerOn(GameObject& object, Component** owner = nullptr) {
    for (const auto& c : object.AllComponents()) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<H*>(c.get())) {
            if (owner) *owner = c.get();
            return h;
        }
    }
    return nullptr;
}

// Climbs from the object itself, so the nearest handler wins; owner receives its component, from
// which callers read the game object.
template <class H>
H* HandlerInParents(GameObject& object, Component** owner = nullptr) {
    for (Transform* t = &object.transform(); t; t = t->parent())
        if (H* h = HandlerOn<H>(t->gameObject(), owner)) return h;
    return nullptr;
}

// Depth-first search from the last child back, testing a node's own graphics after its children.
// The flag is passed by value, so a group affects its own subtree and not its siblings.
Graphic* TopmostIn(Transform& node, glm::vec2 screen, bool raycastsAllowed) {
    GameObject& go = node.gameObject();
    if (!go.activeInHierarchy()) return nullptr;
    for (const auto& c : go.AllComponents()) {
        // A disabled nested canvas hides its whole subtree, children included.
        if (auto* nested = dynamic_cast<Canvas*>(c.get()); nested && !nested->enabled()) return nullptr;
        if (auto* group = dynamic_cast<CanvasGroup*>(c.get()); group && group->enabled())
            raycastsAllowed = group->ignoreParentGroups ? group->blocksRaycasts : raycastsAllowed && group->blocksRaycasts;
    }
    // Children are searched even when raycasts are off here, because a group further down may
    // ignore its parents and turn them on again.
    for (int i = node.childCount() - 1; i >= 0; --i)
        if (Graphic* g = TopmostIn(*node.GetChild(i), screen, raycastsAllowed)) return g;
    if (!raycastsAllowed) return nullptr;
    for (const auto& c : go.AllComponents()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (g && g->raycastTarget() && g->enabled() && g->rectTransform().ContainsScreenPoint(screen)) return g;
    }
    return nullptr;
}
}  // namespace

UiEventSystem::UiEventSystem() {
    // Both buffers get full capacity because DrainQueue swaps them; queuing within the limit then
    // never reallocates.
    queue.reserve(QUEUE_CAPACITY);
    draining.reserve(QUEUE_CAPACITY);
    hook.owner = this;
}

// Only the base is copied. The hook must point at the new object, or its input phase would drain
// the source's queue.
UiEventSystem::UiEventSystem(const UiEventSystem& other) : Clonable<UiEventSystem>(other) {
    queue.reserve(QUEUE_CAPACITY);
    draining.reserve(QUEUE_CAPACITY);
    hook.owner = this;
}

UiEventSystem* UiEventSystem::current() {
    for (UiEventSystem* s : g_systems)
        if (s->isActiveAndEnabled()) return s;
    return nullptr;
}

void UiEventSystem::Awake() {
    // The world is remembered so that OnDestroy takes the hook out of the same one it was added
    // to.
    hook.world = &World::Current();
    hook.world->AddSystem(&hook);
}

void UiEventSystem::OnEnable() {
    if (std::find(g_systems.begin(), g_systems.end(), this) == g_systems.end()) g_systems.push_back(this);
}
void UiEventSystem::OnDisable() { std::erase(g_systems, this); }

void UiEventSystem::OnDestroy() {
    std::erase(g_systems, this);
    if (hook.world) hook.world->RemoveSystem(&hook);
    hook.world = nullptr;
}

bool UiEventSystem::ValidPointer(int pointerId) const {
    if (pointerId >= 0 && pointerId < MAX_POINTERS) return true;
    Debug::LogWarning("UiEventSystem: pointer id " + std::to_string(pointerId) + " is outside 0.." +
                      std::to_string(MAX_POINTERS - 1) + "; event ignored.");
    return false;
}

Graphic* UiEventSystem::RaycastTopmost(glm::vec2 screen) {
    g_sortScratch.clear();
    for (Canvas* c : Canvas::enabledCanvases())
        if (c->isActiveAndEnabled() && c->isRootCanvas()) g_sortScratch.push_back(c);
    // Later-enabled canvases first among equals, then by kind and order.
    std::reverse(g_sortScratch.begin(), g_sortScratch.end());
    // Reversing first and sorting stably is what leaves equal canvases with the later-enabled one
    // in front. An overlay canvas of order 0 still comes before a non-overlay one of order 10.
    std::stable_sort(g_sortScratch.begin(), g_sortScratch.end(), [](const Canvas* a, const Canvas* b) {
        const bool ao = a->renderMode() == RenderMode::ScreenSpaceOverlay;
        const bool bo = b->renderMode() == RenderMode::ScreenSpaceOverlay;
        if (ao != bo) return ao;
        return a->sortingOrder > b->sortingOrder;
    });
    for (Canvas* c : g_sortScratch)
        if (Graphic* g = TopmostIn(c->transform(), screen, true)) return g;
    return nullptr;
}

GameObject* UiEventSystem::PointerDown(glm::vec2 screen, int pointerId) {
    if (!ValidPointer(pointerId)) return nullptr;
    Canvas::ForceUpdateCanvases();
    Graphic* hit = RaycastTopmost(screen);
    Press& press = presses[static_cast<std::size_t>(pointerId)];
    // A new press replaces whatever this pointer held. A miss leaves down set with both targets
    // empty, so its release sends no up or click.
    press = Press{};
    press.down = true;
    if (!hit) return nullptr;

    GameObject& hitObject = hit->gameObject();
    // The down handler may destroy the hit object; the Ref then gives null in place of a dangling
    // pointer.
    Ref<GameObject> hitRef(&hitObject);
    Component* downOwner = nullptr;
    Component* clickOwner = nullptr;
    IPointerDownHandler* down = HandlerInParents<IPointerDownHandler>(hitObject, &downOwner);
    HandlerInParents<IPointerClickHandler>(hitObject, &clickOwner);
    // Without a down handler the click handler's object stands in, so it can still receive the up
    // event.
    press.pressTarget = downOwner ? &downOwner->gameObject() : clickOwner ? &clickOwner->gameObject() : nullptr;
    press.clickTarget = clickOwner ? &clickOwner->gameObject() : nullptr;
    if (down) down->OnPointerDown(PointerEventData{screen, pointerId, &hitObject});
    return hitRef.Get();
}

GameObject* UiEventSystem::PointerUp(glm::vec2 screen, int pointerId) {
    if (!ValidPointer(pointerId)) return nullptr;
    Press press = presses[static_cast<std::size_t>(pointerId)];
    // The press is copied out and cleared before any handler runs, so a handler that dispatches
    // for the same pointer starts from a clean slot.
    presses[static_cast<std::size_t>(pointerId)] = Press{};
    Canvas::ForceUpdateCanvases();
    Graphic* hit = RaycastTopmost(screen);
    Ref<GameObject> hitRef(hit ? &hit->gameObject() : nullptr);
    // A release without a press sends nothing, but the hit is still reported.
    if (!press.down) return hitRef.Get();

    const PointerEventData data{screen, pointerId, hitRef.Get()};
    if (GameObject* target = press.pressTarget.Get())
        if (auto* up = HandlerOn<IPointerUpHandler>(*target)) up->OnPointerUp(data);
    // The up handler may have destroyed things; everything from here on goes through Refs.
    GameObject* now = hitRef.Get();
    GameObject* pressedClick = press.clickTarget.Get();
    if (now && pressedClick) {
        Component* clickOwner = nullptr;
        IPointerClickHandler* click = HandlerInParents<IPointerClickHandler>(*now, &clickOwner);
        // Objects are compared, not the graphics hit: pressing a button's label and releasing on
        // its icon is still a click, while sliding to another button is not.
        if (click && &clickOwner->gameObject() == pressedClick) click->OnPointerClick(data);
    }
    return hitRef.Get();
}

GameObject* UiEventSystem::Click(glm::vec2 screen, int pointerId) {
    PointerDown(screen, pointerId);
    return PointerUp(screen, pointerId);
}

void UiEventSystem::QueuePointer(PointerPhase phase, glm::vec2 screen, int pointerId) {
    if (queue.size() >= QUEUE_CAPACITY) {
        Debug::LogWarning("UiEventSystem: more than " + std::to_string(QUEUE_CAPACITY) +
                          " pointer events in one frame; dropping the rest.");
        return;
    }
    queue.push_back({phase, screen, pointerId});
}

void UiEventSystem::DrainQueue() {
    if (!isActiveAndEnabled()) {
        // Events queued while the dispatcher is off are discarded, so they do not fire when it is
        // enabled again.
        queue.clear();
        return;
    }
    draining.swap(queue);  // handlers may queue more; those wait for the next frame
    for (const Pending& p : draining) {
        if (p.phase == PointerPhase::Down)
            PointerDown(p.position, p.pointerId);
        else
            PointerUp(p.position, p.pointerId);
    }
    draining.clear();
}

}  // namespace zemba
