// Scene objects: a name, a physics layer, an active flag, a Transform and components. Created with
// GameObject::Create, or by cloning a Prefab or a live object with Instantiate; owned by the world and
// destroyed with Object::Destroy (after the frame's updates). Raw pointers are fine within a frame;
// keep a Ref across frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace zemba {

class GameObject final : public Object {
public:
    ~GameObject() override;

    // A new empty object in the scene being built (or the active scene), under `parent` if given.
    static GameObject* Create(std::string name, Transform* parent = nullptr);

    const std::string& name() const { return objectName; }
    void SetName(std::string value) { objectName = std::move(value); }
    Transform& transform() const { return *transformComponent; }
    int layer() const { return physicsLayer; }
    // Bumped by every change of any object's layer, in any world (physics resyncs its filters).
    static std::uint64_t LayerChangeCount() { return layerChangeCount; }
    void SetLayer(int layer);  // 0..31
    int sceneHandle() const { return scene; }

    bool activeSelf() const { return selfActive; }
    bool activeInHierarchy() const { return hierarchyActive; }
    void SetActive(bool active);

    // Adds a component; its Awake runs at once, or, while a template or scene is being built, once the
    // whole tree exists.
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T> && !std::is_same_v<T, Transform>);
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = owned.get();
        AddComponent(std::move(owned));
        return raw;
    }
    // Adds a component made elsewhere (a copy of another object's component, say).
    Component* AddComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    bool HasComponent() const { return GetComponent<T>() != nullptr; }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    // Self, then ancestors. Without includeInactive, inactive objects are skipped.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* o = this; o; o = o->Parent()) {
            if (!includeInactive && !o->hierarchyActive) continue;
            if (auto* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    // Self, then descendants depth-first in hierarchy order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !hierarchyActive) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (const Transform* child : transformComponent->children)
            if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !hierarchyActive) return;
        GetComponents(out);
        for (const Transform* child : transformComponent->children) child->gameObject().GetComponentsInChildren(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& AllComponents() const { return components; }

    // Every component of type T on loaded objects, in creation order.
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);
    static GameObject* Find(std::string_view name);  // first active object with that name

private:
    friend class World;
    friend class Transform;
    explicit GameObject(std::string name);
    GameObject* Parent() const;
    void RefreshHierarchyActive(bool parentActive);

    std::string objectName;
    Transform* transformComponent = nullptr;
    std::vector<std::unique_ptr<Component>> components;  // [0] is the Transform
    int physicsLayer = 0;
    static inline std::uint64_t layerChangeCount = 0;
    int scene = 0;
    bool selfActive = true;
    bool hierarchyActive = true;
    std::size_t worldSlot = 0;  // position in the world's object list
};

// Maps objects of a cloned tree to their copies; components re-point their references with it.
class CloneMap {
public:
    template <class T>
    Ref<T> Remap(const Ref<T>& source) const {
        T* s = source.Get();
        if (!s) return {};
        auto it = map.find(static_cast<const Object*>(s));
        return it == map.end() ? source : Ref<T>(static_cast<T*>(it->second));
    }
    template <class T>
    T* Remap(T* source) const {
        if (!source) return nullptr;
        auto it = map.find(static_cast<const Object*>(source));
        return it == map.end() ? source : static_cast<T*>(it->second);
    }
    void Add(const Object* source, Object* copy) { map[source] = copy; }

private:
    std::unordered_map<const Object*, Object*> map;
};

// Templates: named factories that build a fresh object tree with its authored values.
struct Prefab {
    std::string name;
    std::function<GameObject*()> build;  // creates the tree and returns its root
    explicit operator bool() const { return static_cast<bool>(build); }
};

// Clones a template or a live object. Every Awake of the new tree runs after the whole tree exists,
// before this returns; the caller may then configure components before their Start.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, glm::vec3 position, glm::quat rotation, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& source, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& source, glm::vec3 position, glm::quat rotation, Transform* parent = nullptr);

template <class T>
T* Instantiate(const Prefab& prefab, glm::vec3 position, glm::quat rotation, Transform* parent = nullptr) {
    GameObject* root = Instantiate(prefab, position, rotation, parent);
    return root ? root->GetComponent<T>() : nullptr;
}

// Runs all creation steps of the objects made inside the scope once the scope ends (what Instantiate
// and scene building use; a builder of a test world may use it too).
class CreationBatch {
public:
    CreationBatch();
    ~CreationBatch();
    CreationBatch(const CreationBatch&) = delete;
    CreationBatch& operator=(const CreationBatch&) = delete;
};

// ---- Component look-up forwards ----
template <class T> T* Component::GetComponent() const { return owner->GetComponent<T>(); }
template <class T> T* Component::GetComponentInParent(bool inc) const { return owner->GetComponentInParent<T>(inc); }
template <class T> T* Component::GetComponentInChildren(bool inc) const { return owner->GetComponentInChildren<T>(inc); }
template <class T> void Component::GetComponentsInChildren(std::vector<T*>& out, bool inc) const {
    owner->GetComponentsInChildren(out, inc);
}

}  // namespace zemba

#include "engine/core/World.h"

template <class T>
std::vector<T*> zemba::GameObject::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    World::Current().ForEachComponent([&](Component* c) {
        if (!includeInactive && !c->gameObject().activeInHierarchy()) return;
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    });
    return out;
}
