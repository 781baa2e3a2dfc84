/*
 * Collects the currency controllers below it once, in Awake, into an array indexed by
 * ResourceType, and answers lookups from that array. A controller added after Awake is therefore
 * not found. Find is the static way in and also covers a scene without a manager.
 */
#include "game/garage/ResourceManager.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "game/framework/UiBuilder.h"

namespace zemba {

ResourceManager* ResourceManager::Build(Transform& canvas, const RectLayout& counterLayout, int startingCount) {
    CreationBatch batch;  // the counter exists before the manager's creation step looks for it
    GameObject* root = UiBuilder::Rect("ResourceManager", canvas, RectLayout::Stretch());
    ResourceController::Build(root->transform(), counterLayout, startingCount, ResourceType::Money);
    return root->AddComponent<ResourceManager>();
}

ResourceController* ResourceManager::Find(ResourceType type) {
    const ResourceManager* manager = instance();
    return manager ? manager->GetResource(type) : nullptr;
}

void ResourceManager::Awake() {
    MonoSingleton::Awake();
    std::vector<ResourceController*> controllers;
    GetComponentsInChildren(controllers, true);
    // In hierarchy order: a later controller of a type replaces an earlier one.
    for (ResourceController* c : controllers)
        if (IsResourceType(c->resourceType)) resourceDict[static_cast<std::size_t>(c->resourceType)] = c;
}

ResourceController* ResourceManager::GetResource(ResourceType type) const {
    // The range check comes before the indexing, so a value outside the enumeration gives null
    // instead of a read past the array.
    return IsResourceType(type) ? resourceDict[static_cast<std::size_t>(type)].Get() : nullptr;
}

std::string ResourceManager::GetResourceSprite(ResourceType type) const {
    const ResourceController* c = GetResource(type);
    return c ? c->IconSprite() : std::string();
}

}  // namespace zemba
