// The cosmetics shop: the part cards of the vehicle panel's three tabs and of the turret panel, the
// preview car they dress, and the equipped set kept in "cosmeticsData.zemba" as
// {"chassis":I,"bumper":I,"tire":I,"turret":I}. Pressing a card shows its part on the preview (with the
// rebuild effects); pressing an owned card also equips it and saves the set. Leaving a panel while an
// unowned part is being tried on puts the equipped set back on the preview, redraws every border and
// forgets the rows' previewed cards, so the card just tried on can be pressed again at once.
//
// A first run (no file) equips ChassisA, BumperA, TireA and MachineGun and writes that file at once. A
// damaged file is set aside by the saver as "cosmeticsData.zemba.corrupt" (never overwritten), and the
// shop starts from the first-run set. A field naming a part the shop does not sell (outside its
// enumeration, or an opponent's chassis) or one the player does not own is named in one warning and
// equips its kind's first part; the file keeps what it holds until the player equips something.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/storage/JsonRecord.h"
#include "game/framework/MonoSingleton.h"
#include "game/framework/SaveData.h"
#include "game/garage/IPartPreview.h"
#include "game/garage/ShopCards.h"

namespace zemba {

struct CosmeticsData : SaveData {
    static constexpr std::string_view saveName = "cosmeticsData";
    ChassisType chassis = ChassisType::ChassisA;
    BumperType bumper = BumperType::BumperA;
    TireType tire = TireType::TireA;
    TurretType turret = TurretType::MachineGun;
    bool operator==(const CosmeticsData&) const = default;
};
ZEMBA_RECORD(CosmeticsData, chassis, bumper, tire, turret)

class ShopCosmeticsManager : public MonoSingleton<ShopCosmeticsManager> {
public:
    static constexpr std::string_view cosmeticsDataKey = CosmeticsData::saveName;

    // Authored: the car preview (an IPartPreview) the cards dress.
    Ref<Component> preview;

    // ---- run time ----
    CosmeticsData lastValidCosmeticsData;  // the equipped set
    // The active cards among the manager's descendants, in hierarchy order.
    std::vector<Ref<BaseShopCard<ChassisType>>> chassisCards;
    std::vector<Ref<BaseShopCard<BumperType>>> bumperCards;
    std::vector<Ref<BaseShopCard<TireType>>> tireCards;
    std::vector<Ref<BaseShopCard<TurretType>>> turretCards;

    static PartChoice ToParts(const CosmeticsData& data) { return {data.chassis, data.bumper, data.tire, data.turret}; }
    PartChoice Equipped() const { return ToParts(lastValidCosmeticsData); }

    // The garage switched its main panel (any panel, repeats included): the switcher's CanvasSwitchedEvent.
    void OnMainPanelSwitched(int panel);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    template <class F>
    void ForEachRow(F&& visit);
    template <class E>
    void OnCardPreviewed(BaseShopCard<E>* card);
    template <class E>
    void CheckOwned(E& field, const std::vector<Ref<BaseShopCard<E>>>& cards, std::string_view name);
    void RedrawBorders(bool clearPreviewed);
    void Save() const;
};

}  // namespace zemba
