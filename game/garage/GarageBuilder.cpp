/*
 * Assembles the garage's screen pieces in code: shop cards, the battle panel, the stat upgrade
 * rows, the currency counter and the payout popup. Each builder creates its objects under a parent
 * the caller supplies, wires the components to one another and returns the pieces the caller
 * needs. The card builders are templates over the part enum, so one body serves chassis, bumpers,
 * tires and turrets and branches at compile time where turrets differ. Prices and card settings
 * come from the economy and catalogue passed in, and the preview is handed on to the components
 * that use it.
 */
#include "game/garage/GarageBuilder.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "game/garage/BattleSelectorManager.h"
#include "game/garage/BuyableButton.h"
#include "game/garage/CurrencyGainPopup.h"
#include "game/garage/GarageEconomy.h"
#include "game/garage/GarageUiStyle.h"
#include "game/garage/MainMenuInitializer.h"
#include "game/garage/ResourceManager.h"
#include "game/garage/RewardedBuyButton.h"
#include "game/garage/ShopCatalogue.h"
#include "game/garage/ShopCosmeticsManager.h"
#include "game/garage/TurretUpgradeButton.h"
#include "game/garage/UpgradeProgressIndicator.h"
#include "game/garage/UpgradeManager.h"
#include "game/garage/UpgradeButton.h"
#include "game/garage/TurretUpgradeManager.h"
#include "game/garage/VehiclePartStatisticsDatabaseSO.h"
#include "game/turret/TurretConfiguration.h"

