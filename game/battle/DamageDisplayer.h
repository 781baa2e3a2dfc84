// Floating damage numbers on the HUD: red for hits the player's car takes (PlayerDamageDisplayer),
// white for hits on opponents and for the "DESTROYED!" notice (the opponents' health bars). Each is a
// pooled DamageCounterPoolable placed on `canvas`.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/DamageCounterPoolable.h"
#include "game/framework/MonoSingleton.h"
#include "game/vehicle/CollisionDamage.h"

namespace zemba {

struct PoolRecipe;

class DamageDisplayer : public MonoSingleton<DamageDisplayer> {
public:
    using ColorPreset = DamageCounterPoolable::ColorPreset;

    // ---- authored ----
    Ref<RectTransform> canvas;                 // the HUD canvas the labels are placed on
    const PoolRecipe* counterRecipe = nullptr;  // a data asset: the label's pool

    // Nothing for a hit whose showIndicator is off.
    void ShowDamage(const CollisionDamage& damageArgs, glm::vec3 worldPos, ColorPreset preset);
    void ShowDestroyed(glm::vec3 worldPos, ColorPreset preset);

private:
    DamageCounterPoolable* TakeLabel(ColorPreset preset);
};

}  // namespace zemba
