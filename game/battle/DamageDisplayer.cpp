#include "game/battle/DamageDisplayer.h"

#include "game/car/HealthBarController.h"
#include "game/framework/Pooling.h"

namespace zemba {

void DamageDisplayer::Awake() {
    MonoSingleton::Awake();
    if (IsStray()) return;
    HealthBarController::ShowDamageRequestedEvent.Add(this, &DamageDisplayer::OnHealthBarDamage);
    HealthBarController::ShowDestroyedRequestedEvent.Add(this, &DamageDisplayer::OnHealthBarDestroyed);
    listening = true;
}

void DamageDisplayer::OnDestroy() {
    if (!listening) return;
    HealthBarController::ShowDamageRequestedEvent.Remove(this, &DamageDisplayer::OnHealthBarDamage);
    HealthBarController::ShowDestroyedRequestedEvent.Remove(this, &DamageDisplayer::OnHealthBarDestroyed);
    listening = false;
}

void DamageDisplayer::OnHealthBarDamage(CollisionDamage damageArgs, glm::vec3 worldPos) {
    ShowDamage(damageArgs, worldPos, ColorPreset::White);
}

void DamageDisplayer::OnHealthBarDestroyed(glm::vec3 worldPos) { ShowDestroyed(worldPos, ColorPreset::White); }

DamageCounterPoolable* DamageDisplayer::TakeLabel(ColorPreset preset) {
    PoolingManager* pools = PoolingManager::instance();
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
