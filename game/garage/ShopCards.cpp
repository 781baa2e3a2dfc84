/*
 * Links the cards of a row through CardPreviewEvent: each card subscribes to the cards found under
 * its parent, itself included, so a press marks one card and returns the other borders to owned or
 * locked. A purchase raises the same event, which is how a listening shop learns of it. The
 * template bodies live here and are instantiated at the end.
 */
#include "game/garage/ShopCards.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/garage/BuyableButton.h"
#include "game/garage/IPartPreview.h"
#include "game/monetization/Analytics.h"

namespace zemba {

namespace {

// The branch is chosen at compile time. The last one takes any other enumeration, so a new part
// kind needs a branch of its own.
template <class E>
E PartOf(const PartChoice& parts) {
    if constexpr (std::is_same_v<E, ChassisType>) return parts.chassis;
    else if constexpr (std::is_same_v<E, BumperType>) return parts.bumper;
    else if constexpr (std::is_same_v<E, TireType>) return parts.tire;
    else return parts.turret;
}

}  // namespace

template <class E>
void BaseShopCard<E>::Awake() {
    buyableButton = GetComponentInChildren<BuyableButton>(true);
    if (Button* button = previewButton.Get()) button->onClick.Add(this, &BaseShopCard::OnPressPreview);
    if (Transform* parent = transform().parent()) {
        std::vector<BaseShopCard<E>*> row;
        parent->gameObject().GetComponentsInChildren(row);
        for (BaseShopCard<E>* card : row) {
            siblingCards.push_back(card);
            card->CardPreviewEvent.Add(this, &BaseShopCard::OnSiblingPreviewed);
        }
    }
    if (BuyableButton* buy = buyableButton.Get()) buy->BoughtEvent.Add(this, &BaseShopCard::OnBought);
}

template <class E>
void BaseShopCard<E>::OnDestroy() {
    if (Button* button = previewButton.Get()) button->onClick.Remove(this, &BaseShopCard::OnPressPreview);
    for (const Ref<BaseShopCard<E>>& sibling : siblingCards)
        if (BaseShopCard<E>* card = sibling.Get()) card->CardPreviewEvent.Remove(this, &BaseShopCard::OnSiblingPreviewed);
    if (BuyableButton* buy = buyableButton.Get()) buy->BoughtEvent.Remove(this, &BaseShopCard::OnBought);
}

template <class E>
bool BaseShopCard<E>::IsBought() const {
    const BuyableButton* buy = buyableButton.Get();
    return !buy || buy->IsBought();
}

template <class E>
bool BaseShopCard<E>::IsEquipped() const {
    const IPartPreview* shown = AsPartPreview(preview.Get());
    return shown && PartOf<E>(shown->PreviewedParts()) == cosmeticType;
}

template <class E>
void BaseShopCard<E>::SetBorderSprite(const std::string& sprite) {
    Image* border = borderImage.Get();
    if (!border) return;
    border->SetSprite(sprite);
    border->SetEnabled(!sprite.empty());
}

// Locked wins over equipped: an unowned part shows lockedSprite even while the car carries it.
template <class E>
void BaseShopCard<E>::InitializeBorderSprites(bool isEquipped) {
    SetBorderSprite(!IsBought() ? lockedSprite : isEquipped ? equippedSprite : unlockedSprite);
}

template <class E>
void BaseShopCard<E>::OnPressPreview() {
    if (isPreviewed) return;
    isPreviewed = true;
    SetBorderSprite(equippedSprite);
    CardPreviewEvent.Invoke(this);
}

// A card hears its own event too; without the first test, a press would undo its own preview.
template <class E>
void BaseShopCard<E>::OnSiblingPreviewed(BaseShopCard<E>* sibling) {
    if (sibling == this) return;
    isPreviewed = false;
    SetBorderSprite(IsBought() ? unlockedSprite : lockedSprite);
}

// OnPressPreview returns early on a card already previewed, so in that case the event is raised
// directly.
template <class E>
void BaseShopCard<E>::OnBought(BuyableButton*, bool isRewarded) {
    // Either way the shop now sees an owned card previewed, and equips it.
    if (isPreviewed)
        CardPreviewEvent.Invoke(this);
    else
        OnPressPreview();
    LogBuyEvent(isRewarded);
}

template <class E>
void BaseShopCard<E>::LogBuyEvent(bool) const {
    Analytics::LogEvent("cosmeticBought:" + std::string(PartTypeInfo<E>::KIND) + ":" + std::string(PartTypeName(cosmeticType)));
}

// These match the extern template declarations in the header; a new kind needs a line in both
// places, or its methods will not link.
template class BaseShopCard<ChassisType>;
template class BaseShopCard<BumperType>;
template class BaseShopCard<TireType>;
template class BaseShopCard<TurretType>;

}  // namespace zemba
