// Stat upgrades: the level track to "MAX" for currency and for a rewarded ad (a scripted answer), their
// analytics, the level's key and its commit with the count, stored levels outside the track, taps that
// arrive together, the registry, and the progress pips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "game/garage/RewardedBuyButton.h"
#include "game/garage/UpgradeButton.h"
#include "game/garage/UpgradeManager.h"
#include "game/garage/UpgradeProgressIndicator.h"
#include "tests/game/garage/EconomyFixture.h"

namespace zemba {
namespace {

using Lines = std::vector<std::string>;

class UpgradeButtonTest : public test::EconomyFixture {
protected:
    // An upgrade manager holding one button of `type` and, beside it, its row of pips.
    UpgradeButton* Make(UpgradeType type, std::vector<int> costs, int startingMoney, int pips = 0) {
        money = BuildMoney(startingMoney);
        CreationBatch batch;
        GameObject* root = UiBuilder::Rect("Upgrades", canvas->transform(), RectLayout::Stretch());
        root->AddComponent<UpgradeManager>();
        button = UpgradeButton::Build(root->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {400, 100}, {0, 0}}, type, std::move(costs));
        if (pips > 0) indicator = UpgradeProgressIndicator::Build(root->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {400, 40}, {0, 120}}, type, pips);
        return button;
    }
    void Start() { Frames(1); }
    std::string Label() const { return button->costText->text(); }
    bool Interactable() const { return button->GetComponent<Button>()->interactable(); }
    RewardedBuyButton& Rewarded() const { return *button->rewardedButton; }
    std::vector<bool> PipsOn() const {
        std::vector<bool> on;
        for (const Ref<Image>& pip : indicator->progressImages) on.push_back(pip->sprite() == indicator->onSprite);
        return on;
    }

    ResourceController* money = nullptr;
    UpgradeButton* button = nullptr;
    UpgradeProgressIndicator* indicator = nullptr;
};

TEST_F(UpgradeButtonTest, PaidUpgradesClimbToMaxAndReportEachNewLevel) {
    Make(UpgradeType::Speed, {100, 200, 300}, 1000);
    Start();
    std::vector<int> levels;
    button->UpgradeLeveledUpEvent.Add([&](int level) { levels.push_back(level); });
    EXPECT_EQ(Label(), "<sprite index=0> 100");
    for (int expected : {1, 2, 3}) {
        ASSERT_TRUE(Tap(*button)) << expected;
        EXPECT_EQ(button->GetUpgradeLevel(), expected);
        Frames(2);  // the next tap is another tap
    }
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(money->GetResource(), 400);
    EXPECT_EQ(Label(), "MAX");
    EXPECT_FALSE(Interactable());
    EXPECT_EQ(button->costText->alpha(), UpgradeButton::GREYED_ALPHA);
    EXPECT_FALSE(Rewarded().gameObject().activeSelf()) << "no free upgrade past the last level";
    EXPECT_FALSE(button->CanAfford());
    button->OnPaidUpgradeTapped();
    EXPECT_EQ(money->GetResource(), 400);
    EXPECT_EQ(Events(), (Lines{"partUpgraded:Speed:1:withCurrency", "partUpgraded:Speed:2:withCurrency", "partUpgraded:Speed:3:withCurrency"}));
    EXPECT_EQ(Haptics::Count(HapticImpact::Heavy), 3);
    EXPECT_EQ(OnDisk("n_Speedlevel"), 3);
    EXPECT_EQ(OnDisk("n_Money_count"), 400) << "each level is committed with its spend";
}

TEST_F(UpgradeButtonTest, AfterAPaidUpgradeTheNextPriceShowsAtOnce) {
    Make(UpgradeType::Handling, {100, 250}, 300);
    Start();
    button->OnPaidUpgradeTapped();
    EXPECT_EQ(Label(), "<sprite index=0> 250");
    EXPECT_FALSE(Interactable()) << "200 left, 250 asked";
    EXPECT_EQ(button->costText->alpha(), UpgradeButton::GREYED_ALPHA);
    money->AddResource(50);
    EXPECT_TRUE(Interactable()) << "the upgrade redraws at the change itself";
    EXPECT_EQ(button->costText->alpha(), 1.0f);
}

TEST_F(UpgradeButtonTest, AWatchedAdUpgradesForFreeAndTheFirstOneIsTheInstallationsFirstReward) {
    test::ScriptedProvider* ads = BuildAds();
    Make(UpgradeType::Speed, {100, 200}, 50);
    Start();
    EXPECT_FALSE(Interactable());
    ASSERT_TRUE(Tap(Rewarded()));
    ads->Announce(AdType::Rewarded, AdResult::Fail);
    Frames(2);
    EXPECT_EQ(button->GetUpgradeLevel(), 0) << "a failed ad grants nothing";
    ASSERT_TRUE(Tap(Rewarded()));
    ads->Announce(AdType::Rewarded, AdResult::Success);
    Frames(1);
    EXPECT_EQ(button->GetUpgradeLevel(), 1);
    EXPECT_EQ(money->GetResource(), 50);
    EXPECT_EQ(OnDisk("n_Speedlevel"), 1);
    Frames(2);
    ASSERT_TRUE(Tap(Rewarded()));
    ads->Announce(AdType::Rewarded, AdResult::Success);
    Frames(1);
    EXPECT_EQ(Events(), (Lines{"partUpgraded:Speed:1:withRewarded", "firstRewarded:partUpgraded:Speed:0:0",
                               "partUpgraded:Speed:2:withRewarded"}));
    EXPECT_EQ(Label(), "MAX");
    EXPECT_FALSE(Rewarded().gameObject().activeSelf());
    Rewarded().RewardClaimedEvent.Invoke(&Rewarded());  // a claim that was already on its way
    EXPECT_EQ(button->GetUpgradeLevel(), 2) << "a claim at the maximum is ignored";
    EXPECT_EQ(Events().size(), 3u);
}

