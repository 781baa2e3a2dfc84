/*
 * Reads pool recipes from JSON and moves objects between parked and in use. PoolingManager builds
 * its pools in Awake; a request takes the oldest parked object or makes one, activates it and
 * fires PoolLeaveEvent. Dispose leads back through Pool::Reclaim, which parks the object and
 * queues it again. Both directions maintain insidePool, which keeps an object from being queued
 * twice. The particle and trail variants hook the pool events and call Dispose themselves when
 * their effect is over.
 */
#include "game/framework/Pooling.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/PrefabRegistry.h"

namespace zemba {

// ---- PoolRecipe ----

bool ZembaReadContent(const nlohmann::ordered_json& json, PoolRecipe& recipe, std::string& problem) {
    constexpr int MOST = 100000;
    if (!json.is_object()) {
        problem = "is not a recipe {\"poolablePrefab\": name, \"startingPoolSize\": count}";
        return false;
    }
    // Unknown members are refused, so a misspelt 'startingPoolSize' is reported instead of
    // silently counting as 0.
    for (auto it = json.begin(); it != json.end(); ++it)
        if (it.key() != "poolablePrefab" && it.key() != "startingPoolSize") {
            problem = "has a member '" + it.key() + "' a recipe does not have";
            return false;
        }
    const auto prefab = json.find("poolablePrefab");
    if (prefab == json.end() || !prefab->is_string()) {
        problem = "does not name its template in 'poolablePrefab'";
        return false;
    }
    const Prefab* found = PrefabRegistry::Find(prefab->get<std::string>());
    if (!found) {
        problem = "names the template '" + prefab->get<std::string>() + "', which is not registered";
        return false;
    }
    int size = 0;
    if (const auto count = json.find("startingPoolSize"); count != json.end()) {
        // The range is tested on the 64-bit value before narrowing to int, so 4294967297 is
        // refused and cannot wrap to 1.
        if (!count->is_number_integer() || count->get<std::int64_t>() < 0 || count->get<std::int64_t>() > MOST) {
            problem = "has a 'startingPoolSize' that is not a whole number in [0, " + std::to_string(MOST) + "]";
            return false;
        }
        size = count->get<int>();
    }
    // Assigned only after every check has passed, so a failed read leaves the caller's recipe as
    // it was.
    recipe = PoolRecipe{found->name, size, *found};
    return true;
}

// ---- StandardPoolable ----

void StandardPoolable::InitPoolable(Pool* owner, Transform* parent) {
    // Parks a new object directly, without PoolReturnEvent, since it has never been out.
    pool = owner;
    poolParent = parent;
    insidePool = true;
    transform().SetParent(parent, true);
    gameObject().SetActive(false);
}

void StandardPoolable::HandlePoolLeave() {
    insidePool = false;
    // Activated before the event, so a listener that starts an effect works on an active object.
    gameObject().SetActive(true);
    PoolLeaveEvent.Invoke(this);
}

void StandardPoolable::HandlePoolReturn() {
    Transform* parkingNode = poolParent.Get();
    // A user may have moved the object under another node; it goes back to the parking node only
    // in that case.
    if (transform().parent() != parkingNode) transform().SetParent(parkingNode, true);
    gameObject().SetActive(false);
    insidePool = true;
    PoolReturnEvent.Invoke(this);
}

void StandardPoolable::Dispose() {
    if (pool && manager) {
        pool->Reclaim(this);
        return;
    }
    // No pool made it, or its pool went with its scene.
    Destroy(&gameObject());
}

// ---- Pool ----

Pool::Pool(const PoolRecipe& r, Transform& managerNode, PoolingManager& owner) : recipe(&r), manager(&owner) {
    parent = &GameObject::Create(r.poolablePrefab.name + "_Parent", &managerNode)->transform();
    // A starting size of 0 still gets one slot, because the ring indices are taken modulo its size
    // and doubling 0 would never grow it.
    ring.resize(static_cast<std::size_t>(std::max(1, 2 * r.startingPoolSize)));
    for (int i = 0; i < r.startingPoolSize; ++i)
        if (StandardPoolable* p = CreatePoolable()) Enqueue(p);
}

StandardPoolable* Pool::CreatePoolable() {
    GameObject* clone = Instantiate(recipe->poolablePrefab);
    if (!clone) return nullptr;
    auto* p = clone->GetComponent<StandardPoolable>();
    if (!p) {
        Debug::LogError("Pool '" + recipe->name + "': template '" + recipe->poolablePrefab.name +
                        "' has no poolable component at its root.");
        Object::Destroy(clone);
        return nullptr;
    }
    p->manager = manager;
    p->InitPoolable(this, parent.Get());
    ++created;
    return p;
}

void Pool::Enqueue(StandardPoolable* p) {
    // With 4 slots, head 3 and count 4, slots 3, 0, 1, 2 are copied to 0, 1, 2, 3, so the oldest
    // object is still handed out first.
    if (count == ring.size()) {  // past twice the starting size: grow, keeping the order
        std::vector<Ref<StandardPoolable>> bigger(ring.size() * 2);
        for (std::size_t i = 0; i < count; ++i) bigger[i] = ring[(head + i) % ring.size()];
        ring.swap(bigger);
        head = 0;
    }
    ring[(head + count) % ring.size()] = p;
    ++count;
}

StandardPoolable* Pool::Dequeue() {
    while (count > 0) {
        StandardPoolable* p = ring[head].Get();
        ring[head].Reset();
        head = (head + 1) % ring.size();
        --count;
        if (p) return p;  // an object destroyed behind the pool's back is skipped
    }
    return nullptr;
}

StandardPoolable* Pool::Request() {
    StandardPoolable* p = Dequeue();
    // Reached when the queue is empty or held only destroyed objects. The result is null only if
    // the template could not be turned into a poolable.
    if (!p) p = CreatePoolable();
    if (p) p->HandlePoolLeave();
    return p;
}

void Pool::Reclaim(StandardPoolable* poolable) {
    if (!poolable || poolable->insidePool) return;  // a second return is ignored
    // Runs before Enqueue, so a PoolReturnEvent listener that requests from this pool cannot be
    // given the object still being returned.
    poolable->HandlePoolReturn();
    Enqueue(poolable);
}

// ---- PoolingManager ----

void PoolingManager::Awake() {
    MonoSingleton::Awake();
    if (IsStray()) return;
    // Null entries are skipped and a recipe listed twice gets one pool.
    for (const PoolRecipe* r : poolRecipes)
        if (r && !recipePoolDict.count(r)) recipePoolDict[r] = std::make_unique<Pool>(*r, transform(), *this);
}

Pool* PoolingManager::GetPool(const PoolRecipe& recipe) {
    // The key is the recipe's address, so a copy with equal fields is not found.
    auto it = recipePoolDict.find(&recipe);
    return it == recipePoolDict.end() ? nullptr : it->second.get();
}

StandardPoolable* PoolingManager::Request(const PoolRecipe& recipe) {
    Pool* pool = GetPool(recipe);
    if (!pool) {
        Debug::LogError("PoolingManager: recipe '" + recipe.name + "' is not among this scene's pools.");
        return nullptr;
    }
    return pool->Request();
}

}  // namespace zemba

