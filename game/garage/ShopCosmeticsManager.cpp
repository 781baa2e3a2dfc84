/*
 * Loads the equipped parts, corrects them, and keeps the cards' borders and the preview car in
 * step with them. Awake reads the set, replaces parts that are not sold and collects the cards;
 * Start needs those cards to replace parts that are not owned, draw the borders and listen for
 * presses. After that, presses arrive in OnCardPreviewed and panel changes in OnMainPanelSwitched.
 * Two sets are in play: the one on the preview, which may hold unowned parts, and
 * lastValidCosmeticsData, the one that is saved.
 */
#include "game/garage/ShopCosmeticsManager.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/text/Format.h"
#include "game/framework/SaveUtility.h"

namespace zemba {

namespace {

std::string FileName() { return std::string(ShopCosmeticsManager::cosmeticsDataKey) + std::string(SaveUtility::saveFileExtension); }

template <class E>
E& FieldOf(CosmeticsData& data) {
    // An E other than the four part kinds does not compile, because the last branch cannot bind to
    // it.
    if constexpr (std::is_same_v<E, ChassisType>) return data.chassis;
    else if constexpr (std::is_same_v<E, BumperType>) return data.bumper;
    else if constexpr (std::is_same_v<E, TireType>) return data.tire;
    else return data.turret;
}

template <class E>
E& FieldOf(PartChoice& parts) {
    if constexpr (std::is_same_v<E, ChassisType>) return parts.chassis;
    else if constexpr (std::is_same_v<E, BumperType>) return parts.bumper;
    else if constexpr (std::is_same_v<E, TireType>) return parts.tire;
    else return parts.turret;
}

template <class E>
bool SoldInTheShop(E part) {
    if constexpr (std::is_same_v<E, ChassisType>) return IsPlayerChassis(part);
    else return IsPartType(part);
}

// A part the shop does not sell equips its kind's first part.
template <class E>
void CheckSold(E& field, std::string_view name) {
    if (SoldInTheShop(field)) return;
    Debug::LogWarning(FileName() + ": " + std::string(name) + " is " + FormatInt(static_cast<int>(field)) + ", not a " +
                      std::string(PartTypeInfo<E>::KIND) + " the shop sells; equipping " + std::string(PartTypeInfo<E>::NAMES[0]) + ".");
    field = E{};
}

}  // namespace

// The four rows have different element types, so visit must be a generic callable.
template <class F>
void ShopCosmeticsManager::ForEachRow(F&& visit) {
    visit(chassisCards);
    visit(bumperCards);
    visit(tireCards);
    visit(turretCards);
}

void ShopCosmeticsManager::Awake() {
    MonoSingleton::Awake();
    if (IsStray()) return;
    if (std::optional<CosmeticsData> loaded = SaveUtility::LoadFromDisk<CosmeticsData>(cosmeticsDataKey)) {
        lastValidCosmeticsData = *loaded;
    } else {
        lastValidCosmeticsData = CosmeticsData{};
        Save();
    }
    CheckSold(lastValidCosmeticsData.chassis, "chassis");
    CheckSold(lastValidCosmeticsData.bumper, "bumper");
    CheckSold(lastValidCosmeticsData.tire, "tire");
    CheckSold(lastValidCosmeticsData.turret, "turret");
    ForEachRow([this](auto& cards) {
        using Card = std::remove_pointer_t<decltype(cards.front().Get())>;
        std::vector<Card*> found;
        gameObject().GetComponentsInChildren(found);
        for (Card* card : found) cards.push_back(card);
    });
}

template <class E>
void ShopCosmeticsManager::CheckOwned(E& field, const std::vector<Ref<BaseShopCard<E>>>& cards, std::string_view name) {
    for (const Ref<BaseShopCard<E>>& ref : cards) {
        const BaseShopCard<E>* card = ref.Get();
        // A part with no card in the row finds no match and stays equipped; only a card that says
        // it is not bought takes it off.
        if (!card || card->cosmeticType != field || card->IsBought()) continue;
        Debug::LogWarning(FileName() + ": " + std::string(name) + " is " + std::string(PartTypeName(field)) +
                          ", which the player does not own; equipping " + std::string(PartTypeInfo<E>::NAMES[0]) + ".");
        field = E{};
        // The field now names another part, so going on would compare the remaining cards with the
        // replacement.
        return;
    }
}

void ShopCosmeticsManager::Start() {
    CheckOwned(lastValidCosmeticsData.chassis, chassisCards, "chassis");
    CheckOwned(lastValidCosmeticsData.bumper, bumperCards, "bumper");
    CheckOwned(lastValidCosmeticsData.tire, tireCards, "tire");
    CheckOwned(lastValidCosmeticsData.turret, turretCards, "turret");
    // Comes after the ownership checks, so that the border marks the replacement and not the
    // refused part.
    RedrawBorders(false);
    ForEachRow([this](auto& cards) {
        for (auto& ref : cards)
            if (auto* card = ref.Get()) card->CardPreviewEvent.Add(this, &ShopCosmeticsManager::OnCardPreviewed);
    });
    if (IPartPreview* shown = AsPartPreview(preview.Get())) {
        shown->SetPreviewedParts(Equipped());
        shown->RebuildPreview(true);
    }
}

void ShopCosmeticsManager::OnDestroy() {
    ForEachRow([this](auto& cards) {
        for (auto& ref : cards)
            if (auto* card = ref.Get()) card->CardPreviewEvent.Remove(this, &ShopCosmeticsManager::OnCardPreviewed);
    });
}

template <class E>
void ShopCosmeticsManager::OnCardPreviewed(BaseShopCard<E>* card) {
    IPartPreview* shown = AsPartPreview(preview.Get());
    if (shown) {
        PartChoice parts = shown->PreviewedParts();
        // Changes one kind in a copy of the shown set, so parts tried on from other rows stay on
        // the car.
        FieldOf<E>(parts) = card->cosmeticType;
        shown->SetPreviewedParts(parts);
        shown->RebuildPreview(false);
    }
    // An unowned part ends here, shown but not equipped. With an unowned chassis on the preview,
    // pressing an owned bumper saves that bumper beside the chassis equipped before.
    if (!card->IsBought()) return;
    FieldOf<E>(lastValidCosmeticsData) = card->cosmeticType;
    Save();
}

void ShopCosmeticsManager::OnMainPanelSwitched(int) {
    IPartPreview* shown = AsPartPreview(preview.Get());
    // Equal sets mean that no unequipped part is being tried on, so a repeated event causes no
    // rebuild.
    if (!shown || shown->PreviewedParts() == Equipped()) return;
    shown->SetPreviewedParts(Equipped());
    shown->RebuildPreview(false);
    RedrawBorders(true);
}

void ShopCosmeticsManager::RedrawBorders(bool clearPreviewed) {
    ForEachRow([this, clearPreviewed](auto& cards) {
        for (auto& ref : cards) {
            auto* card = ref.Get();
            if (!card) continue;
            using E = typename std::decay_t<decltype(*card)>::Part;
            if (clearPreviewed) card->ClearPreviewed();
            card->InitializeBorderSprites(card->cosmeticType == FieldOf<E>(lastValidCosmeticsData));
        }
    });
}

void ShopCosmeticsManager::Save() const { SaveUtility::SaveToDisk(lastValidCosmeticsData, cosmeticsDataKey); }

}  // namespace zemba
