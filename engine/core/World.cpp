/*
 * Runs the live world: it registers objects under generation-checked ids, gives components their
 * lifecycle calls and drives routines, delayed calls, tweens and scene loads from one frame loop.
 * Frame advances the clock, then calls the phases in a fixed order; destruction and scene changes
 * asked for during a frame are queued and carried out at its end, so the earlier phases do not
 * lose objects under their feet. Components and systems that leave are first nulled in their lists
 * and compacted later, which lets the index loops go on while callbacks change the world. The
 * static facades at the bottom forward to the current world, so a World must exist before they are
 * used.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenEngine.h"

namespace zemba {
namespace {
// The newest world that is still alive. Each World remembers the one it replaced and puts it back
// when destroyed, so nested worlds have to be destroyed in the reverse order of their creation.
World* g_current = nullptr;
// Set while ResumeRoutines makes its end-of-frame pass; EndOfFrameTarget reads it to push a wait
// begun there into the next frame.
bool g_inEndOfFramePass = false;
// Generations come from one process-wide counter, so an id never matches in a later world either
// (a static singleton slot may outlive the world of a test).
std::uint32_t g_generation = 0;
// Zero is skipped when the counter wraps, because generation 0 marks a free slot.
std::uint32_t NextGeneration() {
    if (++g_generation == 0) g_generation = 1;
    return g_generation;
}
// Waits are authored as float seconds (0.1f is not 0.1): a wait that is due within this much counts as
// due, so "five frames of 0.02 s" is a 0.1 s wait and not six frames.
constexpr double TIME_EPSILON = 1e-5;
}  // namespace

// One started routine together with the routines it is waiting on. Entries are reused through
// freeRoutines, so a handle is valid only while its generation matches the entry's.
struct World::RoutineEntry {
    Ref<Component> owner;
    // Used for comparison only, never dereferenced; it lets StopRoutinesOf and DestroyTree match
    // an owner without resolving the reference.
    const Component* ownerPtr = nullptr;
    std::vector<Routine::Handle> stack;  // outermost first; the top is the routine running now
    std::uint32_t generation = 0;
    std::uint32_t slot = 0;
    bool active = false;
    bool running = false;
    // Set by StopRoutine when the routine is stopped while it is executing. Drive acts on it once
    // the coroutine has suspended or finished.
    bool stopRequested = false;

    // Frees the frames from the innermost outwards. A promise still holds a child here only if the
    // routine was stopped in the same run in which it began to wait on that child, since Drive
    // then leaves before moving the child onto the stack.
    void DestroyFrames() {
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            if (auto child = it->promise().child) child.destroy();
            it->destroy();
        }
        stack.clear();
    }
};

// One delayed call by name. Entries are marked done first and erased at the end of RunInvokes, so
// cancelling from inside a call does not shift the list being walked.
struct World::PendingInvoke {
    static constexpr std::size_t UNREGISTERED = static_cast<std::size_t>(-1);
    Ref<Component> owner;
    const Component* ownerPtr;
    std::size_t method;        // in the owner's invokables (which only grow), or UNREGISTERED
    std::string unregistered;  // the name, only when the owner had no method of that name yet
    double due;
    // The frame in which the call was scheduled; it runs in a later frame at the earliest,
    // whatever the delay.
    std::uint64_t frame;
    bool done;
};

// ---------------------------------------------------------------------------------------------------
// [SECTION] construction and registry

World::World() : tweenEngine(std::make_unique<TweenEngine>()), previous(g_current) {
    g_current = this;
    tweenEngine->Reserve(1000);
    tweenEngine->SetWarningSink([](std::string_view text) { Debug::LogWarning(text); });
    slots.push_back(nullptr);  // slot 0 is never used, so a zero id is always empty
    generations.push_back(0);
    // The lambda reads g_current at each call instead of capturing this world, so it still works
    // after this world is gone and gives 0 when there is none.
    Debug::SetFrameSource([] { return g_current ? g_current->clock.frameCount : 0; });
}

// Kept objects carry the old keptScene value, so changing it makes them fail the comparison in
// UnloadAllButKept. Objects go first, while routines and tweens can still be stopped for them, and
// g_current is restored last so that OnDestroy handlers still reach this world.
World::~World() {
    // Everything goes, kept-alive objects included; OnDestroy still runs so owners release buffers.
    keptScene = -2;
    UnloadAllButKept();
    for (auto& r : routines)
        if (r && r->active) r->DestroyFrames();
    routines.clear();
    objects.clear();
    tweenEngine->KillAll();
    for (auto& s : ownedSystems) RemoveSystem(s.get());
    ownedSystems.clear();
    g_current = previous;
}

World& World::Current() {
    ZEMBA_ASSERT(g_current, "no world is current");
    return *g_current;
}
World* World::TryCurrent() { return g_current; }

Object* ResolveObject(ObjectId id) { return g_current ? g_current->Resolve(id) : nullptr; }

// Takes the most recently freed slot, or appends one. In a fresh process the first object gets
// slot 1, generation 1; if it is unregistered, the next object gets slot 1, generation 2, and the
// old id no longer resolves.
ObjectId World::Register(Object* object) {
    std::uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.push_back(nullptr);
        generations.push_back(0);
    }
    generations[index] = NextGeneration();
    slots[index] = object;
    return ObjectId{index, generations[index]};
}

// An object that does not hold its slot is ignored, so a second call cannot free a slot that has
// since gone to another object.
void World::Unregister(Object* object) {
    ObjectId id = object->id;
    if (!id || id.index >= slots.size() || slots[id.index] != object) return;
    slots[id.index] = nullptr;
    generations[id.index] = 0;
    freeSlots.push_back(id.index);
}

// The range check comes first because an id from another world may point past the end of this
// table.
Object* World::Resolve(ObjectId id) const {
    if (id.index >= slots.size() || generations[id.index] != id.generation) return nullptr;
    return slots[id.index];
}

std::size_t World::ObjectCount() const { return objects.size(); }

// Systems may join or leave from inside a phase (a click handler that enables or disables one): the
// loops run by index, and a leaving system's slot is cleared and compacted after the frame.
void World::AddSystem(FrameSystem* system) { systems.push_back(system); }
void World::RemoveSystem(FrameSystem* system) {
    for (auto& s : systems)
        if (s == system) s = nullptr;
}

template <class F>
void World::ForEachSystem(F&& f) {
    // The size is read again on each turn, so a system added during a phase still gets that same
    // phase.
    for (std::size_t i = 0; i < systems.size(); ++i)
        if (FrameSystem* s = systems[i]) f(*s);
}

// The world owns the system from here on. RemoveSystem merely stops the calls to it and does not
// free it.
FrameSystem* World::AdoptSystem(std::unique_ptr<FrameSystem> system) {
    FrameSystem* raw = system.get();
    ownedSystems.push_back(std::move(system));
    AddSystem(raw);
    return raw;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] objects and components

GameObject* World::Adopt(std::unique_ptr<GameObject> object) {
    // worldSlot must always equal the object's index in objects; DestroyTree relies on it to
    // remove an object without searching.
    object->worldSlot = objects.size();
    object->scene = CreationScene();
    objects.push_back(std::move(object));
    return objects.back().get();
}

// A nonzero buildingScene means that LoadNow is building a scene, and new objects then belong to
// that one.
int World::CreationScene() const { return buildingScene ? buildingScene : activeScene.handle; }

// With no batch open, Awake and possibly OnEnable run before this returns. Inside a batch they
// wait for EndBatch. Start waits for RunStarts in both cases.
void World::ComponentAttached(Component* c) {
    c->worldIndex = components.size();
    components.push_back(c);
    pendingStart.emplace_back(c);
    if (batchDepth > 0) {
        c->awakeQueued = true;
        batchAwake.push_back(c);
    } else {
        AwakeComponent(c);
    }
}

// Awake runs even on an inactive object or a disabled component; only OnEnable depends on that
// state. The awoken flag is set before the call so that a change of state made within Awake is
// already tracked, and the last line does not repeat an OnEnable that has been sent.
void World::AwakeComponent(Component* c) {
    c->awakeQueued = false;
    c->awoken = true;
    c->Awake();
    if (c->isActiveAndEnabled()) SetEnabledCallbacks(c, true);
}

// Sends a callback only when the state really changes, so OnEnable and OnDisable alternate. The
// flag is written before the callback: an OnEnable that disables its own component is then seen as
// a new change and gets its OnDisable.
void World::SetEnabledCallbacks(Component* c, bool on) {
    if (!c->awoken || c->enabledCallbacked == on) return;
    c->enabledCallbacked = on;
    if (on)
        c->OnEnable();
    else
        c->OnDisable();
}

void World::BeginBatch() { ++batchDepth; }

// Only the end of the outermost batch awakens anything. The queue is swapped out first because an
// Awake may open a batch of its own and fill batchAwake again.
void World::EndBatch() {
    ZEMBA_ASSERT(batchDepth > 0, "EndBatch without BeginBatch");
    if (--batchDepth > 0) return;
    std::vector<Component*> queued;
    queued.swap(batchAwake);
    if (queued.empty()) {
        // Nothing to awaken, but the deferred functions are still due, unless this batch ended
        // inside another batch's Awake calls; then the outer EndBatch runs them.
        if (!runningCreationSteps) RunAfterCreationSteps();
        return;
    }

    // Creation steps run in tree order: depth-first from each top-most root, components in add order.
    std::vector<GameObject*> roots;
    // Reduces the queue to its distinct top-most roots, in the order in which their components
    // were first queued.
    for (Component* c : queued) {
        Transform* t = &c->transform();
        while (t->parent()) t = t->parent();
        GameObject* r = &t->gameObject();
        if (std::find(roots.begin(), roots.end(), r) == roots.end()) roots.push_back(r);
    }
    std::vector<Component*> ordered;
    ordered.reserve(queued.size());
    std::vector<GameObject*> stack;
    for (GameObject* r : roots) {
        stack.push_back(r);
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            for (auto& c : o->components)
                if (c->awakeQueued) ordered.push_back(c.get());
            // Children are pushed last to first, so the first child is popped first and its whole
            // subtree comes before its next sibling.
            for (auto it = o->transform().children.rbegin(); it != o->transform().children.rend(); ++it)
                stack.push_back(&(*it)->gameObject());
        }
    }
    const bool outermost = !runningCreationSteps;
    runningCreationSteps = true;
    // The flag is tested again because an Awake may finish a nested batch in the same tree. That
    // batch's walk also picks up components still queued here, and they must not be awoken twice.
    for (Component* c : ordered)
        if (c->awakeQueued) AwakeComponent(c);
    if (!outermost) return;
    runningCreationSteps = false;
    RunAfterCreationSteps();
}

// Defers only while a batch is open. Once EndBatch has brought the depth to 0, a call made from an
// Awake runs its function at once.
void World::AfterCreationSteps(std::function<void()> then) {
    if (batchDepth > 0)
        afterCreationSteps.push_back(std::move(then));
    else
        then();
}

// The list is swapped out before the calls, so a function that opens a batch and defers more work
// does not alter the list being walked.
void World::RunAfterCreationSteps() {
    std::vector<std::function<void()>> due;
    due.swap(afterCreationSteps);
    for (auto& f : due) f();
}

// Handles the components of this one object and does not descend to its children, so each object
// whose state changes needs its own call. The transform gets no enable callbacks.
void World::ActiveChanged(GameObject& object, bool /*wasActive*/) {
    for (auto& c : object.components) {
        if (c.get() == object.transformComponent) continue;
        bool on = c->isActiveAndEnabled();
        SetEnabledCallbacks(c.get(), on);
        // Routines stop with their object's deactivation, as they do with its destruction.
        if (!object.hierarchyActive) StopRoutinesOf(c.get());
    }
}

