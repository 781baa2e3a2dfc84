/*
 * Takes a label from the pool, colours it and tells it what to show; the label returns itself, so
 * nothing here keeps hold of it.
 */
#include "game/battle/DamageDisplayer.h"

#include "game/framework/Pooling.h"

namespace zemba {

DamageCounterPoolable* DamageDisplayer::TakeLabel(ColorPreset preset) {
    PoolingManager* pools = PoolingManager::instance();
    // With no pooling manager or no recipe there is no label, and the callers then leave the hit
    // unshown.
    if (!pools || !counterRecipe) return nullptr;
    auto* label = pools->Request<DamageCounterPoolable>(*counterRecipe);
    if (label) label->SetColor(preset);
    return label;
}

void DamageDisplayer::ShowDamage(const CollisionDamage& damageArgs, glm::vec3 worldPos, ColorPreset preset) {
    if (!damageArgs.showIndicator) return;
    if (DamageCounterPoolable* label = TakeLabel(preset)) label->ShowDamage(damageArgs.damage, worldPos, canvas.Get());
}

void DamageDisplayer::ShowDestroyed(glm::vec3 worldPos, ColorPreset preset) {
    if (DamageCounterPoolable* label = TakeLabel(preset)) label->ShowAsDestroyed(worldPos, canvas.Get());
}

}  // namespace zemba