TEST_F(UpgradeButtonTest, TapsTogetherUpgradeOnce) {
    Make(UpgradeType::Durability, {100, 100, 100}, 1000);
    Start();
    button->OnPaidUpgradeTapped();
    button->OnPaidUpgradeTapped();
    Frames(1);
    button->OnPaidUpgradeTapped();
    EXPECT_EQ(button->GetUpgradeLevel(), 1);
    EXPECT_EQ(money->GetResource(), 900);

    // With no ads manager a rewarded request succeeds at once: repeats must still grant once.
    Frames(2);
    Rewarded().OnTapped();
    Rewarded().OnTapped();
    Frames(1);
    Rewarded().OnTapped();
    EXPECT_EQ(button->GetUpgradeLevel(), 2);
}

TEST_F(UpgradeButtonTest, EachKindKeepsItsLevelUnderItsOwnKey) {
    const std::pair<UpgradeType, const char*> kinds[] = {{UpgradeType::Speed, "n_Speedlevel"},
                                                         {UpgradeType::Durability, "n_Durabilitylevel"},
                                                         {UpgradeType::Restoration, "n_Restorationlevel"},
                                                         {UpgradeType::Handling, "n_Handlinglevel"}};
    for (const auto& [type, key] : kinds) {
        Prefs::SetInt(key, 2);
        Make(type, {1, 1, 1, 1}, 0);
        EXPECT_EQ(button->SaveName(), key);
        EXPECT_EQ(button->GetUpgradeLevel(), 2) << key;
        Object::Destroy(&button->gameObject().transform().parent()->parent()->gameObject());
        DestroyMoney();
    }
}

TEST_F(UpgradeButtonTest, AStoredLevelOutsideTheTrackReadsAsItsNearestEnd) {
    struct Case {
        int stored;
        int level;
        const char* warning;
    };
    for (const Case c : {Case{9, 3, "Preference \"n_Speedlevel\" holds 9, outside 0 to 3; using 3."},
                         Case{-2, 0, "Preference \"n_Speedlevel\" holds -2, outside 0 to 3; using 0."}}) {
        Debug::Clear();
        Prefs::SetInt("n_Speedlevel", c.stored);
        Make(UpgradeType::Speed, {100, 200, 300}, 1000);
        Start();
        EXPECT_EQ(button->GetUpgradeLevel(), c.level);
        EXPECT_EQ(log.Lines(LogType::Warning), Lines{c.warning});
        Object::Destroy(&button->gameObject().transform().parent()->parent()->gameObject());
        DestroyMoney();
    }
}

TEST_F(UpgradeButtonTest, TheRegistryFindsTheFirstButtonOfAKind) {
    Make(UpgradeType::Restoration, {10}, 0);
    UpgradeButton* second = nullptr;
    {
        CreationBatch batch;
        second = UpgradeButton::Build(button->transform().parent()->parent()->gameObject().transform(),
                                      {{0.5f, 0.5f}, {0.5f, 0.5f}, {400, 100}, {0, -200}}, UpgradeType::Restoration, {20});
    }
    Start();
    ASSERT_NE(UpgradeManager::instance(), nullptr);
    EXPECT_EQ(UpgradeManager::instance()->GetButton(UpgradeType::Restoration), button);
    EXPECT_NE(second, button);
    EXPECT_EQ(UpgradeManager::instance()->GetButton(UpgradeType::Speed), nullptr);
}

TEST_F(UpgradeButtonTest, PipsLightUpToTheLevelAndASurplusStaysOff) {
    Prefs::SetInt("n_Handlinglevel", 1);
    Make(UpgradeType::Handling, {10, 10, 10}, 100, 5);
    Start();
    EXPECT_EQ(indicator->TrackedButton(), button);
    EXPECT_EQ(PipsOn(), (std::vector<bool>{true, false, false, false, false}));
    button->OnPaidUpgradeTapped();
    EXPECT_EQ(PipsOn(), (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(indicator->progressImages[1]->transform().localScale(), glm::vec3(3.0f)) << "the new pip pops";
    Seconds(0.6);
    EXPECT_EQ(indicator->progressImages[1]->transform().localScale(), glm::vec3(1.0f));
    Frames(2);
    button->OnPaidUpgradeTapped();
    EXPECT_EQ(PipsOn(), (std::vector<bool>{true, true, true, false, false}));
    button->OnPaidUpgradeTapped();
    EXPECT_EQ(PipsOn(), (std::vector<bool>{true, true, true, false, false})) << "no level past the list";
}

}  // namespace
}  // namespace zemba