// Unlike the deactivation of an object, disabling a component leaves its routines running.
void World::EnabledChanged(Component& component) { SetEnabledCallbacks(&component, component.isActiveAndEnabled()); }

// Marks the object for removal in ProcessDestroys and returns while it still exists. A positive
// delay counts in scaled game time and is stored by id, so an object that goes earlier simply
// fails to resolve. Repeated immediate requests are dropped through destroyRequested.
void World::RequestDestroy(Object* object, float delay) {
    if (!object) return;
    if (dynamic_cast<Transform*>(object)) {
        Debug::LogError("A Transform cannot be destroyed on its own; destroy its object instead.");
        return;
    }
    if (delay > 0.0f) {
        delayedDestroys.push_back({object->GetInstanceId(), clock.time + delay});
        return;
    }
    if (object->destroyRequested) return;
    object->destroyRequested = true;
    destroyQueue.emplace_back(object);
}

// Scratch lists of the frame's bookkeeping keep their room from frame to frame: a warm frame that
// starts, destroys or calls by name takes nothing from the heap.
void World::ProcessDestroys() {
    // A due entry is overwritten by the last one, and the index stays put so that the moved entry
    // is examined too. A delay of 1 s asked for at time 2.0 is due at 3.0 and is taken at the end
    // of the first frame whose time reaches 2.99999.
    for (std::size_t i = 0; i < delayedDestroys.size();) {
        if (delayedDestroys[i].due <= clock.time + TIME_EPSILON) {
            if (Object* o = Resolve(delayedDestroys[i].id)) RequestDestroy(o, 0.0f);
            delayedDestroys[i] = delayedDestroys.back();
            delayedDestroys.pop_back();
        } else {
            ++i;
        }
    }
    // OnDestroy handlers may destroy more; they are reached in the same pass.
    for (std::size_t i = 0; i < destroyQueue.size(); ++i) {
        const Ref<Object> ref = destroyQueue[i];  // a copy: OnDestroy may queue more, growing the list
        // An entry may have gone already, for example a component queued separately from its
        // object and destroyed along with it.
        if (Object* o = ref.Get()) DestroyNow(o);
    }
    destroyQueue.clear();
}

