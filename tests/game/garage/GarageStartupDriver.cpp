// A garage start-up with a scripted player, for the kill test (PayoutKillTest.cpp): it builds the
// garage's economy (the Money counter, the payout popup and the start-up that credits it, the battle
// selection, the shop's cards and turret levels) over the save files and preferences in DATA_DIR,
// takes the payout as soon as the popup shows, and stops once the battle can be chosen, printing
// "ready". The test kills it at random moments with SIGKILL.
//   zemba_garage_startup_driver DATA_DIR [--lockstep]
// With --lockstep, after each frame it writes one byte saying where the payout stands ('0' not
// credited yet, '1' credited and its mark still set, '2' settled) and waits for a byte on standard
// input before the next frame, so the test can kill it at an exact frame boundary.
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/services/PlatformServices.h"
#include "engine/storage/PersistentFolder.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/UiEventSystem.h"
#include "game/garage/BattleSelectorManager.h"
#include "game/garage/CurrencyGainPopup.h"
#include "game/garage/GarageBuilder.h"
#include "game/garage/GarageEconomy.h"
#include "game/garage/IPartPreview.h"
#include "game/garage/MainMenuInitializer.h"
#include "game/garage/ShopCatalogue.h"

namespace {

using namespace zemba;

class StandInPreview : public Component, public IPartPreview {
public:
    PartChoice PreviewedParts() const override { return parts; }
    void SetPreviewedParts(const PartChoice& shown) override { parts = shown; }
    void RebuildPreview(bool) override {}
    PartChoice parts;
};

void BuildGarage() {
    CreationBatch batch;
    GameObject::Create("EventSystem")->AddComponent<UiEventSystem>();
    GameObject* canvas = UiBuilder::ScreenCanvas("GarageCanvas", 0);
    StandInPreview* preview = GameObject::Create("CarPreview")->AddComponent<StandInPreview>();
    GarageBuilder::BuildCurrencyCounter(canvas->transform(), GarageEconomy::Shared().startingCount);
    GarageBuilder::BuildTurretUpgrades();
    auto page = [&](const char* name) -> RectTransform& {
        return RectTransform::Require(*UiBuilder::Rect(name, canvas->transform(), RectLayout::Stretch()));
    };
    GarageBuilder::BuildBattlePanel(page("BattlePanel"), preview);
    const ShopCatalogue& catalogue = ShopCatalogue::Shared();
    const GarageEconomy& economy = GarageEconomy::Shared();
    GarageBuilder::BuildCardRow<ChassisType>(page("Chassis"), preview, catalogue, economy);
    GarageBuilder::BuildCardRow<BumperType>(page("Bumpers"), preview, catalogue, economy);
    GarageBuilder::BuildCardRow<TireType>(page("Tires"), preview, catalogue, economy);
    GarageBuilder::BuildCardRow<TurretType>(page("Turrets"), preview, catalogue, economy);
    GarageBuilder::BuildShop(*canvas, preview);
    GarageBuilder::BuildPayoutPopup(canvas->transform(), {0, 0, 0});
}

}  // namespace

int main(int argc, char** argv) {
    const bool lockstep = argc == 3 && std::strcmp(argv[2], "--lockstep") == 0;
    if (argc != 2 && !lockstep) {
        std::fprintf(stderr, "usage: zemba_garage_startup_driver DATA_DIR [--lockstep]\n");
        return 2;
    }
    PersistentFolder::SetDataDir(argv[1]);
    PreferenceStore::UseFolder(argv[1]);
    int status = 1;
    {
        World world;
        PlatformServices::Install(world, argv[1]);
        Screen::SetSize(1080, 1920);
        BuildGarage();
        for (int frame = 0; frame < 2000; ++frame) {
            world.Frame(1.0 / 60.0);
            if (lockstep) {
                const MainMenuInitializer* startUp = MainMenuInitializer::instance();
                const bool marked = Prefs::HasKey(MainMenuInitializer::creditedResultKey);
                const char state = marked ? '1' : startUp && startUp->IsWaitingForPayout() ? '0' : '2';
                char go = 0;
                if (write(STDOUT_FILENO, &state, 1) != 1 || read(STDIN_FILENO, &go, 1) != 1) return 3;
            }
            CurrencyGainPopup* popup = CurrencyGainPopup::instance();
            if (popup && popup->IsShowing()) popup->OnDoneTapped();
            const BattleSelectorManager* selector = BattleSelectorManager::instance();
            if (selector && selector->IsInitialized()) {
                if (!lockstep) std::printf("ready\n");
                status = 0;
                break;
            }
        }
    }
    PreferenceStore::CloseShared();
    return status;
}
