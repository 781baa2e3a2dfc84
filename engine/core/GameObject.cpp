/*
 * Builds, activates and clones scene objects, handing each one to the current World, which owns
 * it. Both kinds of Instantiate work inside a creation batch: the tree is built, parented and
 * placed first, and closing the batch lets the World run the delayed creation steps. Cloning a
 * live object adds a pass that re-points references from the source tree to the copy.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace zemba {

GameObject::GameObject(std::string name) : objectName(std::move(name)) {
    auto t = std::make_unique<Transform>();
    transformComponent = t.get();
    t->owner = this;
    // The Transform goes straight into slot 0 without AddComponent, so the World is never told to
    // wake it; it is marked as awoken here.
    t->awoken = true;
    components.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    GameObject* go = World::Current().Adopt(std::unique_ptr<GameObject>(new GameObject(std::move(name))));
    if (parent) go->transform().SetParent(parent, false);
    return go;
}

void GameObject::SetLayer(int layer) {
    ZEMBA_ASSERT(layer >= 0 && layer < 32, "physics layers are 0..31");
    // Setting the same layer again leaves the counter alone, which spares physics a needless
    // filter resync.
    if (physicsLayer != layer) ++layerChangeCount;
    physicsLayer = layer;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    ZEMBA_ASSERT(raw && !raw->owner, "a component joins one object once");
    raw->owner = this;
    components.push_back(std::move(component));
    // The component is owned and in the list before the World hears of it, so code run from this
    // call can already use its object.
    World::Current().ComponentAttached(raw);
    return raw;
}

GameObject* GameObject::Parent() const {
    Transform* p = transformComponent->parent();
    return p ? &p->gameObject() : nullptr;
}

void GameObject::SetActive(bool active) {
    if (selfActive == active) return;
    selfActive = active;
    GameObject* p = Parent();
    // A root counts as having an active parent. Activating a child under an inactive parent gives
    // false && true, so its hierarchy state stays false and no change is reported.
    RefreshHierarchyActive(p ? p->hierarchyActive : true);
}

void GameObject::RefreshHierarchyActive(bool parentActive) {
    bool now = parentActive && selfActive;
    if (now != hierarchyActive) {
        bool was = hierarchyActive;
        hierarchyActive = now;
        World::Current().ActiveChanged(*this, was);
    }
    // The flag is updated and reported on the parent before its children. The walk goes on even
    // where nothing changed, and each child reports only its own change.
    for (Transform* t : transformComponent->children) t->gameObject().RefreshHierarchyActive(hierarchyActive);
}

GameObject* GameObject::Find(std::string_view name) {
    GameObject* found = nullptr;
    // Not for per-frame use: a scan of every object.
    World::Current().ForEachObject([&](GameObject* o) {
        // The scan can't stop early, so `!found` keeps the first match from being replaced by
        // later ones.
        if (!found && o->activeInHierarchy() && o->name() == name) found = o;
    });
    return found;
}

// ---------------------------------------------------------------------------------------------------

CreationBatch::CreationBatch() { World::Current().BeginBatch(); }
CreationBatch::~CreationBatch() { World::Current().EndBatch(); }

namespace {

// Builds the template's tree inside one creation batch, so every Awake runs once the tree exists.
GameObject* BuildPrefab(const Prefab& prefab, Transform* parent, const glm::vec3* position, const glm::quat* rotation) {
    if (!prefab.build) {
        Debug::LogError("Instantiate: template '" + prefab.name + "' has nothing to build.");
        return nullptr;
    }
    // The batch closes when the function returns, after parenting and placement, so Awake already
    // sees the root's final pose.
    CreationBatch batch;
    GameObject* root = prefab.build();
    if (root) {
        if (parent) root->transform().SetParent(parent, false);
        // Position and rotation come as a pair: both set or both null, so testing one is enough.
        if (position) root->transform().SetPositionAndRotation(*position, *rotation);
    }
    return root;
}

}  // namespace

GameObject* Instantiate(const Prefab& prefab, Transform* parent) { return BuildPrefab(prefab, parent, nullptr, nullptr); }

GameObject* Instantiate(const Prefab& prefab, glm::vec3 position, glm::quat rotation, Transform* parent) {
    return BuildPrefab(prefab, parent, &position, &rotation);
}

namespace {

// Copies one object, then recurses into its children. `map` collects source-to-copy pairs and
// `made` the new components, parents before children, for the remap pass that follows.
GameObject* CloneTree(const GameObject& source, Transform* parent, CloneMap& map, std::vector<Component*>& made) {
    GameObject* copy = GameObject::Create(source.name(), parent);
    copy->SetLayer(source.layer());
    // Copies the object's own flag, not its hierarchy state: a source that is inactive only
    // because of its parent gives a copy that is active in itself.
    copy->SetActive(source.activeSelf());
    const Transform& st = source.transform();
    copy->transform().SetLocalPositionAndRotation(st.localPosition(), st.localRotation());
    copy->transform().SetLocalScale(st.localScale());
    map.Add(&source, copy);
    map.Add(&st, &copy->transform());
    for (const auto& c : source.AllComponents()) {
        // Create() has already made the copy's Transform, which is mapped above.
        if (c.get() == &st) continue;
        std::unique_ptr<Component> cc = c->Clone();
        if (!cc) {
            Debug::LogWarning("Instantiate: a component of '" + source.name() + "' cannot be copied and was left out.");
            // A component left out gets no map entry, so CloneMap::Remap returns references to it
            // unchanged, still pointing at the source.
            continue;
        }
        Component* raw = cc.get();
        map.Add(c.get(), raw);
        copy->AddComponent(std::move(cc));
        made.push_back(raw);
    }
    for (int i = 0; i < st.childCount(); ++i) CloneTree(st.GetChild(i)->gameObject(), &copy->transform(), map, made);
    return copy;
}

}  // namespace

GameObject* Instantiate(const GameObject& source, Transform* parent) {
    return Instantiate(source, source.transform().position(), source.transform().rotation(), parent);
}

GameObject* Instantiate(const GameObject& source, glm::vec3 position, glm::quat rotation, Transform* parent) {
    World& w = World::Current();
    w.BeginBatch();
    CloneMap map;
    std::vector<Component*> made;
    GameObject* root = CloneTree(source, parent, map, made);
    // Replaces the local position and rotation copied from the source root; its local scale is
    // kept.
    root->transform().SetPositionAndRotation(position, rotation);
    // Remapping waits for the complete map, since a component may refer to an object cloned after
    // it, and comes before EndBatch so that Awake sees the new references.
    for (Component* c : made) c->RemapReferences(map);
    w.EndBatch();
    return root;
}

}  // namespace zemba