// For a single component the order is OnDisable, OnDestroy if it was awoken, then its routines and
// tweens. Erasing it from its owner comes last because the steps before still use it.
void World::DestroyNow(Object* object) {
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        DestroyTree(go);
        return;
    }
    auto* c = static_cast<Component*>(object);
    SetEnabledCallbacks(c, false);
    if (c->awoken) c->OnDestroy();
    StopRoutinesOf(c);
    tweenEngine->KillTarget(c);
    // Nulled and not erased, so the worldIndex of the other components stays right until
    // CompactComponents rewrites them.
    components[c->worldIndex] = nullptr;
    ++nullComponents;
    auto& list = c->owner->components;
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
}

// Destroys an object with everything beneath it. The scratch lists are members shared by all
// calls, so this must not be entered again from an OnDestroy; handlers go through RequestDestroy,
// which only queues.
void World::DestroyTree(GameObject* root) {
    ZEMBA_ASSERT(treeScratch.empty(), "a tree is destroyed inside another tree's destruction");
    std::vector<GameObject*>& tree = treeScratch;
    std::vector<GameObject*>& stack = stackScratch;
    stack.assign(1, root);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        tree.push_back(o);
        for (auto it = o->transform().children.rbegin(); it != o->transform().children.rend(); ++it)
            stack.push_back(&(*it)->gameObject());
    }
    // Marked before any callback runs, so a handler that asks for the immediate destruction of
    // another object in this tree adds nothing to the queue.
    for (GameObject* o : tree) o->destroyRequested = true;
    // Every OnDestroy of the tree runs while the whole tree still exists.
    std::vector<const Component*>& dying = dyingScratch;
    for (GameObject* o : tree) {
        // Walked by index with the size read each time, since a callback may add a component to
        // this object.
        for (std::size_t i = 0; i < o->components.size(); ++i) {
            Component* c = o->components[i].get();
            if (c == o->transformComponent) continue;
            dying.push_back(c);
            SetEnabledCallbacks(c, false);
            if (c->awoken) c->OnDestroy();
        }
    }
    // Sorted once so that each active routine needs only a binary search, instead of a scan of all
    // routines for every dying component.
    std::sort(dying.begin(), dying.end());
    for (auto& r : routines)
        if (r->active && std::binary_search(dying.begin(), dying.end(), r->ownerPtr))
            StopRoutine(RoutineHandle{r->slot, r->generation});
    dying.clear();
    // Tweens of the tree go while their targets still exist (their kill callbacks may read them).
    for (GameObject* o : tree) {
        tweenEngine->KillTarget(o);
        for (auto& c : o->components) tweenEngine->KillTarget(c.get());
    }

    // Takes the root out of its surviving parent's child list, which would otherwise keep a
    // pointer to a deleted transform.
    if (Transform* p = root->transform().parentTransform) std::erase(p->children, root->transformComponent);
    root->transform().parentTransform = nullptr;
    // The list holds parents before their descendants, so walking it backwards deletes children
    // first.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        GameObject* o = *it;
        for (auto& c : o->components)
            if (c.get() != o->transformComponent) {
                components[c->worldIndex] = nullptr;
                ++nullComponents;
            }
        std::size_t slot = o->worldSlot;
        // Removal by swapping with the last object: among five objects, removing slot 1 moves the
        // object from slot 4 into slot 1 and sets its worldSlot to 1. The order of objects is
        // therefore not stable.
        std::unique_ptr<GameObject> owned = std::move(objects[slot]);
        if (slot + 1 != objects.size()) {
            objects[slot] = std::move(objects.back());
            objects[slot]->worldSlot = slot;
        }
        objects.pop_back();
        // The children have been deleted earlier in this walk, so these pointers are stale and are
        // dropped before the object itself goes.
        owned->transform().children.clear();
        owned.reset();
    }
    tree.clear();
}