#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"

namespace zemba {

// ---- ParticlePoolable ----

void ParticlePoolable::Awake() {
    system = GetComponentInChildren<ParticleSystem>(true);
    ParticleSystem* ps = system.Get();
    if (!ps) {
        Debug::LogError("ParticlePoolable on '" + gameObject().name() + "' has no particle system below it.");
        return;
    }
    // The stop callback is what leads to Dispose. Play on awake is off because PoolLeaveEvent
    // starts the effect on every hand-out.
    ps->stopAction = StopAction::Callback;
    ps->playOnAwake = false;
    ps->StoppedEvent.Add([this](ParticleSystem*) { Dispose(); });
    PoolLeaveEvent.Add([this](StandardPoolable*) {
        if (ParticleSystem* p = system.Get()) p->Play(true);
    });
}

ParticleSystem* ParticlePoolable::particle() const { return system.Get(); }

// ---- TrailRendererPoolable ----

void TrailRendererPoolable::Awake() {
    trailRenderer = GetComponent<TrailRenderer>();
    TrailRenderer* t = trailRenderer.Get();
    if (!t) {
        Debug::LogError("TrailRendererPoolable on '" + gameObject().name() + "' has no trail renderer.");
        return;
    }
    t->emitting = false;
    t->Clear();
    // A fresh trail has no points yet and would otherwise return itself at once. Handed out at
    // 12.0, it stays out until at least 13.0.
    PoolLeaveEvent.Add([this](StandardPoolable*) { pointCheckTimestamp = Time::time() + 1.0f; });
    // Clearing on return keeps points of the last use out of the next one.
    PoolReturnEvent.Add([this](StandardPoolable*) {
        if (TrailRenderer* tr = trailRenderer.Get()) {
            tr->emitting = false;
            tr->Clear();
        }
    });
}

void TrailRendererPoolable::LateUpdate() {
    if (insidePool) return;
    TrailRenderer* t = trailRenderer.Get();
    if (!t) return;
    // Also true for a trail that never laid a point, so a user that waits longer than the second
    // before emitting loses it to the pool.
    if (Time::time() >= pointCheckTimestamp && t->positionCount() == 0) Dispose();
}

TrailRenderer* TrailRendererPoolable::trail() const { return trailRenderer.Get(); }

}  // namespace zemba
