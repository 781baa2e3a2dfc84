// The autopilot in a garage built from the garage's own pieces: it closes the payout popup, buys the
// cheapest affordable item (a turret upgrade before anything else, one item a visit) and taps the
// battle button, all through the input system's fingers; a tutorial's hand is followed where it goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "game/autopilot/Autopilot.h"
#include "game/garage/BattleSelectorManager.h"
#include "game/garage/BuyableButton.h"
#include "game/garage/CurrencyGainPopup.h"
#include "game/tutorial/TutorialHand.h"
#include "tests/game/garage/ShopFixture.h"

namespace zemba {
namespace {

// ---------------------------------------------------------------------------------------------------
// Garage

// What the garage was like when the battle button was tapped.
struct AtBattle {
    bool tapped = false;
    int money = -1;
    int machineGunLevel = -1;
    std::vector<std::string> bought;  // the cards' identifiers
};

class AutopilotGarage : public test::ShopFixture {
protected:
    // The shop, the battle panel and the payout popup, with `gain` (if any) left by the last battle,
    // and the MachineGun's first upgrade at `upgradeCost`.
    void Make(int money, std::optional<int> gain, int upgradeCost) {
        turrets = TurretConfigurationDatabaseSO::FromJson(OrderedJson::parse(R"({"configurations": [
            {"name": "Machine Gun", "type": "MachineGun", "unlockCost": 0,
             "upgradeLevels": [{"upgradeCost": )" + std::to_string(upgradeCost) + R"(, "damage": 4}, {"upgradeCost": 0, "damage": 6}]},
            {"name": "Minigun", "type": "Minigun", "unlockCost": 600, "upgradeLevels": [{"upgradeCost": 0, "damage": 2}]},
            {"name": "Sniper", "type": "Sniper", "unlockCost": 900, "upgradeLevels": [{"upgradeCost": 0, "damage": 27}]},
            {"name": "Bazooka", "type": "Bazooka", "unlockCost": 500, "upgradeLevels": [{"upgradeCost": 0, "damage": 30}]},
            {"name": "Rockets", "type": "RocketLauncher", "unlockCost": 1100, "upgradeLevels": [{"upgradeCost": 0, "damage": 9}]}]})"),
            "autopilot turrets");
        if (gain) WriteFile("lastLevelResult.zemba", R"({"data":{"isSuccessful":true,"currencyGain":)" + std::to_string(*gain) + "}}");
        world.AddSystem(&input);
        BuildGarageShop(money);
        CreationBatch batch;
        GameObject* content = UiBuilder::Rect("BattlePanel", canvas->transform(), {{0.5f, 0.0f}, {0.5f, 0.0f}, {900, 500}, {0, 300}});
        battle = GarageBuilder::BuildBattlePanel(RectTransform::Require(*content), preview);
        battle.selector->levelDatabase = &levels;
        battle.selector->turretDatabase = &turrets;
        GarageBuilder::BuildPayoutPopup(canvas->transform(), {0, 0, 0});
        battle.button->GetComponent<Button>()->onClick.Add([this] {
            if (seen.tapped) return;
            seen.tapped = true;
            seen.money = this->money->GetResource();
            seen.machineGunLevel = upgrades->GetLevel(TurretType::MachineGun);
            for (BuyableButton* b : GameObject::FindObjectsOfType<BuyableButton>(true))
                if (b->IsBought() && !b->startBought) seen.bought.push_back(b->GetComponent<PersistentIdentifier>()->identifier);
        });
    }
    void Play() {
        Autopilot::Ensure({});
        for (int i = 0; i < 1200 && SceneManager::GetActiveScene().buildIndex != ARENA; ++i) Frames(1);
    }

    InputSystem input;
    BattlePanel battle;
    AtBattle seen;
};

TEST_F(AutopilotGarage, ClosesThePayoutPopupBuysATurretUpgradeBeforeACheaperPartAndStartsTheBattle) {
    Make(200, 150, 300);  // 350 after the payout: the upgrade (300) or a bumper or tires (250)
    Play();
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, ARENA) << "the battle button was tapped";
    ASSERT_TRUE(seen.tapped);
    EXPECT_EQ(seen.machineGunLevel, 1);
    EXPECT_TRUE(seen.bought.empty()) << "one item per visit";
    EXPECT_EQ(seen.money, 50) << "paid in, then 300 spent";
    EXPECT_FALSE(Exists("lastLevelResult.zemba")) << "the payout was credited through the popup";
}

TEST_F(AutopilotGarage, WithNoUpgradeAffordableBuysTheCheapestAffordablePart) {
    Make(260, std::nullopt, 300);
    Play();
    ASSERT_TRUE(seen.tapped);
    EXPECT_EQ(seen.machineGunLevel, 0);
    ASSERT_EQ(seen.bought.size(), 1u);
    const std::vector<std::string> cheapest{Identifier(BumperType::BumperB), Identifier(TireType::TireB)};  // 250 each
    EXPECT_NE(std::find(cheapest.begin(), cheapest.end(), seen.bought.front()), cheapest.end()) << seen.bought.front();
    EXPECT_EQ(seen.money, 10);
}

TEST_F(AutopilotGarage, WithNothingAffordableBuysNothingAndStillStartsTheBattle) {
    Make(100, std::nullopt, 300);
    Play();
    ASSERT_TRUE(seen.tapped);
    EXPECT_EQ(seen.machineGunLevel, 0);
    EXPECT_TRUE(seen.bought.empty());
    EXPECT_EQ(seen.money, 100);
}

// As a tutorial does: the hand stands over a button that is then locked, and moves on to the next one
// while the battle stays locked until that is tapped.
TEST_F(AutopilotGarage, FollowsATutorialHandToItsNextButtonWhenTheOneItLeftIsLocked) {
    Make(100, std::nullopt, 300);
    Button* battleButton = battle.button->GetComponent<Button>();
    battleButton->SetInteractable(false);
    const auto guided = [this](const char* name, float x) {
        CreationBatch batch;
        Image* panel = UiBuilder::Panel(name, canvas->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {160, 120}, {x, 0}}, {1, 1, 1, 1});
        auto* hand = GameObject::Create(std::string(name) + " Hand")->AddComponent<TutorialHand>();
        hand->pointsAt = &RectTransform::Require(panel->gameObject());
        return std::pair{panel->gameObject().AddComponent<Button>(), hand};
    };
    auto [left, leftHand] = guided("Left Tab", -300.0f);
    auto [right, rightHand] = guided("Right Tab", 300.0f);
    int rightTaps = 0;
    right->onClick.Add([&, hand = rightHand] {
        ++rightTaps;
        hand->Hide();
        battleButton->SetInteractable(true);
    });
    rightHand->Hide();
    left->SetInteractable(false);
    leftHand->Animate();
    Autopilot::Ensure({});
    Frames(20);
    leftHand->Hide();
    rightHand->Animate();
    for (int i = 0; i < 600 && SceneManager::GetActiveScene().buildIndex != ARENA; ++i) Frames(1);
    EXPECT_GE(rightTaps, 1) << "the hand's new button";
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, ARENA) << "and then the battle";
}

}  // namespace
}  // namespace zemba
