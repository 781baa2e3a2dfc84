// A row of pips for one upgrade kind: pip i is lit once the kind's level is above i, and the pip a
// level-up lights pops from three times its size. Pips past the kind's price list stay off.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/garage/UpgradeType.h"

namespace zemba {

class Image;
class Transform;
class UpgradeButton;
struct RectLayout;

class UpgradeProgressIndicator : public Component {
public:
    UpgradeType upgradeType = UpgradeType::Speed;  // authored
    std::string offSprite = "circle";              // authored
    std::string onSprite = "icon_star";            // authored
    std::vector<Ref<Image>> progressImages;        // authored: one pip per level

    // A row of `pipCount` pips in `layout` under `parent`.
    static UpgradeProgressIndicator* Build(Transform& parent, const RectLayout& layout, UpgradeType type, int pipCount);

    UpgradeButton* TrackedButton() const { return upgradeButton.Get(); }

    void Start() override;
    void OnDestroy() override;

private:
    void OnLeveledUp(int level);

    Ref<UpgradeButton> upgradeButton;  // found through UpgradeManager before the first frame
};

}  // namespace zemba
