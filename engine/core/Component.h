// Components: the behaviour attached to scene objects. The world calls, in creation order:
//   Awake      once, when the object is created; for a cloned template or a built scene, after the whole
//              tree exists, in tree order, before Instantiate returns. Also for objects that start
//              inactive.
//   Start      once, at the start of the first frame in which the component is active and enabled;
//              always before its first FixedUpdate or Update. Objects created mid-frame start next frame.
//   FixedUpdate every physics step; Update every frame; LateUpdate after every Update of the frame.
//   OnEnable / OnDisable when the component becomes (in)active and enabled; OnDestroy when it goes.
// A disabled component gets no Update/LateUpdate/FixedUpdate, but its event handlers still run.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace zemba {

class GameObject;
class Transform;
class CloneMap;

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *owner; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return isEnabled; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    // ---- lifecycle hooks ----
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // ---- routines (run on this component; they stop when it goes or its object is deactivated) ----
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);  // also clears the handle
    void StopAllRoutines();
    static bool IsRoutineRunning(RoutineHandle handle);  // false once it finished or was stopped

    // ---- delayed calls by name, on game time; delay 0 runs in the next routine phase ----
    void RegisterInvokable(std::string name, std::function<void()> method);
    void Invoke(std::string_view name, float delaySeconds);
    void CancelInvoke(std::string_view name);
    bool IsInvoking(std::string_view name) const;
    // The same registry serves authored bindings resolved by name (a button's click, a timed trigger).
    bool HasInvokable(std::string_view name) const;
    bool CallInvokable(std::string_view name);  // false when no method has that name

    // ---- look-ups, forwarded to the object ----
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

    // ---- cloning of live objects ----
    // A component that may be cloned with its object returns a copy of itself (see Clonable below).
    // Components without a copy are left out of the clone, with a warning.
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    // Called on the clone once the whole cloned tree exists: re-point references into the source tree.
    virtual void RemapReferences(const CloneMap&) {}

protected:
    Component();
    Component(const Component& other);  // a fresh component: not attached, not awoken, own id
    Component& operator=(const Component&) = delete;

private:
    friend class World;
    friend class GameObject;
    GameObject* owner = nullptr;
    bool isEnabled = true;
    bool awoken = false;
    bool started = false;
    bool enabledCallbacked = false;  // OnEnable delivered and not yet matched by OnDisable
    bool awakeQueued = false;
    std::size_t worldIndex = 0;  // position in the world's creation-order list
    std::vector<std::pair<std::string, std::function<void()>>> invokables;
};

// Clonable<Derived>: gives Derived a Clone() that copies its fields. Derived must be copyable.
template <class Derived, class Base = Component>
class Clonable : public Base {
public:
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace zemba