// Closes the gaps while keeping the call order: A, null, B becomes A, B, and B's worldIndex goes
// from 2 to 1. It must not run while a loop over components is in progress.
void World::CompactComponents() {
    if (nullComponents == 0) return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (!components[i]) continue;
        components[i]->worldIndex = out;
        components[out++] = components[i];
    }
    components.resize(out);
    nullComponents = 0;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] routines and delayed calls

RoutineHandle World::StartRoutine(Component* owner, Routine routine) {
    // Release hands the coroutine frame over, and from here the entry must destroy it. The routine
    // runs at once up to its first wait, before the caller gets the handle; one that finishes
    // within that run yields an empty handle.
    Routine::Handle h = routine.Release();
    if (!h) return {};
    std::uint32_t slot;
    if (!freeRoutines.empty()) {
        slot = freeRoutines.back();
        freeRoutines.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(routines.size());
        routines.push_back(std::make_unique<RoutineEntry>());
        routines.back()->slot = slot;
    }
    // Entries sit behind unique_ptr, so this reference stays valid when the routine starts others
    // and the vector grows.
    RoutineEntry& e = *routines[slot];
    e.owner = Ref<Component>(owner);
    e.ownerPtr = owner;
    e.stack.assign(1, h);
    e.active = true;
    e.stopRequested = false;
    if (++e.generation == 0) e.generation = 1;
    RoutineHandle handle{slot, e.generation};
    if (!Drive(e)) return {};
    return handle;
}

// Resumes the routine on top of the entry's stack and carries on through nested routines until it
// waits on something else or has finished. Returns false when the entry is gone.
bool World::Drive(RoutineEntry& e) {
    // While this is set, StopRoutine leaves the frames alone, because a coroutine that is
    // executing must not be destroyed.
    e.running = true;
    bool finished = false;
    for (;;) {
        e.stack.back().resume();
        if (e.stopRequested) break;
        bool resumeAgain = false;
        for (;;) {
            Routine::Handle top = e.stack.back();
            if (top.done()) {
                top.destroy();
                e.stack.pop_back();
                if (e.stack.empty()) {
                    finished = true;
                    break;
                }
                // Clears the finished child wait; otherwise the parent would still look as if it
                // waited on a child, and an empty handle would be pushed. The parent resumes in
                // this same call, so the return from a nested routine costs no frame.
                e.stack.back().promise().wait = {};
                resumeAgain = true;
                break;
            }
            auto& promise = top.promise();
            if (promise.wait.kind == WaitKind::Child) {
                // Moves ownership of the child from the promise to the stack, so its frame is
                // destroyed once only. If A waits on B, the stack goes from A to A, B and B starts
                // immediately.
                e.stack.push_back(std::exchange(promise.child, {}));
                resumeAgain = true;
                break;
            }
            break;  // waiting on the clock, a condition or an operation
        }
        if (finished || !resumeAgain) break;
    }
    e.running = false;
    // A finished routine has an empty stack by now; a stopped one still has frames to destroy. The
    // slot is offered for reuse only after the entry has been cleared.
    if (finished || e.stopRequested) {
        e.DestroyFrames();
        e.active = false;
        e.stopRequested = false;
        e.owner.Reset();
        e.ownerPtr = nullptr;
        freeRoutines.push_back(e.slot);
        return false;
    }
    return true;
}

