// The shop's part cards, one per part: pressing a card shows its part on the preview car (the
// cosmetics shop equips it when it is owned), its border tells locked, owned or equipped (and the card
// being tried on), and an optional buy button on it sells the part; buying equips it. A card without a
// buy button counts as owned. Cards of one kind under one parent are a row: one of them at a time is
// the previewed card, and pressing that one again does nothing.
//
// BaseShopCard<E> is the card for one part enumeration; ChassisShopCard, BumperShopCard, TireShopCard
// and TurretShopCard are its four kinds. A purchase sends "cosmeticBought:{kind}:{part}"
// ("cosmeticBought:BumperType:BumperC"), the same whether it was paid or rewarded.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/vehicle/CarParts.h"

namespace zemba {

class BuyableButton;
class Button;
class Image;

template <class E>
class BaseShopCard : public Component {
public:
    using Part = E;

    Event<BaseShopCard<E>*> CardPreviewEvent;  // this card asks to be previewed

    // ---- authored ----
    E cosmeticType{};
    std::string unlockedSprite;  // border of an owned part that is not equipped
    std::string lockedSprite;    // border of a part not owned
    std::string equippedSprite;  // border of the equipped part, and of the card being tried on
    Ref<Image> borderImage;
    Ref<Button> previewButton;
    Ref<Component> preview;  // the car preview (an IPartPreview) IsEquipped compares with

    // ---- run time ----
    bool isPreviewed = false;  // the card last pressed in its row

    void InitializeBorderSprites(bool isEquipped);
    bool IsBought() const;
    // The preview car carries this card's part (false without a preview).
    bool IsEquipped() const;
    void OnPressPreview();
    // The row's previewed card is forgotten (the shop put the equipped parts back on the car).
    void ClearPreviewed() { isPreviewed = false; }

    void Awake() override;
    void OnDestroy() override;

private:
    void SetBorderSprite(const std::string& sprite);
    void OnSiblingPreviewed(BaseShopCard<E>* sibling);
    void OnBought(BuyableButton* button, bool isRewarded);
    void LogBuyEvent(bool isRewarded) const;

    Ref<BuyableButton> buyableButton;              // the first buy button among its descendants
    std::vector<Ref<BaseShopCard<E>>> siblingCards;  // the row, this card included
};

class ChassisShopCard final : public BaseShopCard<ChassisType> {};
class BumperShopCard final : public BaseShopCard<BumperType> {};
class TireShopCard final : public BaseShopCard<TireType> {};
class TurretShopCard final : public BaseShopCard<TurretType> {};

// The card kind of each part enumeration.
template <class E>
struct ShopCardOf;
template <>
struct ShopCardOf<ChassisType> { using type = ChassisShopCard; };
template <>
struct ShopCardOf<BumperType> { using type = BumperShopCard; };
template <>
struct ShopCardOf<TireType> { using type = TireShopCard; };
template <>
struct ShopCardOf<TurretType> { using type = TurretShopCard; };

extern template class BaseShopCard<ChassisType>;
extern template class BaseShopCard<BumperType>;
extern template class BaseShopCard<TireType>;
extern template class BaseShopCard<TurretType>;

}  // namespace zemba
