// The registry of the scene's stat upgrade buttons, by kind: what the rest of the game reads the
// upgrade levels through.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "game/framework/MonoSingleton.h"
#include "game/garage/UpgradeButton.h"
#include "game/garage/UpgradeType.h"

namespace zemba {

class UpgradeManager : public MonoSingleton<UpgradeManager> {
public:
    // The first button of that kind, or none.
    UpgradeButton* GetButton(UpgradeType type) const;

    void Awake() override;

private:
    std::vector<Ref<UpgradeButton>> buttons;  // descendants, inactive ones included, in hierarchy order
};

}  // namespace zemba
