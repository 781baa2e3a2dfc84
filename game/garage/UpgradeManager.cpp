/*
 * Collects the upgrade buttons beneath this object once, on Awake, and searches that list by kind;
 * a button added later is not found.
 */
#include "game/garage/UpgradeManager.h"

namespace zemba {

void UpgradeManager::Awake() {
    MonoSingleton::Awake();
    std::vector<UpgradeButton*> found;
    GetComponentsInChildren(found, true);
    buttons.assign(found.begin(), found.end());
}

UpgradeButton* UpgradeManager::GetButton(UpgradeType type) const {
    for (const Ref<UpgradeButton>& b : buttons)
        if (b && b->upgradeType == type) return b.Get();
    return nullptr;
}

}  // namespace zemba