// An empty, finished or outdated handle does nothing, since a reused entry has a different
// generation.
void World::StopRoutine(RoutineHandle handle) {
    if (!handle || handle.slot >= routines.size()) return;
    RoutineEntry& e = *routines[handle.slot];
    if (!e.active || e.generation != handle.generation) return;
    if (e.running) {  // stopped from inside itself: finish unwinding in Drive
        e.stopRequested = true;
        return;
    }
    e.DestroyFrames();
    e.active = false;
    e.owner.Reset();
    e.ownerPtr = nullptr;
    freeRoutines.push_back(handle.slot);
}

// A routine that has been told to stop counts as not running, even though its frames may not be
// destroyed yet.
bool World::IsRoutineRunning(RoutineHandle handle) const {
    if (!handle || handle.slot >= routines.size()) return false;
    const RoutineEntry& e = *routines[handle.slot];
    return e.active && e.generation == handle.generation && !e.stopRequested;
}

void World::StopRoutinesOf(const Component* owner) {
    for (std::uint32_t i = 0; i < routines.size(); ++i) {
        RoutineEntry& e = *routines[i];
        if (e.active && e.ownerPtr == owner) StopRoutine(RoutineHandle{i, e.generation});
    }
}

// Called twice per frame: with false after Update for ordinary waits, and with true after
// rendering for end-of-frame waits.
void World::ResumeRoutines(bool endOfFrame) {
    const std::uint64_t frame = clock.frameCount;
    g_inEndOfFramePass = endOfFrame;
    for (std::size_t i = 0; i < routines.size(); ++i) {
        RoutineEntry& e = *routines[i];
        if (!e.active || e.running) continue;
        if (!e.owner) {
            StopRoutine(RoutineHandle{static_cast<std::uint32_t>(i), e.generation});
            continue;
        }
        const RoutineWait& w = e.stack.back().promise().wait;
        bool ready = false;
        if (endOfFrame) {
            ready = w.kind == WaitKind::EndOfFrame && w.frame <= frame;
        } else if (w.frame < frame) {
            // Reached only if the wait began in an earlier frame, so a routine started in Update
            // does not go on in that same frame even when its condition already holds. An empty
            // predicate or operation counts as ready and cannot block for good.
            switch (w.kind) {
                case WaitKind::None:
                case WaitKind::NextFrame: ready = true; break;
                case WaitKind::GameSeconds: ready = clock.time + TIME_EPSILON >= w.until; break;
                case WaitKind::RealSeconds: ready = clock.unscaledTime + TIME_EPSILON >= w.until; break;
                case WaitKind::Until: ready = !w.predicate || w.predicate(); break;
                case WaitKind::Operation: ready = !w.operation || w.operation->isDone(); break;
                default: break;
            }
        }
        if (ready) Drive(e);
    }
    g_inEndOfFramePass = false;
}

std::size_t World::MethodIndex(const Component& owner, std::string_view name) {
    for (std::size_t i = 0; i < owner.invokables.size(); ++i)
        if (owner.invokables[i].first == name) return i;
    return PendingInvoke::UNREGISTERED;
}

// A registered method is kept by its index, so a call by name copies no name.
void World::ScheduleInvoke(Component* owner, std::string_view name, float delay) {
    // A negative delay counts as 0. With delay 0 in frame 7 the call runs in frame 8, because
    // RunInvokes skips entries whose frame is not earlier than the current one.
    const std::size_t method = MethodIndex(*owner, name);
    invokes.push_back({Ref<Component>(owner), owner, method,
                       method == PendingInvoke::UNREGISTERED ? std::string(name) : std::string(),
                       clock.time + std::max(0.0f, delay), clock.frameCount, false});
}

// The view points into the entry or its owner, so it must be used before either changes. It is
// empty when the owner is gone.
std::string_view World::InvokeName(const PendingInvoke& p) {
    const Component* owner = p.owner.Get();
    if (!owner) return {};
    return p.method == PendingInvoke::UNREGISTERED ? std::string_view(p.unregistered)
                                                   : std::string_view(owner->invokables[p.method].first);
}

// An empty name cancels all the calls of this owner.
void World::CancelInvoke(const Component* owner, std::string_view name) {
    for (auto& p : invokes)
        if (p.ownerPtr == owner && (name.empty() || InvokeName(p) == name)) p.done = true;
}

bool World::IsInvoking(const Component* owner, std::string_view name) const {
    // The live reference is checked besides the pointer, because a newer component may occupy the
    // address of a destroyed one.
    for (const auto& p : invokes)
        if (!p.done && p.ownerPtr == owner && p.owner && (name.empty() || InvokeName(p) == name)) return true;
    return false;
}

