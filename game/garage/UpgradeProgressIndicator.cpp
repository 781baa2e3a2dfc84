/*
 * Shows an upgrade track's level as a row of images. Start finds the track's button through
 * UpgradeManager, subscribes to its level-ups and draws the whole row from the current level;
 * after that each event changes a single pip. Start relies on the manager having collected its
 * buttons and the button having read its stored level, both of which happen in their Awake.
 */
#include "game/garage/UpgradeProgressIndicator.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenEngine.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "game/framework/UiBuilder.h"
#include "game/garage/GarageUiStyle.h"
#include "game/garage/UpgradeManager.h"

namespace zemba {

UpgradeProgressIndicator* UpgradeProgressIndicator::Build(Transform& parent, const RectLayout& layout, UpgradeType type, int pipCount) {
    CreationBatch batch;
    GameObject* row = UiBuilder::Rect(std::string(UpgradeTypeName(type)) + "Progress", parent, layout);
    HorizontalLayoutGroup* group = row->AddComponent<HorizontalLayoutGroup>();
    // Pips are squares as high as the row: a height of 40 gives pips of 40 with gaps of 10.
    const float pip = layout.sizeDelta.y;
    group->SetSpacing(pip * 0.25f);
    group->SetChildAlignment(TextAnchor::MiddleLeft);
    UpgradeProgressIndicator* indicator = row->AddComponent<UpgradeProgressIndicator>();
    indicator->upgradeType = type;
    for (int i = 0; i < pipCount; ++i) {
        Image* image = UiBuilder::Panel("Pip" + std::to_string(i), row->transform(), {{0, 1}, {0, 1}, {pip, pip}, {0, 0}}, garage_ui::PIP,
                                        indicator->offSprite);
        image->SetRaycastTarget(false);
        indicator->progressImages.push_back(image);
    }
    return indicator;
}

void UpgradeProgressIndicator::Start() {
    const UpgradeManager* manager = UpgradeManager::instance();
    upgradeButton = manager ? manager->GetButton(upgradeType) : nullptr;
    UpgradeButton* button = upgradeButton.Get();
    if (button) button->UpgradeLeveledUpEvent.Add(this, &UpgradeProgressIndicator::OnLeveledUp);
    // Without a manager or a matching button the level counts as 0, so the whole row is drawn off.
    const int level = button ? button->GetUpgradeLevel() : 0;
    for (std::size_t i = 0; i < progressImages.size(); ++i)
        if (Image* image = progressImages[i].Get()) image->SetSprite(static_cast<int>(i) < level ? onSprite : offSprite);
}

void UpgradeProgressIndicator::OnDestroy() {
    if (UpgradeButton* button = upgradeButton.Get()) button->UpgradeLeveledUpEvent.Remove(this, &UpgradeProgressIndicator::OnLeveledUp);
}

void UpgradeProgressIndicator::OnLeveledUp(int level) {
    // Level 3 lights the pip at index 2. Only that one is touched, which is enough because levels
    // rise one at a time and the lower pips are already lit. A level beyond the row changes
    // nothing.
    const int index = level - 1;
    if (index < 0 || index >= static_cast<int>(progressImages.size())) return;
    Image* image = progressImages[static_cast<std::size_t>(index)].Get();
    if (!image) return;
    image->SetSprite(onSprite);
    Transform* t = &image->transform();
    // The scale runs from 3 to 1, and the overshoot takes it a little below 1 before it settles
    // there.
    World::Current()
        .tweens()
        .To<float>(t, [t] { return t->localScale().x; }, [t](float s) { t->SetLocalScale(glm::vec3(s)); }, 1.0f, 0.5f)
        .From(3.0f)
        .SetEase(Ease::OutBack, {.overshoot = 2.0f});
}

}  // namespace zemba
