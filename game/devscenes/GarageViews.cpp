/*
 * Puts the garage into the state a picture needs, then builds it. The screen size, the result
 * record and the preferences are written before BuildGarage runs, so that they are there when the
 * garage reads them. The try-on view alone needs something to happen afterwards, and gets a small
 * script for it.
 */
#include "game/devscenes/GarageViews.h"

#include <utility>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/storage/File.h"
#include "engine/storage/PersistentFolder.h"
#include "engine/storage/PreferenceStore.h"
#include "game/garage/CurrencyRewarder.h"
#include "game/garage/ShopCards.h"
#include "game/scenes/GarageScene.h"

namespace zemba {
namespace {

// Presses a card once the garage has settled, as a finger would.
class TryOnScript final : public Component {
public:
    float pressAt = 1.2f;
    void Update() override {
        if (pressed || Time::time() < pressAt) return;
        // Set before the search, so the press is attempted once even if no matching card is found.
        pressed = true;
        for (BaseShopCard<ChassisType>* card : GameObject::FindObjectsOfType<BaseShopCard<ChassisType>>())
            if (card->cosmeticType == ChassisType::ChassisC) card->OnPressPreview();
    }

private:
    bool pressed = false;
};

}  // namespace

void BuildGarageView(GarageView view) {
    Screen::SetSize(405, 720);  // 9:16, inside the default 1280 x 720 surface
    if (view == GarageView::Payout)
        File::WriteAllTextAtomic(PersistentFolder::Path() / "lastLevelResult.zemba", R"({"data":{"isSuccessful":true,"currencyGain":180}})");
    // The stamp lies 12 * 60 + 34 = 754 seconds ahead of the local clock, which is 12 minutes 34
    // seconds.
    if (view == GarageView::Bonus)
        Prefs::SetString(CurrencyRewarder::lastRewardedKey,
                         WallClock::Format(WallClock::LocalNowTicks() + (12 * 60 + 34) * WallClock::TICKS_PER_SECOND));
    if (view == GarageView::Upgrades) {
        Prefs::SetInt("n_Money_count", 1250);
        for (const auto& [key, level] : {std::pair{"n_Speedlevel", 3}, std::pair{"n_Durabilitylevel", 1}, std::pair{"n_Restorationlevel", 3},
                                         std::pair{"n_Handlinglevel", 2}})
            Prefs::SetInt(key, level);
    }
    // Upgrades shares the Battle panel; TryOn, Payout and Bonus fall through to the Vehicle panel.
    const MainCanvasType panel = view == GarageView::Battle || view == GarageView::Upgrades ? MainCanvasType::Battle
                                 : view == GarageView::Turret ? MainCanvasType::Turret
                                                              : MainCanvasType::Vehicle;
    BuildGarage(panel);
    if (view == GarageView::TryOn) GameObject::Create("TryOnScript")->AddComponent<TryOnScript>();
}

}  // namespace zemba