// Runs the calls that are due, including those whose owner is disabled or inactive. Calls
// scheduled during the loop are reached by it but carry the current frame, so they wait.
void World::RunInvokes() {
    const std::uint64_t frame = clock.frameCount;
    for (std::size_t i = 0; i < invokes.size(); ++i) {
        if (invokes[i].done) continue;
        Component* owner = invokes[i].owner.Get();
        if (!owner) {
            invokes[i].done = true;
            continue;
        }
        if (invokes[i].frame >= frame || clock.time + TIME_EPSILON < invokes[i].due) continue;
        // Marked done before the call, so a method that schedules itself again adds a fresh entry
        // and IsInvoking reports only that one.
        invokes[i].done = true;
        std::size_t index = invokes[i].method;
        // Looks the name up again, as the method may have been registered since the call was
        // scheduled.
        if (index == PendingInvoke::UNREGISTERED) index = MethodIndex(*owner, invokes[i].unregistered);
        if (index == PendingInvoke::UNREGISTERED) {
            Debug::LogError("Invoke: " + owner->name() + " has no method named '" + invokes[i].unregistered + "'");
            continue;
        }
        auto method = owner->invokables[index].second;  // the call may add invokes and methods, moving both lists
        method();
    }
    std::erase_if(invokes, [](const PendingInvoke& p) { return p.done; });
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] scenes

void World::RequestLoad(int buildIndex) {
    // Registering scenes out of sequence leaves entries without a builder, so the range check
    // alone is not enough.
    if (buildIndex < 0 || buildIndex >= static_cast<int>(sceneRegistry.size()) || !sceneRegistry[buildIndex].builder) {
        Debug::LogError("Cannot load scene with build index " + std::to_string(buildIndex) + ": no such scene.");
        return;
    }
    // Takes effect in ProcessLoads at the end of the frame; a later request in the same frame
    // replaces this one.
    requestedLoad = buildIndex;
}

std::shared_ptr<AsyncOperation> World::RequestLoadAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    op->buildIndex = buildIndex;
    op->framesLeft = std::max(1, SceneManager::ASYNC_LOAD_FRAMES);
    if (buildIndex < 0 || buildIndex >= static_cast<int>(sceneRegistry.size()) || !sceneRegistry[buildIndex].builder) {
        Debug::LogError("Cannot load scene with build index " + std::to_string(buildIndex) + ": no such scene.");
        // A rejected load is returned as already complete, so a routine waiting on it goes on
        // instead of hanging.
        op->done = true;
        op->progressValue = 1.0f;
        return op;
    }
    asyncLoads.push_back({op});
    return op;
}

// Marks the whole tree, starting from its root even when a child was passed in. UnloadAllButKept
// tests roots only, so whatever hangs under a kept root survives with it.
void World::KeepAlive(GameObject* object) {
    if (!object) return;
    Transform* t = &object->transform();
    if (t->parent()) {
        Debug::LogWarning("DontDestroyOnLoad only works on root objects; keeping the root of " + object->name());
        while (t->parent()) t = t->parent();
    }
    std::vector<Transform*> stack{t};
    while (!stack.empty()) {
        Transform* x = stack.back();
        stack.pop_back();
        x->gameObject().scene = keptScene;
        for (Transform* c : x->children) stack.push_back(c);
    }
}

void World::UnloadAllButKept() {
    // The roots are collected first because DestroyTree reorders objects while it removes from it.
    std::vector<Ref<GameObject>> roots;
    for (auto& o : objects)
        if (!o->transform().parent() && o->scene != keptScene) roots.emplace_back(o.get());
    for (auto& r : roots)
        if (GameObject* o = r.Get()) DestroyTree(o);
    // Carries out what the OnDestroy handlers queued, before a new scene is built.
    ProcessDestroys();
    CompactComponents();
}

void World::ProcessLoads() {
    int load = -1;
    for (auto& a : asyncLoads) {
        if (a.op->done) continue;
        if (a.op->framesLeft > 0) --a.op->framesLeft;
        float total = static_cast<float>(std::max(1, SceneManager::ASYNC_LOAD_FRAMES));
        // Progress climbs to 0.9 and stays there until activation is allowed. With a total of 3
        // frames it reads 0.3, 0.6, 0.9, and becomes 1 when the load is taken. One load is taken
        // per call; another that is ready waits for the next frame.
        a.op->progressValue = 0.9f * (1.0f - static_cast<float>(a.op->framesLeft) / total);
        if (load < 0 && a.op->framesLeft == 0 && a.op->allowSceneActivation) {
            load = a.op->buildIndex;
            a.op->done = true;
            a.op->progressValue = 1.0f;
        }
    }
    if (requestedLoad >= 0) {
        // A direct load wins; loads still in flight are reported done so that nobody waits forever.
        load = requestedLoad;
        // Cleared before LoadNow, so a load requested while the new scene is being built is kept
        // for the next frame.
        requestedLoad = -1;
        for (auto& a : asyncLoads) {
            a.op->done = true;
            a.op->progressValue = 1.0f;
        }
    }
    std::erase_if(asyncLoads, [](const AsyncLoad& a) { return a.op->done; });
    if (load >= 0) LoadNow(load);
}

