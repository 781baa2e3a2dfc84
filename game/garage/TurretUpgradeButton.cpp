/*
 * Sells a turret's upgrade levels from its shop card and shows the next price. Awake finds the buy
 * button and the turret type; SetUp then waits a frame and either labels the button for an owned
 * turret or hides it and gives the buy button the unlock cost, until OnUnlocked brings it back at
 * level 0. UpdateLabel sets the text, greying and pressability together, after an unlock, an
 * upgrade or a delayed money event. Prices come from GetUpgradeCost, where -1 means there is
 * nothing to buy.
 */
#include "game/garage/TurretUpgradeButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "game/framework/UiBuilder.h"
#include "game/garage/BuyableButton.h"
#include "game/garage/IPartPreview.h"
#include "game/garage/ResourceManager.h"
#include "game/garage/ShopCards.h"
#include "game/garage/TurretUpgradeManager.h"
#include "game/monetization/Analytics.h"

namespace zemba {

TurretUpgradeButton* TurretUpgradeButton::Build(Transform& parent, const RectLayout& layout, Component* preview) {
    CreationBatch batch;
    Image* face = UiBuilder::Panel("TurretUpgradeButton", parent, layout, garage_ui::BUTTON, "panel");
    face->gameObject().AddComponent<Button>();
    RichTextLabel* label =
        UiBuilder::Label("CostText", face->transform(), RectLayout::Stretch(), "", layout.sizeDelta.y * 0.4f, garage_ui::TEXT);
    label->SetRaycastTarget(false);
    TurretUpgradeButton* upgrade = face->gameObject().AddComponent<TurretUpgradeButton>();
    upgrade->costText = label;
    upgrade->preview = preview;
    return upgrade;
}

void TurretUpgradeButton::Awake() {
    if (Transform* parent = transform().parent()) buyButton = parent->gameObject().GetComponentInChildren<BuyableButton>(true);
    button = GetComponent<Button>();
    if (button) button->onClick.Add(this, &TurretUpgradeButton::OnUpgradeTapped);
    if (const TurretShopCard* card = GetComponentInParent<TurretShopCard>(true))
        type = card->cosmeticType;
    else
        Debug::LogWarning("TurretUpgradeButton on \"" + gameObject().name() + "\" is not on a turret card; it upgrades the machine gun.");
}

void TurretUpgradeButton::Start() { StartRoutine(SetUp()); }

void TurretUpgradeButton::OnDestroy() {
    // Either may be destroyed before this button, so both are reached through their Ref and
    // checked.
    if (ResourceController* money = resource.Get()) money->ResourceChangedDelayedEvent.Remove(this, &TurretUpgradeButton::OnResourceChanged);
    if (BuyableButton* buy = buyButton.Get()) buy->BoughtEvent.Remove(this, &TurretUpgradeButton::OnUnlocked);
}

Routine TurretUpgradeButton::SetUp() {
    resource = ResourceManager::Find(ResourceType::Money);
    if (ResourceController* money = resource.Get()) money->ResourceChangedDelayedEvent.Add(this, &TurretUpgradeButton::OnResourceChanged);
    co_await NextFrame{};
    BuyableButton* buy = buyButton.Get();
    TurretUpgradeManager* upgrades = TurretUpgradeManager::instance();
    if (!buy || buy->IsBought()) {
        if (upgrades && upgrades->GetLevel(type) == TurretUpgradeManager::NOT_OWNED) {
            // A turret owned from the start does not pass through OnUnlocked, so having no level
            // yet is normal and gets no warning.
            if (buy && !buy->startBought)
                Debug::LogWarning("Turret upgrades: " + std::string(PartTypeName(type)) +
                                  " is bought but has no level (the level file was lost); unlocking it at level 0.");
            upgrades->SetLevel(type, 0);
        }
        UpdateLabel();
        co_return;
    }
    // Added before the button hides itself, since OnUnlocked is what shows it again. No co_await
    // follows, so the routine still reaches SetCost after the object is made inactive.
    buy->BoughtEvent.Add(this, &TurretUpgradeButton::OnUnlocked);
    gameObject().SetActive(false);
    buy->SetCost(GetUpgradeCost(TurretUpgradeManager::NOT_OWNED));
}

void TurretUpgradeButton::OnUnlocked(BuyableButton*, bool) {
    gameObject().SetActive(true);
    // Must come before UpdateLabel, which reads the level back and would otherwise still price the
    // turret as not owned.
    if (TurretUpgradeManager* upgrades = TurretUpgradeManager::instance()) upgrades->SetLevel(type, 0);
    UpdateLabel();
}

void TurretUpgradeButton::OnResourceChanged(ResourceController*) { UpdateLabel(); }

int TurretUpgradeButton::CurrentLevel() const {
    TurretUpgradeManager* upgrades = TurretUpgradeManager::instance();
    return upgrades ? upgrades->GetLevel(type) : TurretUpgradeManager::NOT_OWNED;
}

int TurretUpgradeButton::GetUpgradeCost(int level) const {
    const TurretConfiguration* config = turretDatabase ? turretDatabase->GetConfiguration(type) : nullptr;
    if (!config) return -1;
    if (level < 0) return config->unlockCost;
    // A level's entry holds the price of leaving it, so the last entry's price is not used. With 4
    // entries, levels 0 to 2 give a price and level 3 gives -1.
    if (level + 1 < static_cast<int>(config->upgradeLevels.size())) return config->upgradeLevels[static_cast<std::size_t>(level)].upgradeCost;
    return -1;
}

void TurretUpgradeButton::UpdateLabel() {
    const int cost = GetUpgradeCost(CurrentLevel());
    RichTextLabel* label = costText.Get();
    if (cost == -1) {
        if (button) button->SetInteractable(false);
        if (label) {
            label->SetAlpha(GREYED_ALPHA);
            label->SetText("MAX");
        }
        return;
    }
    const ResourceController* money = resource.Get();
    // Without a money controller nothing counts as affordable, and the button stays greyed.
    const bool affordable = money && money->GetResource() >= cost;
    if (button) button->SetInteractable(affordable);
    if (label) {
        label->SetAlpha(affordable ? 1.0f : GREYED_ALPHA);
        label->SetText(std::string(moneySpriteTag) + " " + FormatInt(cost));
    }
}

void TurretUpgradeButton::OnUpgradeTapped() {
    TurretUpgradeManager* upgrades = TurretUpgradeManager::instance();
    ResourceController* money = resource.Get();
    if (!upgrades || !money) return;
    const int level = upgrades->GetLevel(type);
    const int cost = GetUpgradeCost(level);
    // The cost is tested first, so a tap at the top level does not use up the guard; a tap that
    // then fails to pay does.
    if (cost == -1 || !tapGuard.Take()) return;
    // A free step is taken without a spend: a spend of nothing is refused.
    if (cost > 0 && !money->TrySpendResource(cost)) return;
    // Reached only when the step is paid or free, so a refused spend changes no level. From level
    // 1 at a cost of 300, the player pays 300 and gets level 2, and UpdateLabel then shows the
    // price at index 2, or MAX if that is the last entry.
    upgrades->SetLevel(type, level + 1);
    money->Commit();
    if (IPartPreview* shown = AsPartPreview(preview.Get())) shown->RebuildPreview(false);
    UpdateLabel();
    Analytics::LogEvent("turretUpgraded:" + std::string(PartTypeName(type)) + ":" + FormatInt(level + 1));
}

}  // namespace zemba
