// Builders for the garage's economy pieces, for the garage scene to call: the part cards with their
// buy, rewarded and turret upgrade buttons and labels, the rows of five cards for a shop tab or the
// turret panel, the cosmetics shop and turret upgrade managers, the battle panel with the next level's
// name and the battle button, the Money counter's place, and the payout popup with the start-up that
// credits it. Each piece comes wired; what they dress and read is the car preview, passed in as the
// component that implements IPartPreview.
//
// Layout: the menu's portrait reference (game/menu/MenuBuilder.h): 1080 x 1920 canvas units on a
// 360 x 640 dp phone, 3 units a dp, every tap target at least 48 dp (144 units) both ways, labels at
// least 14 dp (42 units). A row of five cards fits a shop tab's page (984 x 834 units) and the turret
// panel's content (984 x 1032): three above, two below, anchored at the top.
//
// Build inside a CreationBatch (a scene builder runs in one) and build the shop manager after the
// cards, on an object that holds them all (the garage canvas): the manager collects the cards below it
// in its creation step.
#pragma once

#include <array>
#include <string>

#include <glm/vec3.hpp>

#include "engine/ui/RectTransform.h"
#include "game/framework/UiBuilder.h"
#include "game/garage/GarageUiStyle.h"
#include "game/garage/ShopCards.h"

namespace zemba {

class BattleSelectorManager;
class BuyableButton;
class CurrencyGainPopup;
class GameObject;
class Image;
class MainMenuInitializer;
class ResourceManager;
class RewardedBuyButton;
class RichTextLabel;
class ShopCosmeticsManager;
class TurretUpgradeButton;
class TurretUpgradeManager;
class UpgradeManager;
struct GarageEconomy;
struct ShopCatalogue;

struct GarageLayout {
    static constexpr float UNITS_PER_DP = 3.0f;
    static constexpr float MIN_TAP = 48.0f * UNITS_PER_DP;
    static constexpr float MIN_LABEL = garage_ui::MIN_LABEL;
    static constexpr float CARD_WIDTH = 320.0f, CARD_HEIGHT = 405.0f, CARD_GAP = 12.0f;
    static constexpr float CARD_PADDING = 8.0f;
    static constexpr float PICTURE = 156.0f;     // the part's picture, square
    static constexpr float NAME_HEIGHT = 88.0f;  // the part's name, up to two lines
    // The three border sprites of every card (drawn by tools/card_art into the sprite atlas).
    static constexpr const char* LOCKED_BORDER = "card_locked";
    static constexpr const char* UNLOCKED_BORDER = "card_unlocked";
    static constexpr const char* EQUIPPED_BORDER = "card_equipped";
    // The picture of a part: "part_" + its enumerator's name ("part_ChassisB").
    static std::string PictureSprite(std::string_view partName) { return "part_" + std::string(partName); }
};

// One card and what is on it.
template <class E>
struct ShopCardPieces {
    BaseShopCard<E>* card = nullptr;
    BuyableButton* buy = nullptr;
    RewardedBuyButton* rewarded = nullptr;     // when the catalogue offers one
    TurretUpgradeButton* upgrade = nullptr;    // turret cards only
    Image* picture = nullptr;
    RichTextLabel* name = nullptr;
};

struct BattlePanel {
    BattleSelectorManager* selector = nullptr;
    RichTextLabel* label = nullptr;
    GameObject* button = nullptr;
};

class GarageBuilder {
public:
    // A card of `part` in `layout` under `parent`: the border, the picture, the part's display name
    // and its buy button (with the rewarded one if the catalogue says so). A turret card's buy button
    // hides once bought and its upgrade button takes the place.
    template <class E>
    static ShopCardPieces<E> BuildCard(Transform& parent, const RectLayout& layout, E part, Component* preview,
                                       const ShopCatalogue& catalogue, const GarageEconomy& economy);
    // The five cards of a kind (E's shop parts in order) laid out in `page`.
    template <class E>
    static std::array<ShopCardPieces<E>, 5> BuildCardRow(RectTransform& page, Component* preview, const ShopCatalogue& catalogue,
                                                         const GarageEconomy& economy);
    // Where the card of the i-th part of a row of five stands in its page (anchored at the top).
    static RectLayout CardSlot(int index);

    // The shop on `holder`, which must hold every card (build it after them).
    static ShopCosmeticsManager* BuildShop(GameObject& holder, Component* preview);
    static TurretUpgradeManager* BuildTurretUpgrades(Transform* parent = nullptr);

    // The battle panel's content: the next level's name above the battle button.
    static BattlePanel BuildBattlePanel(RectTransform& panelContent, Component* preview);
    // The four stat upgrade rows (the kind's name, its pips, the paid and the free upgrade) between the
    // battle panel's label and its button, and the registry that finds their buttons.
    static UpgradeManager* BuildStatUpgrades(RectTransform& panelContent, const GarageEconomy& economy);
    static constexpr float STAT_ROWS_TOP = 176.0f, STAT_ROW_GAP = 22.0f, STAT_ROW_WIDTH = 984.0f;
    // The Money counter at the top left of `canvas`, under its ResourceManager.
    static ResourceManager* BuildCurrencyCounter(Transform& canvas, int startingCount);
    // The payout popup over the whole canvas (hidden) and the start-up that credits the last battle
    // through it; the coins start at `explosionPoint` in the world (the turntable).
    static MainMenuInitializer* BuildPayoutPopup(Transform& canvas, glm::vec3 explosionPoint);
};

}  // namespace zemba
