// The world runs the game: it owns every scene object, the object registry behind Refs, the clock,
// routines and delayed calls, scenes, and the frame. One frame, in order:
//   1. Start of components that have not started yet (and are active and enabled)
//   2. fixed steps 0..n from the accumulator on game time; each: every FixedUpdate, then each
//      system's FixedStep (wheels, forces, the physics world step, contact and trigger callbacks)
//   3. systems' Input (touch phases, UI pointer-down events)
//   4. Update
//   5. routines resumed, then delayed calls, then tweens
//   6. LateUpdate
//   7. systems' Render
//   8. routines waiting for the end of the frame, then systems' EndOfFrame
//   9. pending destructions, then a requested scene load
// Within a phase components run in creation order, so a headless run is deterministic.
// One world is current at a time (the game's, or a test's); constructing one makes it current.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace zemba {

class Component;
class GameObject;
class TweenEngine;

// An engine module that joins the frame (physics, input, render, audio).
class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    virtual void FixedStep(float /*dt*/) {}
    virtual void Input() {}
    virtual void Render() {}
    virtual void EndOfFrame() {}
    virtual void SceneUnloaded() {}  // after every object of the old scene is gone
};

struct SceneRecord {
    int buildIndex;
    std::string name;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static World* TryCurrent();

    // Advances one frame by `realDeltaSeconds` of real time (game time moves by that times the scale).
    void Frame(double realDeltaSeconds);
    void RunFrames(int count, double realDeltaSeconds);
    // Builds the first scene at once, before the first frame (as the game starts).
    void LoadFirstScene(int buildIndex);

    // Tweens run on this world's clock; a destroyed object's tweens are killed with it.
    TweenEngine& tweens() { return *tweenEngine; }

    void AddSystem(FrameSystem* system);
    void RemoveSystem(FrameSystem* system);
    // A system the world owns (physics makes itself this way on first use): it joins the frame now and
    // is destroyed after every object, so components can still reach it from their OnDestroy.
    FrameSystem* AdoptSystem(std::unique_ptr<FrameSystem> system);
    template <class T>
    T* FindSystem() const {
        for (FrameSystem* s : systems)
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }

    // Scenes loaded so far, in order (the run report lists them).
    const std::vector<SceneRecord>& sceneHistory() const { return history; }

    // Raised when the application is paused (true) or resumes (false).
    Event<bool> ApplicationPauseEvent;

    template <class F>
    void ForEachComponent(F&& f) const {
        for (Component* c : components)
            if (c) f(c);
    }
    template <class F>
    void ForEachObject(F&& f) const {
        for (const auto& o : objects) f(o.get());
    }
    std::size_t ObjectCount() const;  // live scene objects
    std::size_t PendingDestroyCount() const { return destroyQueue.size() + delayedDestroys.size(); }

    // ---- used by the engine's own types ----
    ObjectId Register(Object* object);
    void Unregister(Object* object);
    Object* Resolve(ObjectId id) const;
    GameObject* Adopt(std::unique_ptr<GameObject> object);
    void ComponentAttached(Component* component);
    void RequestDestroy(Object* object, float delay);
    void ActiveChanged(GameObject& object, bool wasActive);
    void EnabledChanged(Component& component);
    void BeginBatch();
    void EndBatch();
    bool InBatch() const { return batchDepth > 0; }
    // Runs `then` once the creation steps of the objects being built have run (at the end of the
    // outermost batch), or at once when nothing is being built: a builder's last word on a tree that
    // needs every component of it created, still before the tree's first frame.
    void AfterCreationSteps(std::function<void()> then);
    int CreationScene() const;

    RoutineHandle StartRoutine(Component* owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    bool IsRoutineRunning(RoutineHandle handle) const;
    void StopRoutinesOf(const Component* owner);
    void ScheduleInvoke(Component* owner, std::string_view name, float delay);
    void CancelInvoke(const Component* owner, std::string_view name);
    bool IsInvoking(const Component* owner, std::string_view name) const;

    void RequestLoad(int buildIndex);
    std::shared_ptr<AsyncOperation> RequestLoadAsync(int buildIndex);
    void KeepAlive(GameObject* object);
    Scene ActiveScene() const { return activeScene; }

    struct Clock {
        double time = 0.0;
        double unscaledTime = 0.0;
        double fixedTime = 0.0;
        float deltaTime = 0.0f;
        float unscaledDeltaTime = 0.0f;
        float timeScale = 1.0f;
        double accumulator = 0.0;
        std::uint64_t frameCount = 0;
        bool inFixedStep = false;
    } clock;

    struct AppSettings {
        int targetFrameRate = -1;  // -1 = platform default, 999 = uncapped
        int vSyncCount = 1;
        bool neverSleep = false;
        int screenWidth = 1280;  // pixels; the platform back end keeps these current
        int screenHeight = 720;
        ThreadPriority loadingPriority = ThreadPriority::Normal;
    } app;

    struct SceneEntry {
        std::string name;
        SceneBuilder builder;
    };
    std::vector<SceneEntry> sceneRegistry;  // by build index; empty builder = not registered

private:
    struct RoutineEntry;
    struct PendingInvoke;
    struct DelayedDestroy {
        ObjectId id;
        double due;
    };
    struct AsyncLoad {
        std::shared_ptr<AsyncOperation> op;
    };

    template <class F>
    void ForEachSystem(F&& f);
    void RunStarts();
    void RunFixedSteps();
    void ResumeRoutines(bool endOfFrame);
    bool Drive(RoutineEntry& entry);
    void RunInvokes();
    void ProcessDestroys();
    void DestroyNow(Object* object);
    void DestroyTree(GameObject* root);
    void ProcessLoads();
    void LoadNow(int buildIndex);
    void UnloadAllButKept();
    void CompactComponents();
    void AwakeComponent(Component* c);
    void RunAfterCreationSteps();
    static std::size_t MethodIndex(const Component& owner, std::string_view name);
    static std::string_view InvokeName(const PendingInvoke& pending);
    void SetEnabledCallbacks(Component* c, bool on);

    std::vector<Object*> slots;
    std::vector<std::uint32_t> generations;
    std::vector<std::uint32_t> freeSlots;

    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<Component*> components;  // creation order; null = destroyed, compacted each frame
    std::size_t nullComponents = 0;
    std::vector<Ref<Component>> pendingStart;
    std::vector<Component*> batchAwake;
    std::vector<std::function<void()>> afterCreationSteps;
    int batchDepth = 0;
    // The outermost batch is running its creation steps. A batch that one of them opens and closes
    // (a pool filling itself in its Awake) runs its own creation steps at once, but leaves the
    // after-creation calls to the outermost batch: they were made for trees whose steps are still to come.
    bool runningCreationSteps = false;

    std::vector<Ref<Object>> destroyQueue;
    std::vector<GameObject*> treeScratch, stackScratch;
    std::vector<const Component*> dyingScratch;
    std::vector<DelayedDestroy> delayedDestroys;

    std::vector<std::unique_ptr<RoutineEntry>> routines;
    std::vector<std::uint32_t> freeRoutines;
    std::vector<PendingInvoke> invokes;
    bool inRoutinePhase = false;

    std::vector<FrameSystem*> systems;
    std::vector<std::unique_ptr<FrameSystem>> ownedSystems;
    std::unique_ptr<TweenEngine> tweenEngine;

    Scene activeScene;
    int buildingScene = 0;
    int keptScene = -1;
    int nextSceneHandle = 1;
    int requestedLoad = -1;
    std::vector<AsyncLoad> asyncLoads;
    std::vector<SceneRecord> history;

    World* previous = nullptr;
};

}  // namespace zemba
