// The registry of the scene's currencies: every ResourceController under it, by type. Buyers ask it for
// the currency they pay in; a type without a controller gives none, and the buyer then sells nothing.
#pragma once

#include <array>
#include <string>

#include "engine/core/Ref.h"
#include "game/framework/MonoSingleton.h"
#include "game/garage/ResourceController.h"
#include "game/garage/ResourceType.h"

namespace zemba {

struct RectLayout;

class ResourceManager : public MonoSingleton<ResourceManager> {
public:
    // The manager on a rect under `canvas` holding the Money counter in `counterLayout`.
    static ResourceManager* Build(Transform& canvas, const RectLayout& counterLayout, int startingCount);

    // The live manager's controller for `type`, or null (no manager, or no controller of that type).
    static ResourceController* Find(ResourceType type);

    ResourceController* GetResource(ResourceType type) const;
    std::string GetResourceSprite(ResourceType type) const;

    void Awake() override;

private:
    std::array<Ref<ResourceController>, RESOURCE_TYPE_COUNT> resourceDict{};  // by type; descendants
};

}  // namespace zemba