void World::LoadNow(int buildIndex) {
    // The old objects go while activeScene still names their scene. The new scene is made active
    // before its builder runs, so both the builder and the Awake calls see it.
    UnloadAllButKept();
    ForEachSystem([](FrameSystem& s) { s.SceneUnloaded(); });
    activeScene = Scene{buildIndex, sceneRegistry[buildIndex].name, nextSceneHandle++};
    history.push_back({buildIndex, activeScene.name});
    buildingScene = activeScene.handle;
    // Building inside a batch holds back each Awake until the whole scene exists. buildingScene is
    // reset after EndBatch, so objects created by those Awake calls belong to the new scene too.
    BeginBatch();
    sceneRegistry[buildIndex].builder();
    EndBatch();
    buildingScene = 0;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] the frame

void World::RunStarts() {
    // Components created during a Start join the list behind those that wait for activation, which
    // keep their places at the front.
    const std::size_t count = pendingStart.size();
    std::size_t waiting = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Ref<Component> ref = pendingStart[i];  // a copy: a Start may grow the list
        Component* c = ref.Get();
        if (!c || c->started) continue;
        if (!c->awoken || !c->isActiveAndEnabled()) {
            pendingStart[waiting++] = ref;
            continue;
        }
        // Set before the call, so Start runs once only.
        c->started = true;
        c->Start();
    }
    // Keeps the waiting entries at the front and the newcomers at the back. If A is inactive and
    // B's Start adds D to A, B, C, the list is then A, B, C, D; erasing positions 1 and 2 leaves
    // A, D.
    pendingStart.erase(pendingStart.begin() + static_cast<std::ptrdiff_t>(waiting),
                       pendingStart.begin() + static_cast<std::ptrdiff_t>(count));
}

void World::RunFixedSteps() {
    // Unused time carries over to later frames. With a step of 0.02 s, a frame of 0.05 s runs two
    // steps and leaves 0.01 s.
    clock.accumulator += clock.deltaTime;
    const double step = Time::FIXED_DELTA_TIME;
    // The tolerance keeps a frame of exactly n steps from losing its last one to rounding.
    while (clock.accumulator + 1e-7 >= step) {
        clock.accumulator -= step;
        clock.fixedTime += step;
        // While this is set, Time::deltaTime gives the fixed step instead of the frame's delta.
        clock.inFixedStep = true;
        for (std::size_t i = 0; i < components.size(); ++i) {
            Component* c = components[i];
            if (c && c->started && c->isEnabled && c->owner->hierarchyActive) c->FixedUpdate();
        }
        ForEachSystem([&](FrameSystem& s) { s.FixedStep(static_cast<float>(step)); });
        clock.inFixedStep = false;
    }
    // The tolerance above may allow a step that is slightly short of time, which leaves a tiny
    // negative rest; it is dropped here.
    if (clock.accumulator < 0.0) clock.accumulator = 0.0;
}

void World::Frame(double realDeltaSeconds) {
    realDeltaSeconds = std::max(0.0, realDeltaSeconds);
    ++clock.frameCount;
    clock.unscaledDeltaTime = static_cast<float>(realDeltaSeconds);
    clock.unscaledTime += realDeltaSeconds;
    // The cap applies after scaling and to game time only. A stall of 2 s adds the full 2 s to
    // unscaledTime, but at most MAXIMUM_DELTA_TIME to time, which also bounds the number of fixed
    // steps.
    double scaled = std::min(realDeltaSeconds * clock.timeScale, static_cast<double>(Time::MAXIMUM_DELTA_TIME));
    clock.deltaTime = static_cast<float>(scaled);
    clock.time += scaled;

    // Starts come before the other phases, so a component has had its Start before its first
    // FixedUpdate or Update.
    RunStarts();
    RunFixedSteps();
    ForEachSystem([](FrameSystem& s) { s.Input(); });
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i];
        if (c && c->started && c->isEnabled && c->owner->hierarchyActive) c->Update();
    }
    // Routines, delayed calls and tweens run between Update and LateUpdate, so LateUpdate sees the
    // values they wrote this frame.
    ResumeRoutines(false);
    RunInvokes();
    tweenEngine->Update(clock.deltaTime, clock.unscaledDeltaTime);
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i];
        if (c && c->started && c->isEnabled && c->owner->hierarchyActive) c->LateUpdate();
    }
    ForEachSystem([](FrameSystem& s) { s.Render(); });
    ResumeRoutines(true);
    ForEachSystem([](FrameSystem& s) { s.EndOfFrame(); });
    // Destruction comes before loading, and the lists are compacted last, when no loop over them
    // is running.
    ProcessDestroys();
    ProcessLoads();
    CompactComponents();
    std::erase(systems, nullptr);
}

void World::LoadFirstScene(int buildIndex) {
    if (!SceneManager::IsRegistered(buildIndex)) {
        Debug::LogError("Cannot load scene with build index " + std::to_string(buildIndex) + ": no such scene.");
        return;
    }
    // Loads at once instead of queuing for the end of a frame, so it must not be called from
    // within a frame's callbacks.
    LoadNow(buildIndex);
}

