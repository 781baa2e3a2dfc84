// The garage as the game builds it: the preview car rebuilt as parts are tried on and reverted without
// leaving anything behind, every button of every panel reachable by a tap and at least 48 dp, the last
// battle's payout credited through its popup, and the battle button loading the arena of the level on
// offer; the run report's entry of each visit says what came in and what was left.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Canvas.h"
#include "game/car/CarInitializer.h"
#include "game/garage/BattleSelectorManager.h"
#include "game/garage/CarPreviewManager.h"
#include "game/garage/CurrencyGainPopup.h"
#include "game/garage/GarageReport.h"
#include "game/garage/ShopCards.h"
#include "game/menu/BottomBarButton.h"
#include "game/menu/SettingsPopup.h"
#include "game/menu/SwitchButton.h"
#include "game/scenes/GarageScene.h"
#include "tests/engine/storage/TempFolder.h"
#include "tests/game/garage/EconomyFixture.h"

namespace zemba {
namespace {

// Builds the whole garage on the economy fixture, works it by taps and simulated seconds, and
// reads the results from the scene, the money, the files and the run report. Build fills in
// garage, so it comes before any use of it. Whatever the garage should find on its start, such as
// a result file or an emptied report, is prepared ahead of that call. Most actions are followed by
// a wait, because panels and popups need time to settle before they can be checked.
class GarageSceneTest : public test::EconomyFixture {
protected:
    void Build(MainCanvasType starting = MainCanvasType::Vehicle) {
        garage = BuildGarage(starting);
        Seconds(2.0);  // the starting panel in, the first rebuild done, the blends settled
    }
    // The car on the turntable: the cradle's only active child.
    std::vector<GameObject*> CarsOnShow() const {
        std::vector<GameObject*> cars;
        const CarPreviewManager* preview = CarPreviewManager::instance();
        Transform* cradle = preview ? preview->previewCradle.Get() : nullptr;
        // Without a preview or a cradle the list is empty, so a caller's count fails instead of
        // the test crashing.
        if (!cradle) return cars;
        for (int i = 0; i < cradle->childCount(); ++i)
            if (GameObject& child = cradle->GetChild(i)->gameObject(); child.activeSelf()) cars.push_back(&child);
        return cars;
    }
    ChassisType ChassisOnShow() const {
        const std::vector<GameObject*> cars = CarsOnShow();
        // No car, several cars or a car without an initializer all give -1, which equals none of
        // the chassis the tests expect.
        if (cars.size() != 1) return static_cast<ChassisType>(-1);
        const CarInitializer* initializer = cars[0]->GetComponent<CarInitializer>();
        return initializer ? initializer->config().chassisType : static_cast<ChassisType>(-1);
    }
    // Counts the transforms in the scene, so that anything a rebuild forgets to remove raises the
    // number.
    static std::size_t ObjectCount() { return GameObject::FindObjectsOfType<Transform>(true).size(); }
    // The panel's enum value is the index of its button, so the bar must hold its buttons in the
    // order of MainCanvasType. The wait follows even when the tap missed; the result tells the
    // caller which it was.
    bool ShowPanel(MainCanvasType panel) {
        const bool tapped = Tap(*garage.menu.bar.buttons[static_cast<std::size_t>(panel)]);
        Seconds(1.5);
        return tapped;
    }
    // The enum type picks the card class to search for, and the first card offering that part is
    // returned. The result is null when there is none, so it has to be checked before use.
    template <class E>
    static BaseShopCard<E>* Card(E part) {
        for (BaseShopCard<E>* card : GameObject::FindObjectsOfType<BaseShopCard<E>>(true))
            if (card->cosmeticType == part) return card;
        return nullptr;
    }