namespace zemba {

namespace {

using L = GarageLayout;

// The enum type picks the table at compile time; a type other than chassis, bumper or tire falls
// to the turret configurations. A missing entry and an entry with an empty name both end in the
// part's type name, so a card is not left blank for want of data.
template <class E>
std::string DisplayName(E part) {
    std::string name;
    const VehiclePartStatisticsDatabaseSO& stats = VehiclePartStatisticsDatabaseSO::Shared();
    if constexpr (std::is_same_v<E, ChassisType>) {
        if (const auto* s = stats.GetChassisStatistics(part)) name = s->name;
    } else if constexpr (std::is_same_v<E, BumperType>) {
        if (const auto* s = stats.GetBumperStatistics(part)) name = s->name;
    } else if constexpr (std::is_same_v<E, TireType>) {
        if (const auto* s = stats.GetTireStatistics(part)) name = s->name;
    } else {
        if (const auto* c = TurretConfigurationDatabaseSO::Shared().GetConfiguration(part)) name = c->name;
    }
    return name.empty() ? std::string(PartTypeName(part)) : name;
}

// The shop's parts of a kind, in order: the five a player can own.
template <class E>
std::array<E, 5> ShopParts() {
    // The cast relies on the shop's five parts holding the values 0 to 4 in each enum. Reordering
    // an enum changes which parts are sold and in what order.
    std::array<E, 5> parts{};
    for (int i = 0; i < 5; ++i) parts[static_cast<std::size_t>(i)] = static_cast<E>(i);
    return parts;
}

}  // namespace

// Places five cards as a row of three above a centred row of two, measured from the top centre of
// the page to the card's centre. Index 0 gives column 0 of 3, so x is minus one step; index 4
// gives row 1, column 1 of 2, so x is plus half a step. y is negative because it runs down from
// the top edge. An index above 4 would fall outside the centred second row.
RectLayout GarageBuilder::CardSlot(int index) {
    const int row = index / 3, col = index % 3;
    const int inRow = row == 0 ? 3 : 2;
    const float step = L::CARD_WIDTH + L::CARD_GAP;
    const float x = (static_cast<float>(col) - static_cast<float>(inRow - 1) * 0.5f) * step;
    const float y = -(static_cast<float>(row) * (L::CARD_HEIGHT + L::CARD_GAP) + L::CARD_HEIGHT * 0.5f);
    return {{0.5f, 1.0f}, {0.5f, 1.0f}, {L::CARD_WIDTH, L::CARD_HEIGHT}, {x, y}};
}

// Builds one card from the face up. The whole face is a button that becomes the card's preview
// button, while the buy, rewarded and upgrade buttons sit along its bottom edge as separate
// children. The pictures and the name ignore raycasts so that taps on them still reach the face.
template <class E>
ShopCardPieces<E> GarageBuilder::BuildCard(Transform& parent, const RectLayout& layout, E part, Component* preview,
                                          const ShopCatalogue& catalogue, const GarageEconomy& economy) {
    CreationBatch batch;
    constexpr bool isTurret = std::is_same_v<E, TurretType>;
    const std::string partName(PartTypeName(part));
    ShopCardPieces<E> pieces;
    Image* face = UiBuilder::Panel("Card " + partName, parent, layout, garage_ui::CARD, "panel");
    GameObject& root = face->gameObject();
    Button* press = root.AddComponent<Button>();
    Image* border = UiBuilder::Panel("Border", face->transform(), RectLayout::Stretch(), glm::vec4(1.0f), L::LOCKED_BORDER);
    border->SetRaycastTarget(false);
    // The width left between the side paddings; the name and the bottom buttons are fitted to it.
    const float inner = layout.sizeDelta.x - 2.0f * L::CARD_PADDING;
    pieces.picture = UiBuilder::Panel("Picture", face->transform(),
                                      {{0.5f, 1.0f}, {0.5f, 1.0f}, {L::PICTURE, L::PICTURE}, {0.0f, -L::CARD_PADDING - L::PICTURE * 0.5f}},
                                      glm::vec4(1.0f), L::PictureSprite(partName));
    pieces.picture->SetRaycastTarget(false);
    // Two lines' room: a long name ("Rocket Launcher") wraps rather than shrinking below the smallest size.
    pieces.name = UiBuilder::Label("Name", face->transform(),
                                   {{0.5f, 1.0f}, {0.5f, 1.0f}, {inner, L::NAME_HEIGHT}, {0.0f, -L::CARD_PADDING - L::PICTURE - 2.0f - L::NAME_HEIGHT * 0.5f}},
                                   DisplayName(part), L::MIN_LABEL, garage_ui::TEXT);
    pieces.name->SetRaycastTarget(false);

    const ShopCardSettings settings = catalogue.Card(part);
    const float buttonY = L::CARD_PADDING + L::MIN_TAP * 0.5f;
    // The rewarded button takes room only if the catalogue offers it and the part is not owned
    // from the start. A zero width also means, further down, that it is not built.
    const float rewardedWidth = settings.rewarded && !settings.startBought ? L::MIN_TAP : 0.0f;
    // The 16 is the gap between the two buttons. With an inner width of 300 and a tap size of 100,
    // the buy button is 184 wide.
    const float buyWidth = rewardedWidth > 0.0f ? inner - rewardedWidth - 16.0f : inner;
    if (rewardedWidth > 0.0f)
        pieces.rewarded = RewardedBuyButton::Build(face->transform(),
                                                   {{0.5f, 0.0f}, {0.5f, 0.0f}, {rewardedWidth, L::MIN_TAP}, {inner * 0.5f - rewardedWidth * 0.5f, buttonY}}, "");
    // Aligns the buy button with the left padding, opposite the rewarded one. In the same example
    // its centre is at 92 - 150 = -58, so it spans -150 to 34, and the rewarded button spans 50 to
    // 150. Without a rewarded button the offset is zero and it fills the width.
    const RectLayout buyLayout{{0.5f, 0.0f}, {0.5f, 0.0f}, {buyWidth, L::MIN_TAP}, {buyWidth * 0.5f - inner * 0.5f, buttonY}};
    // A turret's buy button is set to hide once bought because the upgrade button built below
    // occupies the same strip of the card.
    BuyableButton::Settings buySettings{.identifier = settings.identifier, .cost = 0, .startBought = settings.startBought,
                                        .hideAfterBought = isTurret};
    // Turrets keep the cost of 0 set above; the economy is asked for a part price only for the
    // other three kinds.
    if constexpr (!isTurret) buySettings.cost = economy.PartPrice(part);
    // Built after the rewarded button, which it receives as an argument.
    pieces.buy = BuyableButton::Build(face->transform(), buyLayout, buySettings, pieces.rewarded);
    if constexpr (isTurret)
        pieces.upgrade = TurretUpgradeButton::Build(face->transform(), {{0.5f, 0.0f}, {0.5f, 0.0f}, {inner, L::MIN_TAP}, {0.0f, buttonY}}, preview);

    // ShopCardOf maps the part enum to its card component, so a new kind of part needs a mapping
    // there as well as an instantiation at the end.
    auto* card = root.AddComponent<typename ShopCardOf<E>::type>();
    card->cosmeticType = part;
    card->lockedSprite = L::LOCKED_BORDER;
    card->unlockedSprite = L::UNLOCKED_BORDER;
    card->equippedSprite = L::EQUIPPED_BORDER;
    card->borderImage = border;
    card->previewButton = press;
    card->preview = preview;
    pieces.card = card;
    return pieces;
}

template <class E>
std::array<ShopCardPieces<E>, 5> GarageBuilder::BuildCardRow(RectTransform& page, Component* preview, const ShopCatalogue& catalogue,
                                                            const GarageEconomy& economy) {
    CreationBatch batch;
    std::array<ShopCardPieces<E>, 5> row;
    const std::array<E, 5> parts = ShopParts<E>();
    // Slot and part share the index, so the order of ShopParts is the order on the page, left to
    // right and then down.
    for (int i = 0; i < 5; ++i)
        row[static_cast<std::size_t>(i)] = BuildCard(page.transform(), CardSlot(i), parts[static_cast<std::size_t>(i)], preview, catalogue, economy);
    return row;
}

// The shop component joins an object the caller already owns; no object is created for it.
ShopCosmeticsManager* GarageBuilder::BuildShop(GameObject& holder, Component* preview) {
    ShopCosmeticsManager* shop = holder.AddComponent<ShopCosmeticsManager>();
    shop->preview = preview;
    return shop;
}

TurretUpgradeManager* GarageBuilder::BuildTurretUpgrades(Transform* parent) {
    return GameObject::Create("TurretUpgradeManager", parent)->AddComponent<TurretUpgradeManager>();
}

// Lays out the battle label and button and connects them to the selector on the panel's root. The
// label starts empty, and the selector holds it as its nextBattleLabel.
BattlePanel GarageBuilder::BuildBattlePanel(RectTransform& panelContent, Component* preview) {
    CreationBatch batch;
    BattlePanel panel;
    GameObject* root = UiBuilder::Rect("BattlePanel", panelContent.transform(), RectLayout::Stretch());
    panel.label = UiBuilder::Label("NextBattleLabel", root->transform(), {{0.5f, 1.0f}, {0.5f, 1.0f}, {940.0f, 150.0f}, {0.0f, -85.0f}}, "",
                                   60.0f, garage_ui::TEXT);
    panel.label->SetRaycastTarget(false);
    Image* face = UiBuilder::Panel("BattleButton", root->transform(), {{0.5f, 0.0f}, {0.5f, 0.0f}, {640.0f, 180.0f}, {0.0f, 100.0f}},
                                   garage_ui::BUTTON, "panel");
    Button* button = face->gameObject().AddComponent<Button>();
    UiBuilder::Label("Label", face->transform(), RectLayout::Stretch(), "BATTLE", 88.0f, garage_ui::TEXT)->SetRaycastTarget(false);
    // The caller gets the button's whole object, whereas the selector below gets its Button
    // component.
    panel.button = &face->gameObject();
    panel.selector = root->AddComponent<BattleSelectorManager>();
    panel.selector->nextBattleLabel = panel.label;
    panel.selector->battleButton = button;
    panel.selector->preview = preview;
    return panel;
}

// Builds one row per upgrade type, each with a band, a name, a progress indicator and a buy
// button. The types are cast from 0 up to UPGRADE_TYPE_COUNT, so their values must be contiguous
// and start at zero.
UpgradeManager* GarageBuilder::BuildStatUpgrades(RectTransform& panelContent, const GarageEconomy& economy) {
    CreationBatch batch;
    using L = GarageLayout;
    GameObject* root = UiBuilder::Rect("StatUpgrades", panelContent.transform(), RectLayout::Stretch());
    for (int i = 0; i < UPGRADE_TYPE_COUNT; ++i) {
        const auto type = static_cast<UpgradeType>(i);
        // The distance from the root's top to the row's top. The layout then subtracts half a row,
        // as it places the row's centre, and negates both because y points up.
        const float top = STAT_ROWS_TOP + static_cast<float>(i) * (L::MIN_TAP + STAT_ROW_GAP);
        GameObject* row = UiBuilder::Rect(std::string(UpgradeTypeName(type)) + "Row", root->transform(),
                                          {{0.5f, 1.0f}, {0.5f, 1.0f}, {STAT_ROW_WIDTH, L::MIN_TAP}, {0.0f, -top - L::MIN_TAP * 0.5f}});
        Image* band = UiBuilder::Panel("Band", row->transform(), RectLayout::Stretch(), garage_ui::CARD, "panel");
        band->SetRaycastTarget(false);
        RichTextLabel* name = UiBuilder::Label("Name", row->transform(), {{0.0f, 0.5f}, {0.0f, 0.5f}, {276.0f, L::MIN_TAP}, {160.0f, 0.0f}},
                                               std::string(UpgradeTypeName(type)), 42.0f, garage_ui::TEXT);
        name->alignment = TextAnchor::MiddleLeft;
        name->SetRaycastTarget(false);
        // One cost list feeds both widgets: its length sets the indicator's count and its entries
        // go to the button, so three costs give a count of three and the two cannot disagree.
        const std::vector<int>& costs = economy.UpgradeCosts(type);
        UpgradeProgressIndicator::Build(row->transform(), {{0.0f, 0.5f}, {0.0f, 0.5f}, {250.0f, 40.0f}, {435.0f, 0.0f}}, type,
                                        static_cast<int>(costs.size()));
        UpgradeButton::Build(row->transform(), {{1.0f, 0.5f}, {1.0f, 0.5f}, {400.0f, L::MIN_TAP}, {-206.0f, 0.0f}}, type, costs);
    }
    // The manager sits on the root above all the rows and is added once they exist.
    return root->AddComponent<UpgradeManager>();
}

// The layout is anchored to the canvas's top left corner, so the counter keeps its distance from
// that corner on any screen size.
ResourceManager* GarageBuilder::BuildCurrencyCounter(Transform& canvas, int startingCount) {
    return ResourceManager::Build(canvas, {{0.0f, 1.0f}, {0.0f, 1.0f}, {390.0f, 120.0f}, {390.0f, -90.0f}}, startingCount);
}

// The initializer is placed on the popup's own object, so the caller can reach the popup through
// the returned component.
MainMenuInitializer* GarageBuilder::BuildPayoutPopup(Transform& canvas, glm::vec3 explosionPoint) {
    CreationBatch batch;
    CurrencyGainPopup* popup = CurrencyGainPopup::Build(canvas, explosionPoint);
    return popup->gameObject().AddComponent<MainMenuInitializer>();
}

// The template bodies live in this source file, so other sources can link only against the
// instantiations listed here. Each use of the macro emits BuildCard and BuildCardRow for one enum;
// using them elsewhere with an unlisted type fails at link time.
#define ZEMBA_GARAGE_CARD(E)                                                                                                  \
    template ShopCardPieces<E> GarageBuilder::BuildCard(Transform&, const RectLayout&, E, Component*, const ShopCatalogue&,    \
                                                        const GarageEconomy&);                                               \
    template std::array<ShopCardPieces<E>, 5> GarageBuilder::BuildCardRow(RectTransform&, Component*, const ShopCatalogue&, \
                                                                          const GarageEconomy&);
ZEMBA_GARAGE_CARD(ChassisType)
ZEMBA_GARAGE_CARD(BumperType)
ZEMBA_GARAGE_CARD(TireType)
ZEMBA_GARAGE_CARD(TurretType)
#undef ZEMBA_GARAGE_CARD

}  // namespace zemba