void World::RunFrames(int count, double realDeltaSeconds) {
    for (int i = 0; i < count; ++i) Frame(realDeltaSeconds);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] static facades

void Routine::promise_type::unhandled_exception() {
    // Exceptions never cross the frame loop: a throwing routine is a programmer error.
    try {
        // Rethrows the exception in flight to learn its type for the log; the process then
        // terminates in either case.
        throw;
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Unhandled exception in a routine: ") + e.what());
    } catch (...) {
        Debug::LogError("Unhandled exception in a routine");
    }
    std::terminate();
}

namespace detail {
std::uint64_t CurrentFrame() { return World::Current().clock.frameCount; }
double CurrentGameTime() { return World::Current().clock.time; }
double CurrentRealTime() { return World::Current().clock.unscaledTime; }
// In frame 10 this gives 10 before the end-of-frame pass and 11 during it. ResumeRoutines wants a
// target no later than the current frame, so a routine that waits again in the pass resumes in
// frame 11 and not twice in frame 10.
std::uint64_t EndOfFrameTarget() { return World::Current().clock.frameCount + (g_inEndOfFramePass ? 1 : 0); }
}  // namespace detail

float Time::time() { return static_cast<float>(World::Current().clock.time); }
float Time::deltaTime() {
    const auto& c = World::Current().clock;
    return c.inFixedStep ? FIXED_DELTA_TIME : c.deltaTime;
}
float Time::unscaledTime() { return static_cast<float>(World::Current().clock.unscaledTime); }
float Time::unscaledDeltaTime() { return World::Current().clock.unscaledDeltaTime; }
float Time::fixedDeltaTime() { return FIXED_DELTA_TIME; }
float Time::fixedTime() { return static_cast<float>(World::Current().clock.fixedTime); }
float Time::timeScale() { return World::Current().clock.timeScale; }
// Negative values and NaN fail the comparison and become 0, which stops game time. The current
// frame's delta is already computed, so a change shows from the next frame.
void Time::SetTimeScale(float scale) { World::Current().clock.timeScale = scale > 0.0f ? scale : 0.0f; }
std::uint64_t Time::frameCount() { return World::Current().clock.frameCount; }
bool Time::inFixedTimeStep() { return World::Current().clock.inFixedStep; }

int Application::targetFrameRate() { return World::Current().app.targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { World::Current().app.targetFrameRate = fps; }
int Application::vSyncCount() { return World::Current().app.vSyncCount; }
void Application::SetVSyncCount(int count) { World::Current().app.vSyncCount = count; }
bool Application::neverSleep() { return World::Current().app.neverSleep; }
void Application::SetNeverSleep(bool value) { World::Current().app.neverSleep = value; }
int Screen::width() { return World::Current().app.screenWidth; }
int Screen::height() { return World::Current().app.screenHeight; }
// Sizes below 1 are raised to 1.
void Screen::SetSize(int width, int height) {
    World::Current().app.screenWidth = std::max(1, width);
    World::Current().app.screenHeight = std::max(1, height);
}

void SceneManager::Register(int buildIndex, std::string name, SceneBuilder builder) {
    ZEMBA_ASSERT(buildIndex >= 0, "scene build index must not be negative");
    auto& reg = World::Current().sceneRegistry;
    // Registering index 3 in an empty registry also creates entries 0 to 2, which have no builder
    // and count as unregistered. Registering an index again replaces its entry.
    if (static_cast<int>(reg.size()) <= buildIndex) reg.resize(static_cast<std::size_t>(buildIndex) + 1);
    reg[static_cast<std::size_t>(buildIndex)] = {std::move(name), std::move(builder)};
}
bool SceneManager::IsRegistered(int buildIndex) {
    auto& reg = World::Current().sceneRegistry;
    return buildIndex >= 0 && buildIndex < static_cast<int>(reg.size()) && reg[static_cast<std::size_t>(buildIndex)].builder;
}
// Gives the lowest registered index with this name, or -1 if there is none.
int SceneManager::BuildIndexOf(const std::string& name) {
    auto& reg = World::Current().sceneRegistry;
    for (std::size_t i = 0; i < reg.size(); ++i)
        if (reg[i].builder && reg[i].name == name) return static_cast<int>(i);
    return -1;
}
// This is the highest index ever registered plus one, so gaps are counted as well.
int SceneManager::SceneCountInBuildSettings() { return static_cast<int>(World::Current().sceneRegistry.size()); }
void SceneManager::LoadScene(int buildIndex) { World::Current().RequestLoad(buildIndex); }
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    return World::Current().RequestLoadAsync(buildIndex);
}
Scene SceneManager::GetActiveScene() { return World::Current().ActiveScene(); }
ThreadPriority SceneManager::backgroundLoadingPriority() { return World::Current().app.loadingPriority; }
void SceneManager::SetBackgroundLoadingPriority(ThreadPriority p) { World::Current().app.loadingPriority = p; }
void DontDestroyOnLoad(GameObject* object) { World::Current().KeepAlive(object); }

}  // namespace zemba