    test::ScopedDataDir dataDir{folder.path};
    GarageScene garage;
};

TEST_F(GarageSceneTest, TryingPartsOnAndRevertingRebuildsOneCarAndLeavesNothingBehind) {
    Build();
    ASSERT_EQ(CarsOnShow().size(), 1u) << "the saved parts on show from the start";
    EXPECT_EQ(ChassisOnShow(), ChassisType::ChassisA);
    EXPECT_FALSE(garage.preview->IsWobbling()) << "the start-up rebuild is quiet";

    std::size_t settled = 0;
    for (int round = 0; round < 4; ++round) {
        // Read before the tap, since the count may already include earlier pulses.
        const int pulses = Haptics::Count(HapticImpact::Medium);
        // Rounds alternate between C and D, neither of which is the saved chassis A, so every tap
        // is a real change.
        BaseShopCard<ChassisType>* card = Card(round % 2 == 0 ? ChassisType::ChassisC : ChassisType::ChassisD);
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(Tap(*card)) << "round " << round;
        Frames(1);
        EXPECT_TRUE(garage.preview->IsWobbling());
        EXPECT_EQ(Haptics::Count(HapticImpact::Medium), pulses + 1);
        Seconds(1.0);
        EXPECT_FALSE(garage.preview->IsWobbling()) << "the wobble fades out";
        EXPECT_EQ(ChassisOnShow(), card->cosmeticType) << "tried on";
        ASSERT_TRUE(ShowPanel(MainCanvasType::Battle));
        EXPECT_EQ(ChassisOnShow(), ChassisType::ChassisA) << "reverted when the panel is left";
        ASSERT_TRUE(ShowPanel(MainCanvasType::Vehicle));
        ASSERT_EQ(CarsOnShow().size(), 1u);
        // The baseline is taken after the first full round, so objects made once on first use are
        // already in it. The three later rounds must then match it exactly.
        if (round == 0) settled = ObjectCount();
        else EXPECT_EQ(ObjectCount(), settled) << "round " << round << ": a rebuild left objects behind";
    }
}

TEST_F(GarageSceneTest, EveryButtonOfEveryPanelTakesATapAndIsAtLeast48dp) {
    Build();
    // Scales the smallest size from layout units to pixels: on a screen twice the reference
    // height, a button must be twice as many pixels across.
    const float minTap = MenuLayout::MIN_TAP * static_cast<float>(Screen::height()) / MenuLayout::REFERENCE_HEIGHT;
    const GameObject& payout = CurrencyGainPopup::instance()->gameObject();  // nothing to pay: never shown
    std::set<const Button*> shown, tapped;
    // Gathers results over several states of the screen. The ASSERT inside returns from the lambda
    // only, so after a failure there the test carries on with the next state.
    auto check = [&](const std::string& where) {
        // Brings the layout up to date before corners are read and taps are tried.
        Canvas::ForceUpdateCanvases();
        for (const Button* button : GameObject::FindObjectsOfType<Button>()) {
            if (button->transform().IsChildOf(&payout.transform())) continue;
            std::array<glm::vec2, 4> corners{};
            ASSERT_TRUE(RectTransform::Require(button->gameObject()).GetScreenCorners(corners));
            // Corners 0 and 2 are opposite. With (10, 20) and (110, 80) the centre is (60, 50) and
            // the size 100 by 60, of which the smaller side, 60, is compared with the limit.
            const glm::vec2 centre = (corners[0] + corners[2]) * 0.5f;
            const Graphic* hit = UiEventSystem::RaycastTopmost(centre);
            // Recorded before the hit test, so a button that is covered in every state ends up in
            // shown but not in tapped, and the loop at the end names it.
            shown.insert(button);
            // Under a faded or slid-away panel in this state; it must take a tap in another.
            if (!hit || !hit->transform().IsChildOf(&button->transform())) continue;
            tapped.insert(button);
            const glm::vec2 size = corners[2] - corners[0];
            EXPECT_GE(std::min(size.x, size.y), minTap - 0.5f) << where << ": " << button->gameObject().name();
        }
    };
    for (const ShopCanvasSwitchButton* tab : garage.tabs.buttons) {
        ASSERT_TRUE(Tap(*tab));
        Seconds(1.0);
        check("vehicle tab " + tab->gameObject().name());
    }
    ASSERT_TRUE(ShowPanel(MainCanvasType::Battle));
    check("battle");
    ASSERT_TRUE(ShowPanel(MainCanvasType::Turret));
    check("turret");
    SettingsPopup* settings = GameObject::FindObjectsOfType<SettingsPopup>().at(0);
    settings->Open();
    Seconds(1.0);
    check("settings");
    for (const Button* button : shown) EXPECT_TRUE(tapped.count(button)) << button->gameObject().name() << " never takes a tap";
    // The sum is 41. It guards against a garage with buttons missing, which would otherwise pass
    // because only buttons that exist are checked. The sets hold pointers, so a button met in
    // several states counts once.
    EXPECT_GE(tapped.size(), 3u * 5 + 3 + 3 + 4 * 2 + 1 + 5 + 2 + 1 + 3) << "cards, tabs, bar, upgrade rows, battle, turret cards, "
                                                                               "mute, bonus, settings and its switches";
}

TEST_F(GarageSceneTest, TheLastBattlesPayoutIsShownCreditedAndItsFileDeleted) {
    // Written before Build, because the garage looks for the last result as it starts.
    test::WriteBytes(folder.path / "lastLevelResult.zemba", R"({"data":{"isSuccessful":true,"currencyGain":180}})");
    // The list outlasts a single garage, so entries from earlier tests would spoil the count and
    // the index 0 used below.
    GarageReport::ClearVisits();
    Build();
    ResourceController* money = garage.money->GetResource(ResourceType::Money);
    // Read while the popup is still open, before the 180 has been added.
    const int before = money->GetResource();
    ASSERT_TRUE(CurrencyGainPopup::instance()->IsShowing());
    ASSERT_EQ(GarageReport::Visits().size(), 1u);
    EXPECT_FALSE(GarageReport::Visits()[0].moneyOnArrival) << "the report waits for the payout";
    const Button* done = CurrencyGainPopup::instance()->GetComponentInChildren<Button>();
    ASSERT_TRUE(Tap(*done));
    Seconds(3.0);
    EXPECT_EQ(money->GetResource(), before + 180);
    EXPECT_FALSE(std::filesystem::exists(folder.path / "lastLevelResult.zemba"));
    EXPECT_EQ(OnDisk(BattleSelectorManager::nextBattleKey), 1) << "a won battle advances the counter";

    // The run report's entry for the visit.
    const GarageVisit& visit = GarageReport::Visits().at(0);
    EXPECT_EQ(visit.moneyFound, before);
    EXPECT_EQ(visit.payout, 180);
    // The payout counts as part of the money on arrival and also as earned, so the same 180 shows
    // up in both figures.
    EXPECT_EQ(visit.moneyOnArrival, before + 180);
    EXPECT_EQ(visit.earned, 180);
    EXPECT_EQ(visit.spent, 0);
    EXPECT_EQ(visit.battleCounter, 1);
    EXPECT_FALSE(visit.moneyOnLeaving) << "still here";
    EXPECT_EQ(GarageReport::ToJson(GarageReport::Visits())[0]["turretLevels"]["MachineGun"], 0);
}

TEST_F(GarageSceneTest, TheBattleButtonLoadsTheArenaOfTheLevelOnOffer) {
    // Each arena is a scene with a single marker object, which is enough to show that it was
    // loaded. They are registered before the tap that loads one.
    for (int index : {2, 3, 4}) SceneManager::Register(index, "Arena" + std::to_string(index), [] { GameObject::Create("ArenaMarker"); });
    GarageReport::ClearVisits();
    Build(MainCanvasType::Battle);
    const int money = garage.money->GetResource(ResourceType::Money)->GetResource();
    const BattleSelectorManager* selector = GameObject::FindObjectsOfType<BattleSelectorManager>().at(0);
    // Copied out now, because the selector belongs to the garage and must not be read after the
    // arena has replaced it.
    const int arena = selector->nextLevelData.mapBuildIndex;
    ASSERT_GE(arena, 2);
    ASSERT_TRUE(Tap(*garage.battleButton->GetComponent<Button>()));
    Seconds(1.0);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, arena);
    EXPECT_NE(GameObject::Find("ArenaMarker"), nullptr);
    ASSERT_EQ(GarageReport::Visits().size(), 1u);
    // The money was read before the tap, since the garage's own controllers are gone by now.
    EXPECT_EQ(GarageReport::Visits()[0].moneyOnLeaving, money) << "the visit's entry is closed as the garage goes";
}

}  // namespace
}  // namespace zemba
