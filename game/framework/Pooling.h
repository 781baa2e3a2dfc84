// Object pools: everything that comes and goes many times in a battle (projectiles, impacts, skid
// trails, debris, meteors, damage numbers) is taken from a pool and handed back instead of created and
// destroyed. A pool is described by a PoolRecipe; the scene's PoolingManager builds one Pool per recipe
// on creation. Pools grow by one object whenever they run dry and never shrink; reuse is first in,
// first out. Objects live as long as the scene.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "game/framework/MonoSingleton.h"

namespace zemba {

class Pool;
class PoolingManager;

// Data asset: which template, how many up front. Recipes are compared by identity.
struct PoolRecipe {
    std::string name;
    int startingPoolSize = 0;
    Prefab poolablePrefab;  // its root carries a StandardPoolable
};

// A recipe in a content file: {"poolablePrefab": "<a template registered by that name>",
// "startingPoolSize": n >= 0}, named after its template. False, with the problem, for anything else.
bool ZembaReadContent(const nlohmann::ordered_json& json, PoolRecipe& recipe, std::string& problem);

class StandardPoolable : public Component {
public:
    bool insidePool = false;
    Event<StandardPoolable*> PoolLeaveEvent;
    Event<StandardPoolable*> PoolReturnEvent;

    void InitPoolable(Pool* owner, Transform* parent);
    void HandlePoolLeave();
    void HandlePoolReturn();
    // Hands the object back to its pool; an object no pool made is destroyed instead.
    void Dispose();

protected:
    // None for an object not made by a pool. Not an engine object, so no Ref: the pool is owned by
    // `manager` and lives exactly as long as it, and nothing follows this pointer without that check.
    Pool* pool = nullptr;
    Ref<Transform> poolParent;  // the parking node may go before the objects that are out of it

private:
    friend class Pool;
    Ref<PoolingManager> manager;
};

class Pool {
public:
    Pool(const PoolRecipe& recipe, Transform& managerNode, PoolingManager& owner);

    StandardPoolable* CreatePoolable();
    StandardPoolable* Request();
    void Reclaim(StandardPoolable* poolable);

    std::size_t QueuedCount() const { return count; }
    std::size_t CreatedCount() const { return created; }
    Transform* poolableParent() const { return parent.Get(); }

private:
    void Enqueue(StandardPoolable* p);
    StandardPoolable* Dequeue();

    const PoolRecipe* recipe;  // a data asset: outlives every scene that lists it
    Ref<Transform> parent;
    PoolingManager* manager;   // owns this pool, so outlives it
    // A ring buffer sized for twice the starting size, so the pool queues without allocating in play.
    std::vector<Ref<StandardPoolable>> ring;
    std::size_t head = 0;
    std::size_t count = 0;
    std::size_t created = 0;
};

class PoolingManager : public MonoSingleton<PoolingManager> {
public:
    std::vector<const PoolRecipe*> poolRecipes;  // authored; data assets, which outlive the scene

    void Awake() override;

    // An active object of the recipe, still under the pool's parking node, where it was parked.
    StandardPoolable* Request(const PoolRecipe& recipe);
    // The same object as T, or none when the recipe's object is not a T (it then stays out of the pool).
    template <class T>
    T* Request(const PoolRecipe& recipe) {
        return dynamic_cast<T*>(Request(recipe));
    }
    Pool* GetPool(const PoolRecipe& recipe);

private:
    std::unordered_map<const PoolRecipe*, std::unique_ptr<Pool>> recipePoolDict;
};

}  // namespace zemba

namespace zemba {

class ParticleSystem;
class TrailRenderer;

// A pooled effect that plays when handed out and returns itself once its last particle is gone.
class ParticlePoolable : public StandardPoolable {
public:
    void Awake() override;
    ParticleSystem* particle() const;

private:
    Ref<ParticleSystem> system;
};

// A pooled trail that returns itself once its points have expired, at the earliest 1 s after it was
// handed out. The user turns emission on after Request and moves it.
class TrailRendererPoolable : public StandardPoolable {
public:
    float pointCheckTimestamp = 0.0f;  // game time before which it may not return itself

    void Awake() override;
    void LateUpdate() override;
    TrailRenderer* trail() const;

private:
    Ref<TrailRenderer> trailRenderer;
};

}  // namespace zemba
